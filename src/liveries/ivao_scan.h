// Reading one aircraft.cfg of an IVAO model set (folders IVAO_MTL and
// ivao_x-csl). These files hold one model each with many [fltsim.N]
// sections; the type comes from the model's folder name and each section's
// airline from its title, which starts with the model code and the airline
// code ("A320 DLH ..."). A scan task like the regular reader (cfg_scan.h).
#pragma once

#include "liveries/cfg_scan.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The scan task for an IVAO aircraft.cfg. Counts itself out of
// g_runningTasks as its last act on every path.
CfgScanResult lf_searchIvaoLiveriesInFile(std::int32_t folderIndex, const std::filesystem::path& cfgPath);
// The liveries of an IVAO file's lines (the fuzz target drives it directly).
CfgScanResult lf_scanIvaoLines(std::int32_t folderIndex, const std::string& cfgPath,
                               const std::vector<std::string>& lines);
// The model code of an IVAO aircraft.cfg path: the first 4 characters of the
// model folder's name after "IVAO_", accepted or corrected as any type code;
// "" (listed as invalid) when the path has not the model-set layout
// ...\IVAO_MTL\SimObjects\Airplanes\IVAO_<name>\aircraft.cfg (or ivao_x-csl),
// with either separator.
std::string lf_ivaoModelCode(const std::string& cfgPath);
// The airline code that a title carries after the model code (and "W" for a
// winglet model): "A320 DLH Star Alliance" gives "DLH"; "" without one.
std::string lf_ivaoTitleAirline(const std::string& title, const std::string& modelCode, bool winglets);
