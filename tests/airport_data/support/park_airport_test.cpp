/*
 * Gives the park-airport tests a fixed starting state and runs the load under test. SetUp() opens
 * a headless window with the controls in place, load() reads a source into the global stand list
 * and the fixture's summary and quality, and stand() looks into that list. learnedRecord() turns
 * the loaded stands into a record to compare or save.
 */
#include "park_airport_test.h"

#include "airport_data/airport_record.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "platform/ui/headless.h"
#include "support/headless_window.h"
#include "traffic/parking/park_airport.h"

#include <filesystem>

namespace test {

void ParkAirportTest::SetUp() {
    AirportDataTest::SetUp();
    std::filesystem::create_directories("airports");
    MSFS_2020.store(false);
    g_parkAirportName = "EHAM";
    ui::WindowHandlers handlers;
    handlers.create = [] {
        int x = 10;
        for (CheckBoxParameter* box : {&LEARN_SOFT, &AUTO_RANGE, &WEEK, &PARK_FAKE, &PARK_SOFT,
                                       &INITIAL_LOAD_ONLY, &RT_PARKTRAFFIC_ONLY})
            gf_createCheckBox(*box, x += 20);
        gf_createEdit(parking_percentage, 300, 30, [] {});
        gf_createEdit(MAX_FIT_FL, 340, 30, [] {});
        gf_createEdit(MAX_LIVE, 380, 30, [] {});
        gf_createEdit(LATERAL_RANGE, 420, 30, [] {});
        gf_createButton(g_flushStaticButton, 460, 70);
    };
    // A failure here skips the test body, but TearDown() still runs.
    ASSERT_TRUE(test::openHeadlessWindow(std::move(handlers)));
}

void ParkAirportTest::TearDown() {
    ui::destroyMainWindow();
    AirportDataTest::TearDown();
}

std::string ParkAirportTest::load(const std::string& source) {
    // Stands and summary are reset so that nothing of an earlier load shows through; quality isn't
    // reset here.
    gf_clearStands();
    summary = ApfSummary{};
    return gf_readApf(source, summary, quality, gf_apfLoadFrame());
}

// Answers the first match or null. The pointer leads into g_stands, so don't keep it across
// load(), which clears the list.
const Stand* ParkAirportTest::stand(const std::string& id) const {
    for (const Stand& s : g_stands)
        if (s.id == id)
            return &s;
    return nullptr;
}

AirportRecord learnedRecord(const std::vector<Stand>& stands, const ApfSummary& summary) {
    AirportRecord record;
    record.ICAO = "EHAM";
    record.airport_name = summary.name;
    record.publisher = summary.publisher;
    record.altitude = summary.altitude;
    // Taken by copy, so the caller's stands keep their closed options.
    for (Stand stand : stands) {
        // Has to come before the test below: a stand with closed options alone then counts as
        // having none and is dropped unless it is manual or changed.
        std::erase_if(stand.options, [](const StandOption& option) { return option.open == 0; });
        if (stand.manual || stand.radiusChange || stand.cargoChange || !stand.options.empty())
            record.stands.push_back(std::move(stand));
    }
    return record;
}

} // namespace test
