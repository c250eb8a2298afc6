// A BglAirportSink for the tests: keeps every airport and scan-log line and
// names each airport when it begins, as the scan does.
#pragma once

#include "airport_data/bgl_reader.h"
#include "bgl_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

class BglTestSink : public BglAirportSink {
public:
    std::vector<std::string> begun;
    std::vector<BglAirport> airports;
    std::vector<std::string> lines;
    std::string airportName = "Test Airport";

    void airportBegins(BglAirport& airport) override {
        EXPECT_TRUE(airport.stands.empty());
        begun.push_back(airport.icao);
        airport.name = airportName;
    }
    void airportRead(BglAirport& airport) override { airports.push_back(airport); }
    void scanLog(std::string line) override { lines.push_back(std::move(line)); }
};

inline constexpr const char* g_testBglPath = "Community/test/scenery/test.bgl";

// Builds the file and reads it from memory.
inline BglTestSink readBgl(const BglFileSpec& recipe) {
    BglTestSink sink;
    const std::vector<std::uint8_t> bytes = buildBgl(recipe);
    gf_readBglAirports(bytes, g_testBglPath, sink);
    return sink;
}

// One airport of the given parking entries, read back.
inline BglTestSink readParkings(std::vector<BglParkingSpec> parkings) {
    BglFileSpec recipe;
    recipe.airports.push_back(bglAirport("EHAM", std::move(parkings)));
    return readBgl(recipe);
}

} // namespace test
