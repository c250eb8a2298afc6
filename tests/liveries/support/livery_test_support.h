// Helpers of the livery tests: a small data base, aircraft.cfg texts as
// lines, and the section readers run the way the walk runs them.
#pragma once

#include "liveries/livery_data.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace test {

// A fresh data base with the livery generator's types and airlines and a
// few more: B737 and A319 (large), R44 (rotorcraft), SR22 (light), F16
// (high performance); DLH, BAW, KLM, MPH, ... as airlines.
void useLiveryDataBase();
// The livery data as a fresh program has it, for the start of every livery
// test: the index cleared and the scan's lists emptied with the program's own
// resets, the data base emptied, and what the program keeps for its whole
// life (code fixes, refused titles, match counters) or empties only inside a
// load (the registration-code report) emptied here.
void resetLiveryState();
// The text split into lines (LF or CR LF).
std::vector<std::string> linesOf(const std::string& text);
// Reads the lines as the regular (or IVAO) scan task would, claims the
// titles as the walk's join does, and answers the liveries.
std::list<LiveryData> scanCfgText(const std::string& cfgPath, const std::string& text, int folderIndex = 1);
std::list<LiveryData> scanIvaoText(const std::string& cfgPath, const std::string& text, int folderIndex = 1);
// Writes a file, creating its folders.
void writeText(const std::filesystem::path& path, const std::string& text);
// The lines of a text file (CR LF or LF), empty when it does not exist.
std::vector<std::string> fileLines(const std::filesystem::path& path);

// The number of liveries the status window shows.
std::int64_t shownLiveryCount();
// Raises or clears the exit-in-progress flag that the scan tests.
void setExitRequested(bool requested);

} // namespace test
