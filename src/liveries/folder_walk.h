// Finding the aircraft.cfg files of the installed AI liveries.
//
// The scan driver names the livery folders (the lfolder settings, or in
// automatic mode the known AI traffic packages of the Community folder).
// Each folder is walked recursively on the start-up thread; then every
// aircraft.cfg found is read by a scan task on a worker thread
// (scan_workers.h), never more tasks at once than g_taskLimit, and the
// tasks' results are joined into g_liveries in the order the walk met the
// files, so the store's order (and which file keeps a duplicate title) does
// not depend on thread timing.
#pragma once

#include "liveries/livery_data.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

// Appends the known AI traffic packages found directly in the Community
// folder (AIG, FSLTL, JustFlight), logging each.
void lf_findAiPackages(const std::filesystem::path& community, std::vector<std::string>& found);
// Checks and walks one livery folder: an existing folder takes the next
// folder index (at most 10) and its liveries are added to g_liveries. The
// counters belong to the driver.
void lf_scanFolderIfValid(std::int32_t& folderIndex, std::int64_t& total, std::uint64_t& previousSize,
                          const std::string& folder);
// Walks one existing folder and joins every scan task it started.
void lf_scanLiveryFolder(std::int32_t folderIndex, const std::filesystem::path& folder,
                         std::list<LiveryData>& store);
// Keeps, for every airline and type, only the liveries of the lowest folder
// index that supplies the pair; the others are removed and listed. Answers
// the number removed.
std::size_t lf_skipOnPriority();
// Whether the walk must not descend into an entry: the path names an airport
// or scenery publisher, a converted package (_CVT_), or is 250 characters or
// longer.
bool lf_isSkippedFolder(const std::string& pathText);
// Whether the entry's file name is aircraft.cfg in any letter case.
bool lf_isAircraftCfgName(const std::filesystem::path& path);
