// The add-on airport scan over a large packages folder: 2,000 BGL files of
// about 250 KB each (500 MB), three airports of 30 stands per file, in
// packages of 20 files with a manifest each. Half of the packages name a
// publisher whose archive lists their airports (link files), the other half
// nobody (generated files). The scan is measured against only reading the
// same files, as cat does, in the same run: the scan should reach at least a
// third of the plain read rate. Both are measured twice: with the files in
// the page cache (warm), and with their pages dropped before each run
// (cold), as for the first scan after the simulator's packages were
// installed or updated. The tree is made once in a temporary folder and
// removed at the end. No download server is set, so the offline-learning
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
#include <iterator>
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
        // Written pages are flushed now, not while the runs are measured.
        ::sync();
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
// Mean seconds per run, by cache state (0 warm, 1 cold).
double g_readSeconds[2] = {0.0, 0.0};
double g_scanSeconds[2] = {0.0, 0.0};

// Drops the files' pages from the page cache (written pages are flushed
// first), so the next run reads them from the disk.
void lf_dropFromCache() {
    ::sync();
    for (const fs::path& path : g_tree->files) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            throw std::runtime_error("cannot open " + path.string());
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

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
    const auto cold = static_cast<std::size_t>(state.range(0));
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            lf_dropFromCache();
            state.ResumeTiming();
        }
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
        g_readSeconds[cold] += lf_seconds(start);
    }
    g_readSeconds[cold] /= static_cast<double>(state.iterations());
    lf_counters(state);
}

// The whole scan as the start-up runs it, after emptying the add-on folders.
void BM_ScanAddonAirports(benchmark::State& state) {
    const auto cold = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        gf_removeFilesInFolder(gf_myThirdpartyFolder());
        if (cold)
            lf_dropFromCache();
        else
            ::sync(); // the last run's files are not flushed during this one
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> folders;
        if (!gf_scanAddonAirports(folders))
            state.SkipWithError("the scan found nothing");
        g_scanSeconds[cold] += lf_seconds(start);
    }
    g_scanSeconds[cold] /= static_cast<double>(state.iterations());
    state.counters["generated"] = gf_countFiles(gf_myThirdpartyFolder());
    lf_counters(state);
}

// What the scan cannot go below on this file system: writing its result
// files alone (the files of the last scan, made in place in the emptied
// folder, as the scan writes them), on as many threads as the scan uses.
void BM_WriteResultFiles(benchmark::State& state) {
    std::vector<std::pair<fs::path, std::string>> results;
    for (const auto& entry : fs::directory_iterator(gf_myThirdpartyFolder())) {
        std::ifstream in(entry.path(), std::ios::binary);
        results.emplace_back(entry.path().filename(), std::string(std::istreambuf_iterator<char>(in),
                                                                  std::istreambuf_iterator<char>()));
    }
    const fs::path folder = g_tree->root / "results";
    const auto threads = static_cast<std::size_t>(g_taskLimit.load());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        ::sync();
        state.ResumeTiming();
        std::vector<std::jthread> writers;
        for (std::size_t t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                for (std::size_t i = t; i < results.size(); i += threads)
                    gf_writeBytes(results[i].second, folder / results[i].first, WriteMode::createInPlace);
            });
    }
    state.counters["files"] = static_cast<double>(results.size());
}

// Argument: 0 warm, 1 cold.
BENCHMARK(BM_ReadFiles)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ScanAddonAirports)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_WriteResultFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
    for (const std::size_t cold : {0u, 1u})
        if (g_readSeconds[cold] > 0.0 && g_scanSeconds[cold] > 0.0)
            std::printf("%s: scan rate / plain read rate: %.2f (at least 0.33 wanted)\n",
                        cold ? "cold" : "warm", g_readSeconds[cold] / g_scanSeconds[cold]);
    g_tree = nullptr;
    return 0;
}
