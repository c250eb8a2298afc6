// Set-up of the park-airport load tests: a headless status window with the
// controls the load touches, a park airport named, the 2024 folders.
#pragma once

#include "airport_data/airport_record.h"
#include "airport_data/park_airport_load.h"
#include "airport_test.h"

#include <string>

namespace test {

class ParkAirportTest : public AirportDataTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the source the way the traffic manager does: an emptied list and
    // a cleared summary.
    std::string load(const std::string& source);

    const Stand* stand(const std::string& id) const;

    ApfSummary summary;
    QualityWord quality = 0;
};

// The learned file the traffic manager would save: options with the open
// flag, and only stands that are manual, changed or still have options.
AirportRecord learnedRecord(const std::vector<Stand>& stands, const ApfSummary& summary);

} // namespace test
