// Reading one aircraft.cfg into liveries: the scan task of the folder walk.
//
// A file's [fltsim.N] sections each give one LiveryData per airline code.
// The task runs on a worker thread, several at once; it touches shared state
// only through the problem-list appenders (scan_lists.h). Titles must be
// unique across the whole scan, and which of two files keeps a title must not
// depend on thread timing, so a task does not claim its titles itself: it
// returns each section's records with the line to list if the title turns
// out to be taken, and the start-up thread claims the titles when it joins
// the results in the order the tasks were started (lf_takeScanResult).
#pragma once

#include "liveries/livery_data.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

// The records of one accepted section, all with the section's title, in the
// order of its sorted airline codes.
struct SectionLiveries {
    std::list<LiveryData> liveries;
    // Listed in g_incompleteSections for each record when the title has
    // already been claimed by an earlier section of the scan.
    std::string duplicateLine;
};
using CfgScanResult = std::list<SectionLiveries>;

// The scan task for a regular aircraft.cfg. Counts itself out of
// g_runningTasks as its last act on every path; an exception is logged and
// passed on to the walk.
CfgScanResult lf_searchLiveriesinFile(std::int32_t folderIndex, const std::filesystem::path& cfgPath);
// The section reader: the liveries of a file's lines (from the numbering
// check on). The fuzz target drives it directly.
CfgScanResult lf_scanCfgLines(std::int32_t folderIndex, const std::string& cfgPath,
                              const std::vector<std::string>& lines);
// Headers numbered 0, 1, 2, ... in any order, or none at all (then the file
// is listed as empty). A gap, a repeat or an unnumbered header is listed as
// an invalid file and gives false.
bool lf_checkFltsimNumbering(const std::vector<std::string>& lines, const std::string& cfgPath);
// The records of one section, not yet claimed; an empty result when the
// section is refused. Shortens the lines by their trailing comments.
SectionLiveries lf_procesFltSimSection(std::int32_t folderIndex, std::vector<std::string>& lines,
                                       const std::string& type, const std::string& cfgPath,
                                       const std::string& folder);
// The text split at every comma, each piece trimmed; see gf_splitComma.
std::list<std::string> gf_splitCommaList(const std::string& text);
// The part of a path text before its last separator ('\\' or '/'); empty
// when there is none.
std::string lf_folderOfPathText(const std::string& pathText);
// Cuts a file's lines into [fltsim.N] sections and hands each, header line
// first, to onSection. A section ends at the next header, at the end of the
// file, and at a line that closes it: for the regular reader a line whose
// first '[' stands in its first six characters ([GENERAL], or //[fltsim.4]),
// for the IVAO reader any line with a '['. Lines outside sections are dropped.
void lf_forEachSection(const std::vector<std::string>& lines, bool anyBracketCloses,
                       const std::function<void(std::vector<std::string>&)>& onSection);
// Drops the section's trailing lines that are empty or start with "//".
void lf_dropTrailingComments(std::vector<std::string>& lines);

// Counts a scan task out of g_runningTasks when it ends, however it ends.
struct TaskCountGuard {
    TaskCountGuard() = default;
    TaskCountGuard(const TaskCountGuard&) = delete;
    TaskCountGuard& operator=(const TaskCountGuard&) = delete;
    ~TaskCountGuard();
};

// Claims the titles of one task's sections in their order and appends the
// records that keep their title to the store; a section whose title was
// claimed before lists its duplicate line once per record instead.
void lf_takeScanResult(CfgScanResult& result, std::list<LiveryData>& store);
