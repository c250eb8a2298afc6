// Registration codes and don't-use titles.
//
// A registration code can name the exact livery a real aircraft wears. The
// map g_regcodeLiveries, tried first by the matcher, is filled when the
// livery index is built, from three sources in this order, a later one
// replacing the title of a code already present: the atc ids of the scanned
// liveries (inline_regcodes.cpp), the on-line AIG registration-code data
// (AIG-regcodes.zip) and the user's files in input/my_regcodes. A code the
// user lists alone, or marks with "#", makes its livery special: the matcher
// then chooses it only by registration. The same sources name don't-use
// titles, which the scan never turns into liveries.
//
// Everything here runs on the start-up thread before the main loop starts;
// the main loop only reads the maps afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Unit regcode_sources. Written by the index build (start-up thread), read by
// the matcher (main-loop thread), cleared by gf_clearLiveryIndex; no lock.
// The views point at titles stored in g_airlineLiveries.
extern std::unordered_map<std::string, std::string_view> g_regcodeLiveries;
// One view per code defined as special (a title may repeat), and the same
// titles as a set for the matcher's membership test.
extern std::vector<std::string_view> g_specialLiveries;
extern std::unordered_set<std::string_view> g_specialTitleSet;
// The lines of output/info/OfflineRegcodes.txt; emptied by each lf_loadRegcodes.
extern std::vector<std::string> g_regcodeReport;
// Titles the scan must skip, in reading order, and the same as a set for the
// scan tasks' test. Written by the start-up thread before the walk, read by
// the scan tasks without a lock, emptied by lf_clearLiveryScanLists.
extern std::vector<std::string> g_dontUseTitles;
extern std::unordered_set<std::string> g_dontUseTitleSet;

// Counters of one source (one file or the AIG data).
struct RegcodeCounters {
    std::int32_t added = 0;
    std::int32_t replaced = 0;
    std::int32_t special = 0;
};

bool lf_isDontUseTitle(const std::string& title);
void lf_addDontUseTitle(const std::string& title);

// Sources 2 and 3 and the report file.
void lf_loadRegcodes();
void lf_readAigRegcodes(const std::filesystem::path& path);
void lf_addRegcode(RegcodeCounters& counters, bool special, std::string_view title, const std::string& code);
void lf_readOfflineRegcodes();
void lf_readOfflineLine(RegcodeCounters& counters, const std::filesystem::path& filePath,
                        const std::string& line);
void lf_addOfflineRegcode(RegcodeCounters& counters, bool special, bool single, std::string_view title,
                          const std::filesystem::path& filePath, const std::string& code);
// The AIG data (downloaded into input/temp.xml, read, removed; a failed
// download is logged) and then, when input/my_regcodes holds a file, the
// user's files.
void lf_readRegcodeSources(void (*readAigFile)(const std::filesystem::path&), void (*readUserFiles)());
// The user's registration-code files: regular files of input/my_regcodes
// whose extension is .TXT in any letter case, in name order.
std::vector<std::filesystem::path> lf_userRegcodeFiles();

// The don't-use titles of the AIG data and of the user's files.
void lf_readDontUseTitles();
void lf_readAigDontUse(const std::filesystem::path& path);
void lf_readTxtDontUse();
void lf_readTxtDontUseLine(const std::filesystem::path& filePath, std::set<std::string>& seenTitles,
                           const std::string& line);
