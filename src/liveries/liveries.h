// Livery database and matching.
//
// At start-up the start-up thread calls gf_readFixes once per program run
// (after the data base), then gf_runLiveryScan: it either reads the last
// scan back from output/LiveriesScanned.xml or scans the installed AI
// liveries again (every aircraft.cfg of the livery folders, read by scan
// tasks on worker threads), and builds the livery index with the
// registration codes and the similar-model tables. During a traffic run the
// main loop alone calls the matcher (gf_matchLiveLivery,
// gf_matchStaticLivery), which only reads the index, and reports refused
// titles (gf_recordFailedLivery); the exit thread logs the summaries after
// the main loop has stopped. The index is cleared (gf_clearLiveryIndex) only
// on the restart path after a simulator switch, when no aircraft record holds
// a view of its titles any more.
//
// Calls from other subsystems: the shell runs the scan and builds the index
// at start-up (liveries.h, livery_index.h, code_fixes.h) and logs the
// summaries at the exit (match_statistics.h); the traffic manager calls the
// matcher (matcher.h) and reports refused titles (match_statistics.h). The
// matcher takes a description of the aircraft (core/aircraft_descriptor.h
// with its category and cargo flag) and, for a static aircraft, the stand's
// id and cargo flag; it knows nothing of the traffic manager's records or of
// the stand list, and the caller copies the chosen title into its record.
#pragma once

#include "liveries/code_fixes.h"
#include "liveries/livery_index.h"
#include "liveries/match_statistics.h"
#include "liveries/matcher.h"

#include <string>
#include <vector>

// Reads (rescan false) or rescans (true) the liveries and builds the index.
// automatic: scan the AI packages of the Community folder, appended to
// folders; prioritize: a lower folder index wins an airline and type. Throws
// orv::UserErrorException 53 when a rescan finds nothing, 51/52/533 when the
// scan file cannot be read; returns early after the walk when an exit was
// requested. Returns true.
bool gf_runLiveryScan(bool rescan, bool automatic, bool prioritize, std::vector<std::string>& folders);
