// The livery index built from 50,000 liveries with 50,000 registration codes
// from the AIG data (downloaded from the loopback download server) and the
// in-line codes of the liveries; and the matcher, 100,000 matches over a mix
// of aircraft: registrations, airlines with installed and with similar
// types, unknown airlines, light aircraft of uninstalled types.
#include "core/data_base.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "liveries/liveries.h"
#include "liveries/regcode_sources.h"
#include "liveries/support/livery_tree.h"
#include "liveries/support/regcode_server.h"
#include "support/download_server.h"
#include "support/test_folders.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace fs = std::filesystem;

namespace {

struct IndexSetUp {
    test::TestFolders folders;
    test::LiveryTreeOptions options;
    std::list<LiveryData> store;
    std::unique_ptr<test::DownloadServer> server;

    IndexSetUp() {
        options.files = 5000;
        options.sectionsPerFile = 10;
        store = test::gf_generatedLiveries(options);
        fs::create_directories("output/info");
        fs::create_directories("input");
        test::gf_useGeneratedDataBase();
        server = test::gf_serveGeneratedRegcodes(folders, options);
        gf_openLog();
    }
    void build() {
        gf_clearLiveryIndex();
        g_liveries = store;
        lf_processScannedLiveries();
        g_liveries.clear();
    }
};

IndexSetUp& lf_setUp() {
    static IndexSetUp setUp;
    return setUp;
}

void BM_LiveryIndexBuild50k(benchmark::State& state) {
    IndexSetUp& setUp = lf_setUp();
    for (auto _ : state) {
        state.PauseTiming();
        gf_clearLiveryIndex();
        g_liveries = setUp.store;
        state.ResumeTiming();
        lf_processScannedLiveries();
    }
    g_liveries.clear();
    state.counters["regcodes"] = static_cast<double>(g_regcodeLiveries.size());
}
BENCHMARK(BM_LiveryIndexBuild50k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One aircraft of the mix: what the matcher is told of it.
struct MixedAircraft : AircraftDescriptor {
    std::uint32_t category = 2;
    std::uint8_t cargo = 0;
};

std::vector<MixedAircraft> lf_aircraftMix() {
    const auto& types = test::gf_generatedTypes();
    const auto& airlines = test::gf_generatedAirlines();
    std::vector<MixedAircraft> mix;
    for (int i = 0; i < 1000; ++i) {
        MixedAircraft aircraft;
        switch (i % 5) {
        case 0: // an installed registration, reported without its dash
            aircraft.registration = test::gf_generatedRegistration(i * 7 % 5000, 0);
            aircraft.registration.erase(1, 1);
            aircraft.airline = "DLH";
            aircraft.type = "A320";
            break;
        case 1: // airline and type
            aircraft.airline = airlines[static_cast<std::size_t>(i) % airlines.size()];
            aircraft.type = types[static_cast<std::size_t>(i) % types.size()].code;
            break;
        case 2: // airline and a similar type only
            aircraft.airline = airlines[static_cast<std::size_t>(i) % airlines.size()];
            aircraft.type = "A319";
            break;
        case 3: // an airline without liveries
            aircraft.airline = "XYZ";
            aircraft.type = types[static_cast<std::size_t>(i) % types.size()].code;
            aircraft.cargo = i % 2;
            break;
        default: // a light aircraft of an uninstalled type
            aircraft.airline = "XYZ";
            aircraft.type = "C150";
            aircraft.category = 0;
            break;
        }
        mix.push_back(aircraft);
    }
    return mix;
}

void BM_LiveryMatch(benchmark::State& state) {
    IndexSetUp& setUp = lf_setUp();
    setUp.build();
    MATCHING_DEPTH.store(4);
    const std::vector<MixedAircraft> mix = lf_aircraftMix();
    std::size_t next = 0;
    std::size_t matched = 0;
    for (auto _ : state) {
        const MixedAircraft& aircraft = mix[next];
        next = next + 1 == mix.size() ? 0 : next + 1;
        LiveryMatch match(aircraft, aircraft.category, aircraft.cargo);
        gf_matchLiveLivery(match);
        matched += match.title.empty() ? 0 : 1;
        benchmark::DoNotOptimize(match.title.data());
    }
    state.counters["matched"] = static_cast<double>(matched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LiveryMatch)->Unit(benchmark::kMicrosecond)->Iterations(100000);

} // namespace

BENCHMARK_MAIN();
