// The add-on airport scan over a large packages folder: 2,000 BGL files of
// about 250 KB each (500 MB), three airports of 30 stands per file, in
// packages of 20 files with a manifest each. Half of the packages name a
// publisher whose archive lists their airports (link files), the other half
// nobody (generated files). The scan is measured against only reading the
// same files, as cat does, in the same run: the scan must reach at least a
// third of the plain read rate. The tree is made once in a temporary folder
// and removed at the end. No download server is set, so the offline-learning
// step's questions to the maker's server are refused locally.
#include "airport_data/airport_folders.h"
#include "airport_data/airport_scan.h"
#include "core/airports.h"
#include "core/data_base.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/publishers.h"
#include "core/settings.h"
#include "core/tasks.h"
#include "core/text_utils.h"
#include "support/scenery_tree.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr test::BulkTreeSpec g_treeSpec{};

// The tree and a working folder, made once per process, removed at the end.
struct BenchTree {
    fs::path root;
    fs::path packages;
    std::vector<fs::path> files;
    std::uint64_t bytes = 0;

    BenchTree() {
        std::string pattern = (fs::temp_directory_path() / "orvl-bench-scan-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        packages = root / "packages";
        fs::create_directories(root / "work");
        ::setenv("ORVL_ROAMING_DIR", (root / "roaming").c_str(), 1);
        ::setenv("ORVL_LOCAL_DIR", (root / "local").c_str(), 1);
        ::unsetenv("ORVL_DOWNLOAD_URL");
        fs::current_path(root / "work");
        gf_initFolders();
        fs::create_directories(g_outputInfoFolder);
        bytes = test::writeBulkSceneryTree(packages, g_treeSpec);
        for (const auto& entry : fs::recursive_directory_iterator(packages))
            if (entry.is_regular_file() && entry.path().extension() == ".bgl")
                files.push_back(entry.path());
        MSFS_2020.store(false);
        MSFS_2024_INSTALL_PATH.store(packages.string());
        fs::create_directories(gf_myThirdpartyFolder());
        fs::create_directories(gf_mySimaddonFolder());
        lf_setReferenceData();
        gf_setTaskLimit(static_cast<int>(std::thread::hardware_concurrency()));
        gf_openLog();
    }
    ~BenchTree() {
        gf_closeLog();
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(root, ignored);
    }

    // The program's own publisher lists, and a publisher whose archive lists
    // the airports of every other package of the tree.
    void lf_setReferenceData() const {
        std::ifstream in(fs::path(ORVL_DATA_DIR) / "publishers.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.front() != '#')
                g_publishers.push_back(gf_splitComma(line));
        g_publishers.push_back({"Bulk Maker", "Bulk Maker"});
        gf_compilePublisherPatterns();
        ThirdpartyEntry bulk{"Bulk Maker", {}};
        const int airportsPerPackage = g_treeSpec.filesPerPackage * g_treeSpec.airportsPerFile;
        for (int n = 0; n < g_treeSpec.files * g_treeSpec.airportsPerFile; ++n)
            if (n / airportsPerPackage % 2 == 1)
                bulk.airports.push_back(test::bulkAirportCode(n) + "40");
        g_thirdpartyAirports[1].push_back(std::move(bulk));
        // The even packages name nobody the lists know.
        for (int p = 0; p < g_treeSpec.files / g_treeSpec.filesPerPackage; p += 2) {
            char name[32];
            std::snprintf(name, sizeof name, "bulk-scenery-%04d", p);
            std::ofstream(packages / "Community" / name / "manifest.json")
                << test::manifestJson("Nobody", "nobody");
        }
    }
};

BenchTree* g_tree = nullptr;
double g_readSeconds = 0.0;
double g_scanSeconds = 0.0;

void lf_counters(benchmark::State& state) {
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(g_tree->files.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(g_tree->bytes) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

double lf_seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reading every file once, front to back in 128 KiB blocks, as cat does.
void BM_ReadFiles(benchmark::State& state) {
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t total = 0;
        for (const fs::path& path : g_tree->files) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0)
                throw std::runtime_error("cannot open " + path.string());
            for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
                total += static_cast<std::uint64_t>(got);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
        g_readSeconds += lf_seconds(start);
    }
    g_readSeconds /= static_cast<double>(state.iterations());
    lf_counters(state);
}

// The whole scan as the start-up runs it, after emptying the add-on folders.
void BM_ScanAddonAirports(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        gf_removeFilesInFolder(gf_myThirdpartyFolder());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> folders;
        if (!gf_scanAddonAirports(folders))
            state.SkipWithError("the scan found nothing");
        g_scanSeconds += lf_seconds(start);
    }
    g_scanSeconds /= static_cast<double>(state.iterations());
    state.counters["generated"] = gf_countFiles(gf_myThirdpartyFolder());
    lf_counters(state);
}

BENCHMARK(BM_ReadFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScanAddonAirports)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchTree tree;
    g_tree = &tree;
    std::printf("tree: %zu files, %.1f MB, %d airports\n", tree.files.size(),
                static_cast<double>(tree.bytes) / 1e6, g_treeSpec.files * g_treeSpec.airportsPerFile);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_readSeconds > 0.0 && g_scanSeconds > 0.0)
        std::printf("scan rate / plain read rate: %.2f (at least 0.33 wanted)\n",
                    g_readSeconds / g_scanSeconds);
    g_tree = nullptr;
    return 0;
}
