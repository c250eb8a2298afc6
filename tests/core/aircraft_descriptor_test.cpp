/*
 * Checks how the padded keys and display texts of an AircraftDescriptor are put together, when a
 * callsign counts as present, and when it may replace the airline. The inputs come from
 * lf_aircraft, and whole strings are compared, so the exact number of blanks is part of what is
 * fixed here. The last test looks up category names from several threads at once.
 */
#include "core/aircraft_descriptor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

AircraftDescriptor lf_aircraft(const char* airline, const char* type, const char* callsign,
                               const char* registration = "", const char* origin = "",
                               const char* destination = "") {
    AircraftDescriptor aircraft;
    aircraft.airline = airline;
    aircraft.type = type;
    aircraft.callsign = callsign;
    aircraft.registration = registration;
    aircraft.origin = origin;
    aircraft.destination = destination;
    return aircraft;
}

TEST(AircraftDescriptor, Keys) {
    EXPECT_EQ(gf_airlineTypeKey(lf_aircraft("KLM", "B738", "")), "KLM B738");
    // Short fields are filled with blanks, the airline to 3 and the type to 4, with one blank
    // between them. An empty airline therefore gives 3 + 1 = 4 leading blanks, while the longer
    // KLMX below is not cut.
    EXPECT_EQ(gf_airlineTypeKey(lf_aircraft("", "C172", "")), "    C172");
    EXPECT_EQ(gf_airlineTypeKey(lf_aircraft("KLMX", "A20", "")), "KLMX A20 ");
    EXPECT_EQ(gf_airlineTypeRegKey(lf_aircraft("KLM", "B738", "", "PH-BXA")), "KLM B738 PH-BXA");
    EXPECT_EQ(gf_airlineTypeRegKey(lf_aircraft("KLM", "B738", "")), "KLM B738 ");
    EXPECT_TRUE(gf_sameAirlineType(lf_aircraft("KLM", "B738", "A"), lf_aircraft("KLM", "B738", "B")));
    EXPECT_FALSE(gf_sameAirlineType(lf_aircraft("KLM", "B738", ""), lf_aircraft("KLM", "B739", "")));
}

TEST(AircraftDescriptor, HasCallsign) {
    EXPECT_FALSE(gf_hasCallsign(lf_aircraft("", "", "")));
    EXPECT_FALSE(gf_hasCallsign(lf_aircraft("", "", "@@@@@@@@")));
    // Nine characters are one too many; the eight of KLM12345 still count.
    EXPECT_FALSE(gf_hasCallsign(lf_aircraft("", "", "KLM12345X")));
    EXPECT_TRUE(gf_hasCallsign(lf_aircraft("", "", "KLM12345")));
}

TEST(AircraftDescriptor, AirlineFromCallsign) {
    AircraftDescriptor aircraft = lf_aircraft("XXX", "", "KLM1234");
    EXPECT_TRUE(gf_airlineFromCallsign(aircraft));
    EXPECT_EQ(aircraft.airline, "KLM");
    // The airline is taken from three capitals followed by a digit. Each of these breaks that
    // pattern, and the old airline must then stay.
    for (const char* callsign : {"KL1234", "KLMA123", "klm1234", "KLM", "PHBXA"}) {
        aircraft = lf_aircraft("XXX", "", callsign);
        EXPECT_FALSE(gf_airlineFromCallsign(aircraft)) << callsign;
        EXPECT_EQ(aircraft.airline, "XXX");
    }
}

TEST(AircraftDescriptor, Texts) {
    const AircraftDescriptor plain = lf_aircraft("KLM", "B738", "KLM1234");
    // Without origin and destination the route column is 8 blanks, with no arrow.
    EXPECT_EQ(gf_aircraftText(plain),
              "KLM1234 " + std::string(" ") + std::string(8, ' ') + " " + std::string(8, ' ') + " KLM B738");
    const AircraftDescriptor routed = lf_aircraft("KLM", "B738", "KLM1234", "PH-BXA", "EHAM", "LIRF");
    EXPECT_EQ(gf_aircraftText(routed), "KLM1234  PH-BXA   EHAM->LIRF KLM B738");
    EXPECT_EQ(lf_routeText(lf_aircraft("", "", "", "", "EHA", "LIR")), "EHA->LIR");
    EXPECT_EQ(lf_routeText(lf_aircraft("", "", "", "", "", "LIRF")), "   ->LIRF");
    // The short text leaves out the route and does not pad the registration.
    EXPECT_EQ(gf_aircraftShortText(routed), "KLM1234  PH-BXA KLM B738");
    EXPECT_EQ(lf_callsignText(lf_aircraft("", "", "LONGCALLSIGN")), "LONGCALLSIGN");
}

TEST(AircraftDescriptor, CategoryNames) {
    const char* const names[] = {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&names] {
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(gf_categoryName(c), names[c]);
        });
    // Destroying a std::jthread joins it, so all four loops have ended before the range checks
    // start.
    threads.clear();
    EXPECT_THROW(gf_categoryName(6), std::out_of_range);
    EXPECT_THROW(gf_categoryName(-1), std::out_of_range);
}

} // namespace
