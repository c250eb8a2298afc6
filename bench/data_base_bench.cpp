// The start-up reads the data base (half a million registration records in a
// large download) and the airports list before any traffic can run. This
// measures both reads together, as the start-up does them, on a synthetic data
// base of 500,000 registrations built from our own reference data.
#include "core/airports.h"
#include "core/data_base.h"
#include "core/regcode_lookup.h"
#include "reference_data.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t lf_registrationCount = 500000;

// A working folder with input/airports_msfs.xml and the data base kept aside
// as master.xml (each read removes input/temp2.xml). Made once per process.
struct BenchFolder {
    fs::path root;
    std::vector<std::string> registrations;

    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvl-bench-dbase-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::create_directories(root / "input");
        fs::current_path(root);
        refdata::ReferenceData data = refdata::readSources(ORVL_DATA_DIR);
        refdata::addSyntheticRegistrations(data, lf_registrationCount - data.registrations.size(), 1);
        for (std::size_t i = 0; i < data.registrations.size(); i += 997)
            registrations.push_back(data.registrations[i].registration);
        std::ofstream("master.xml", std::ios::binary) << refdata::dataBaseXml(data);
        std::ofstream("input/airports_msfs.xml", std::ios::binary) << refdata::airportsXml(data);
    }
    ~BenchFolder() {
        std::error_code error;
        fs::current_path(fs::temp_directory_path(), error);
        fs::remove_all(root, error);
    }
};

BenchFolder& lf_folder() {
    static BenchFolder folder;
    return folder;
}

void lf_resetReferenceData() {
    gf_clearDataBase();
    g_airports.clear();
    g_airportsLoaded = false;
    fs::copy_file("master.xml", "input/temp2.xml", fs::copy_options::overwrite_existing);
}

void lf_readDataBaseAndAirports(benchmark::State& state) {
    lf_folder();
    for (auto _ : state) {
        state.PauseTiming();
        lf_resetReferenceData();
        state.ResumeTiming();
        gf_readDataBaseFile("input/temp2.xml");
        gf_readAirports();
    }
    state.counters["registrations"] = static_cast<double>(g_registrations.size());
    state.counters["airports"] = static_cast<double>(g_airports.size());
    if (g_registrations.size() != lf_registrationCount)
        state.SkipWithError("the data base did not read whole");
}

// The start-up reads once per process, into memory the process has not
// touched yet: run this one alone (--benchmark_filter=firstRead) for that
// figure.
void BM_readDataBaseAndAirports_500k_firstRead(benchmark::State& state) {
    lf_readDataBaseAndAirports(state);
}
BENCHMARK(BM_readDataBaseAndAirports_500k_firstRead)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_readDataBaseAndAirports_500k(benchmark::State& state) {
    lf_readDataBaseAndAirports(state);
}
BENCHMARK(BM_readDataBaseAndAirports_500k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_readAirports(benchmark::State& state) {
    lf_folder();
    for (auto _ : state) {
        g_airports.clear();
        g_airportsLoaded = false;
        gf_readAirports();
    }
}
BENCHMARK(BM_readAirports)->Unit(benchmark::kMillisecond);

// The Traffic Reader's per-aircraft lookup, in the hyphen-less form the
// traffic service often reports.
void BM_registrationLookup(benchmark::State& state) {
    BenchFolder& folder = lf_folder();
    lf_resetReferenceData();
    gf_readDataBaseFile("input/temp2.xml");
    std::vector<std::string> queries;
    for (const std::string& registration : folder.registrations) {
        std::string plain;
        for (const char c : registration)
            if (c != '-')
                plain += c;
        queries.push_back(plain);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gf_airlineOfRegistration(queries[i]));
        i = (i + 1) % queries.size();
    }
}
BENCHMARK(BM_registrationLookup);

} // namespace

BENCHMARK_MAIN();
