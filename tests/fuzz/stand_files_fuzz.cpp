// Fuzzes the airport stand files and the learned files as the park-airport
// load reads them: any pair of files is loaded or refused with a log line,
// never a crash or a hang; a load leaves unique, numbered stands; and what
// the traffic manager saves of a load (the learned file) reads back, with
// the same airport file, as the same stands and the same parking settings.
//
// The input holds the airport file and, after the file separator, the
// learned file. The first byte's lowest bit puts the airport file in the
// add-on folder of the simulator's own airports instead of the third-party
// one.
#include "airport_data/airport_file.h"
#include "airport_data/airport_folders.h"
#include "airport_data/airport_locator.h"
#include "airport_data/airport_record.h"
#include "airport_data/park_airport_load.h"
#include "airport_data/stands.h"
#include "core/airports.h"
#include "core/exceptions.h"
#include "core/folders.h"
#include "core/settings.h"
#include "support/fuzz_support.h"
#include "support/program_state.h"
#include "support/temp_folders.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/traffic.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fuzz::check;

constexpr const char* kIcao = "EHAM";

// The parking settings a learned file carries.
struct ParkingSettings {
    std::int32_t lateralRange, parkingPercentage, maxFit, maxLive;
    bool autoRange, week, parkFake, parkSoft, initialLoadOnly, parkTrafficOnly, learnSoft;
    bool operator==(const ParkingSettings&) const = default;
};

// The automatic range owns the lateral range while it is on: the range is
// the automatic one's then, not the file's.
ParkingSettings lf_settings() {
    return {AUTO_RANGE.get() ? -1 : LATERAL_RANGE.get(),
            parking_percentage.get(),
            MAX_FIT.get(),
            MAX_LIVE.get(),
            AUTO_RANGE.get(),
            WEEK.get(),
            PARK_FAKE.get(),
            PARK_SOFT.get(),
            INITIAL_LOAD_ONLY.get(),
            RT_PARKTRAFFIC_ONLY.get(),
            LEARN_SOFT.get()};
}

// Numbers written with d decimals read back within half a unit of the last.
bool lf_near(double a, double b, double unit) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) <= unit / 2.0 + 1e-9 * std::fmax(1.0, std::fabs(a));
}

bool lf_sameOption(const StandOption& a, const StandOption& b) {
    return a.airline == b.airline && a.type == b.type && a.registration == b.registration &&
           a.callsign == b.callsign && a.callsign2 == b.callsign2 && a.hours == b.hours && a.day == b.day &&
           a.soft == b.soft && a.open == b.open;
}

// The stand as the file gives it back: positions with six decimals, the
// heading with one decimal of a degree, the radius with one of a metre; a
// helipad's full set carries no cargo flag (the file format's rule).
bool lf_sameStand(const Stand& a, const Stand& b) {
    if (a.id != b.id || (a.cargo != b.cargo && !a.heli) || a.ramp != b.ramp || a.heli != b.heli ||
        a.manual != b.manual || a.options.size() != b.options.size())
        return false;
    if (!lf_near(a.latitude, b.latitude, 1e-6) || !lf_near(a.longitude, b.longitude, 1e-6) ||
        !lf_near(a.heading * g_degreesPerRadian, b.heading * g_degreesPerRadian, 0.1) ||
        !lf_near(a.radius * g_metresPerNm, b.radius * g_metresPerNm, 0.1))
        return false;
    for (std::size_t i = 0; i < a.options.size(); ++i)
        if (!lf_sameOption(a.options[i], b.options[i]))
            return false;
    return true;
}

void lf_checkLoaded(const std::vector<Stand>& stands) {
    std::unordered_set<std::string> ids;
    std::uint32_t number = 0;
    for (const Stand& stand : stands) {
        check(ids.insert(stand.id).second, "a loaded stand's id is unique");
        check(stand.number == ++number, "the loaded stands are numbered 1, 2, 3 ...");
        for (std::uint32_t neighbour : stand.neighbours)
            check(neighbour >= 1 && neighbour <= stands.size() && neighbour != stand.number,
                  "a stand's neighbours are other stands of the list");
    }
}

