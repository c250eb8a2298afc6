// The livery rescan of 5,000 aircraft.cfg files with 10 sections each
// (50,000 liveries), the AIG registration codes downloaded from the loopback
// download server; and, as the baseline, a straightforward single-threaded
// reader of the same files that applies the key patterns with std::regex
// line by line. Release build, warm cache: the files are written once and
// read by every iteration.
#include "core/data_base.h"
#include "core/encoding.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/tasks.h"
#include "liveries/folder_walk.h"
#include "liveries/liveries.h"
#include "liveries/livery_data.h"
#include "liveries/support/livery_tree.h"
#include "liveries/support/regcode_server.h"
#include "support/download_server.h"
#include "support/test_folders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Everything the runs share: folders, data base, tree, download server.
struct ScanSetUp {
    test::TestFolders folders;
    test::LiveryTreeOptions options;
    fs::path root;
    std::unique_ptr<test::DownloadServer> server;

    ScanSetUp() {
        options.files = 5000;
        options.sectionsPerFile = 10;
        root = folders.work() / "liveries";
        test::gf_writeLiveryTree(root, options);
        fs::create_directories("output/info");
        fs::create_directories("output/errors");
        fs::create_directories("input");
        test::gf_useGeneratedDataBase();
        server = test::gf_serveGeneratedRegcodes(folders, options);
        gf_setTaskLimit(static_cast<int>(std::thread::hardware_concurrency()));
        gf_openLog();
    }
};

ScanSetUp& lf_setUp() {
    static ScanSetUp setUp;
    return setUp;
}

void BM_LiveryRescan50k(benchmark::State& state) {
    ScanSetUp& setUp = lf_setUp();
    for (auto _ : state) {
        gf_clearLiveryIndex();
        std::vector<std::string> folders = {setUp.root.string()};
        gf_runLiveryScan(true, false, false, folders);
    }
    state.counters["liveries"] = static_cast<double>(g_indexedTitles.size());
}
BENCHMARK(BM_LiveryRescan50k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The reading part of the rescan alone (walk, tasks, sections, joined
// store), with the given task limit: the like-for-like partner of the
// baseline below.
void BM_LiveryFolderRead50k(benchmark::State& state) {
    ScanSetUp& setUp = lf_setUp();
    gf_setTaskLimit(static_cast<int>(state.range(0)));
    std::size_t records = 0;
    for (auto _ : state) {
        std::list<LiveryData> store;
        g_scannedTitles.clear();
        lf_scanLiveryFolder(1, setUp.root, store);
        records = store.size();
    }
    gf_setTaskLimit(static_cast<int>(std::thread::hardware_concurrency()));
    state.counters["liveries"] = static_cast<double>(records);
}
BENCHMARK(BM_LiveryFolderRead50k)
    ->Arg(1)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The baseline: each file read as the scan reads it, every line matched
// against the header pattern and the key patterns with std::regex, one
// record per section with a title. The patterns are either compiled once,
// or compiled for each line as a reader that takes the pattern's text
// (lf_regexValue(line, pattern)) does it most simply.
class RegexReader {
public:
    explicit RegexReader(bool compileOnce) : m_compileOnce(compileOnce) {
        for (const char* pattern : {g_header, g_title, g_airline, g_parking, g_atcId, g_type, g_container})
            m_compiled.emplace(pattern, std::regex(pattern, std::regex::icase));
    }
    // The second group of a whole-line match, or nothing.
    bool value(const std::string& line, const char* pattern, std::string& out) {
        std::smatch match;
        const bool matched = m_compileOnce
                                 ? std::regex_match(line, match, m_compiled.at(pattern))
                                 : std::regex_match(line, match, std::regex(pattern, std::regex::icase));
        if (matched)
            out = match[2].str();
        return matched;
    }

    static constexpr const char* g_header = "\\s*(\\[fltsim\\.)(\\d+)\\]\\s*";
    static constexpr const char* g_title = "\\s*(title)\\s*=\\s*(.*\\S)\\s*";
    static constexpr const char* g_airline = "\\s*(icao_airline)\\s*=\\s*(.*\\S)\\s*";
    static constexpr const char* g_parking = "\\s*(atc_parking_types)\\s*=\\s*(.*\\S)\\s*";
    static constexpr const char* g_atcId = "\\s*(atc_id)\\s*=\\s*(.*\\S)\\s*";
    static constexpr const char* g_type = "\\s*(icao_type_designator)\\s*=\\s*(.*\\S)\\s*";
    static constexpr const char* g_container = "\\s*(base_container)\\s*=\\s*(.*\\S)\\s*";

private:
    bool m_compileOnce;
    std::map<const char*, std::regex> m_compiled;
};

std::size_t lf_regexScan(const fs::path& root, bool compileOnce, int maxFiles) {
    RegexReader reader(compileOnce);
    std::size_t records = 0;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().filename() != "aircraft.cfg")
            continue;
        if (++files > maxFiles)
            break;
        std::vector<std::string> lines;
        gf_readTextFileUtf8(gf_detectEncoding(entry.path()), entry.path(), lines);
        std::vector<LiveryData> sections;
        std::string fileType;
        std::string value;
        for (const auto& line : lines) {
            if (reader.value(line, RegexReader::g_header, value)) {
                sections.emplace_back();
            } else if (reader.value(line, RegexReader::g_type, value) ||
                       reader.value(line, RegexReader::g_container, value)) {
                fileType = value;
            } else if (!sections.empty()) {
                LiveryData& s = sections.back();
                if (reader.value(line, RegexReader::g_title, value))
                    s.title = value;
                else if (reader.value(line, RegexReader::g_airline, value))
                    s.airline = value;
                else if (reader.value(line, RegexReader::g_parking, value))
                    s.cargo = value.find("CARGO") != std::string::npos;
                else if (reader.value(line, RegexReader::g_atcId, value))
                    s.atcId = value;
            }
        }
        for (auto& s : sections) {
            s.type = fileType;
            records += s.title.empty() ? 0 : 1;
        }
    }
    return records;
}

void BM_RegexBaseline50k(benchmark::State& state) {
    ScanSetUp& setUp = lf_setUp();
    const bool compileOnce = state.range(0) != 0;
    // Compiling per line takes minutes for the whole tree: that variant
    // reads the first 100 files and reports its time scaled to 5,000.
    const int files = compileOnce ? setUp.options.files : 100;
    std::size_t records = 0;
    double milliseconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        records = lf_regexScan(setUp.root, compileOnce, files);
        milliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["liveries"] = static_cast<double>(records);
    state.counters["ms_per_50k"] =
        milliseconds / static_cast<double>(state.iterations()) * setUp.options.files / files;
}
// Argument 1: patterns compiled once; 0: compiled per line.
BENCHMARK(BM_RegexBaseline50k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
