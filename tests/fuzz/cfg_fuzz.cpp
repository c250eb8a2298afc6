// Fuzzes the aircraft.cfg section readers: any bytes give liveries or the
// range error of a too short base_container, never another exception, a
// crash, a read outside a buffer or a hang; every livery handed on has an
// airline the data base knows, a known type, a title and at most one
// registration of 5 to 12 characters.
//
// The first byte chooses the way in: the regular reader over the lines in
// memory, the IVAO reader, or (one input in eight, as writing the file is
// slow) the whole scan task over a file, byte-order mark test and UTF-16
// decoding included.
#include "core/data_base.h"
#include "core/tasks.h"
#include "liveries/cfg_scan.h"
#include "liveries/code_fixes.h"
#include "liveries/ivao_scan.h"
#include "liveries/livery_data.h"
#include "liveries/scan_lists.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lf_lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

void lf_check(const LiveryData& livery) {
    if (!gf_isIcaoAirline(livery.airline) || !gf_isKnownType(livery.type) || livery.title.empty() ||
        (!livery.atcId.empty() && (livery.atcId.size() < 5 || livery.atcId.size() > 12)) ||
        livery.atcId.find(',') != std::string::npos)
        __builtin_trap();
}

void lf_forgetScan() {
    g_invalidAirlineCodes.clear();
    g_invalidModelCodes.clear();
    g_codeFixes.clear();
    g_invalidCfgFiles.clear();
    g_incompleteSections.clear();
    g_emptyCfgFiles.clear();
    g_scannedTitles.clear();
}

const std::filesystem::path& lf_filePath() {
    static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                              ("orvl-fuzz-cfg-" + std::to_string(::getpid())) /
                                              "aircraft.cfg";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* type : {"A320", "A20N", "B738", "C172", "R44", "F16", "B748"})
        g_aircraftTypes.insert(type);
    g_largeTypes.insert("A320");
    g_largeTypes.insert("B738");
    g_heavyTypes.insert("B748");
    g_rotorcraftTypes.insert("R44");
    g_highPerfTypes.insert("F16");
    for (const char* airline : {"DLH", "BAW", "KLM", "MPH", "ZZZ", "PVT", "ABC"})
        g_icaoAirlines.insert(airline);
    g_modelFixes.emplace("A32S", "A320");
    g_pvtAirlineCodes.insert("XPV");
    g_govAirlineCodes.insert("XGV");
    std::filesystem::create_directories(lf_filePath().parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int way = data[0] % 8 < 4 ? 0 : data[0] % 8 < 7 ? 1 : 2;
    CfgScanResult result;
    try {
        if (way == 0) {
            result = lf_scanCfgLines(1, "C:\\fuzz\\pkg\\aircraft.cfg", lf_lines(data + 1, size - 1));
        } else if (way == 1) {
            result = lf_scanIvaoLines(1, "/fuzz/IVAO_MTL/SimObjects/Airplanes/IVAO_A320/aircraft.cfg",
                                      lf_lines(data + 1, size - 1));
        } else {
            std::ofstream(lf_filePath(), std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
            g_runningTasks.fetch_add(1);
            result = lf_searchLiveriesinFile(2, lf_filePath());
            if (g_runningTasks.load() != 0)
                __builtin_trap();
        }
    } catch (const std::out_of_range&) {
        // A base_container value too short to hold its "..\" prefix.
    }
    std::list<LiveryData> store;
    lf_takeScanResult(result, store);
    for (const auto& livery : store)
        lf_check(livery);
    lf_forgetScan();
    return 0;
}