struct Load {
    bool loaded = false;
    std::vector<Stand> stands;
    ParkingSettings settings{};
    ApfSummary summary;
};

Load lf_load() {
    gf_resetTraffic();
    check(gf_setParkAirport(kIcao), "the park airport is known");
    try {
        gf_loadParkAirportStands();
    } catch (const orv::UserErrorException&) {
        // No altitude, or a repeated stand id: refused with its text.
    }
    Load load;
    load.loaded = g_parkAirportLoaded.load();
    check(load.loaded || g_stands.empty(), "a refused file leaves no stands");
    load.stands = g_stands;
    load.settings = lf_settings();
    load.summary = g_apfSummary;
    return load;
}

// What the add-on scan writes of stands (a generated file, the full set of
// every stand) reads back as the same stands, name, publisher and altitude.
void lf_checkGeneratedFile(const Load& load) {
    AirportRecord record;
    record.ICAO = kIcao;
    record.airport_name = load.summary.name;
    record.publisher = load.summary.publisher;
    record.altitude = load.summary.altitude;
    for (Stand stand : load.stands) {
        stand.options.clear();
        stand.manual = 0;
        record.stands.push_back(std::move(stand));
    }
    const fs::path path = "generated.xml";
    check(gf_saveAirportFile(record, path, false), "a generated file of the stands is written");
    pugi::xml_document document;
    check(static_cast<bool>(document.load_file(path.c_str())), "a generated file loads");
    std::vector<Stand> read;
    lf_readParkpositions(document, read);
    check(read.size() == record.stands.size(), "a generated file gives back as many stands");
    for (std::size_t i = 0; i < read.size(); ++i)
        check(lf_sameStand(record.stands[i], read[i]), "a generated file gives back the same stands");
    check(lf_readParameterText(document, "airport_name") == record.airport_name &&
              lf_readParameterText(document, "publisher") == record.publisher &&
              lf_readParameterInt(document, "altitude") == record.altitude,
          "a generated file gives back the airport's name, publisher and altitude");
}

// The learned file the load of the airport file reads, by the publisher the
// airport file names; empty when the load would read none.
fs::path lf_learnedPath(const std::string& airportFile, const std::string& source) {
    pugi::xml_document document;
    if (!document.load_buffer(airportFile.data(), airportFile.size()))
        return {};
    return lf_learnedFilePath(source, lf_readParameterText(document, "publisher").value_or(""));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    g_airports = {Airport{kIcao, "AMS", 52.3086, 4.7639, -11.0}};
    g_airportsLoaded = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto files = fuzz::splitFiles(fuzz::text(data + 1, size - 1), 2);
    const std::string airportFile(files[0]);
    fs::remove_all(g_airportsFolder);
    test::defaultSettings();
    const fs::path folder = (data[0] & 1) != 0 ? gf_mySimaddonFolder() : gf_myThirdpartyFolder();
    const std::string source = (folder / (std::string(kIcao) + ".xml")).generic_string();
    test::writeFile(source, airportFile);
    const fs::path learned = lf_learnedPath(airportFile, source);
    if (files.size() == 2 && !learned.empty())
        test::writeFile(learned, files[1]);

    const Load first = lf_load();
    if (!first.loaded)
        return 0;
    lf_checkLoaded(first.stands);
    lf_checkGeneratedFile(first);

    // The traffic manager leaves the airport: what it learned is saved in
    // place of the file it read, and the next load reads only that.
    if (!learned.empty())
        fs::remove(learned);
    gf_saveLearnedUpdates();
    test::defaultSettings();
    const Load second = lf_load();
    check(second.loaded, "an airport file that loaded loads again with its saved learned file");
    check(second.stands.size() == first.stands.size(), "the saved learned file gives back as many stands");
    for (std::size_t i = 0; i < first.stands.size(); ++i)
        check(lf_sameStand(first.stands[i], second.stands[i]),
              "the saved learned file gives back the same stands");
    check(second.settings == first.settings, "the saved learned file gives back the same parking settings");
    return 0;
}
