/*
 * Feeds single entries in the service's JSON array layout to processLine and checks the record
 * that comes out, or that none does. The fixture's convert hands the entry over in m_client.entry
 * and picks the result from m_client.live; convertWith first overwrites chosen positions of a
 * default entry, so a test names just what it changes. A frame carries the surroundings of the
 * conversion, such as range, park airport, pressure and blocked callsign. The client lives as long
 * as the test, so its time stamp, collected ids and blocking state carry over from one conversion
 * to the next.
 */
#include "core/geodesy.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/sim_events.h"
#include "support/test_folders.h"
#include "traffic_client/live_traffic.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <optional>

namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;

// An airborne B738 a few miles from the reference position, as the service
// sends it (the emulator writes the same layout).
json lf_entry() {
    // The tests address fields by position, counted from 0: 0 hex id, 1 and 2 position, 3 track, 4
    // barometric altitude, 5 ground speed, 8 type, 9 registration, 10 time, 11 and 12 origin and
    // destination, 13 callsign, 14 on-ground flag, 15 vertical rate, 17 source, 18 geometric
    // altitude, 20 true airspeed, 23 roll, 25 true heading. Inserting a field here would shift the
    // indexes used below.
    return json::parse(R"(["4840d6", 52.35, 4.8, 90.0, 5000, 250.0, "1000", "", "B738", "PH-BXA",
        1718000000.5, "EHAM", "LEBL", "KLM1234", 0, -500, "", "adsb_icao", 5100, -1, 300.0, -1.0, -1.0,
        2.5, 88.0, 89.0, null, null, "A3"])");
}

// The default entry lies a little over 3 nm from this reference, well inside the 20 nm range, so a
// test that changes another field is not upset by the range check. The park elevation is left out;
// tests that need it set the value and its valid flag together.
LiveConversionFrame lf_frame() {
    LiveConversionFrame frame;
    frame.refLat = 52.3;
    frame.refLon = 4.76;
    frame.rangeNm = 20.0;
    frame.parkAirport = true;
    frame.parkLat = 52.3086;
    frame.parkLon = 4.7639;
    return frame;
}

class LiveTrafficTest : public test::FolderTest {
protected:
    void SetUp() override {
        gf_openLog();
        // The event queue is shared, and events left by an earlier test would upset the count in
        // the blocking test.
        gf_clearSimEvents();
    }
    std::optional<LiveTrafficRecord> convert(const json& entry,
                                             const LiveConversionFrame& frame = lf_frame()) {
        // Without this a dropped entry would return the record of the conversion before it.
        m_client.live.clear();
        m_client.entry = entry;
        processLine(m_client, frame);
        if (m_client.live.empty())
            return std::nullopt;
        // Returned as a copy, so a record stays usable after the next conversion clears the list.
        return m_client.live.back();
    }
    // The default entry with some fields changed.
    std::optional<LiveTrafficRecord> convertWith(std::initializer_list<std::pair<std::size_t, json>> changes,
                                                 const LiveConversionFrame& frame = lf_frame()) {
        json entry = lf_entry();
        for (const auto& [index, value] : changes)
            entry[index] = value;
        return convert(entry, frame);
    }

    RtTrafficClient m_client;
};

TEST_F(LiveTrafficTest, ConvertsAnAirborneEntry) {
    const auto record = convert(lf_entry());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hexId, 0x4840d6u);
    EXPECT_DOUBLE_EQ(record->lat, 52.35);
    EXPECT_DOUBLE_EQ(record->lon, 4.8);
    EXPECT_EQ(record->type, "B738");
    EXPECT_EQ(record->registration, "PH-BXA");
    EXPECT_EQ(record->callsign, "KLM1234");
    EXPECT_EQ(record->origin, "EHAM");
    EXPECT_EQ(record->destination, "LEBL");
    // The barometric 5000 is taken, not the geometric 5100 that the entry also holds.
    EXPECT_DOUBLE_EQ(record->altitude, 5000.0);
    EXPECT_TRUE(record->airborne);
    EXPECT_DOUBLE_EQ(record->groundSpeed, 250.0);
    EXPECT_DOUBLE_EQ(record->track, 90.0);
    EXPECT_DOUBLE_EQ(record->verticalRate, -500.0);
    EXPECT_DOUBLE_EQ(record->tas, 300.0);
    EXPECT_TRUE(record->headingValid && record->trueHeading);
    // Headings are stored in radians, while the track above stays in degrees. The value is the 89
    // of field 25, not the 88 before it.
    EXPECT_DOUBLE_EQ(record->heading, 89.0 * kPi / 180.0);
    EXPECT_TRUE(record->rollValid);
    // The sign turns over: 2.5 degrees in the entry becomes -2.5 degrees, about -0.044 radians.
    EXPECT_DOUBLE_EQ(record->roll, -2.5 * kPi / 180.0);
    EXPECT_DOUBLE_EQ(record->time, 1718000000.5);
    EXPECT_EQ(m_client.timeStamp.load(), 1718000000.5);
    EXPECT_FALSE(record->stationary);
    // The conversion itself gives neither a due tick nor coupled callsigns.
    EXPECT_EQ(record->dueTick, 0u);
    EXPECT_TRUE(record->coupledCallsign1.empty() && record->coupledCallsign2.empty());
}

// Entries dropped (or kept) by one field.
struct DropCase {
    const char* name;
    std::size_t index;
    // A JSON value, since the rows put in strings, numbers and null.
    json value;
    bool kept;
};

// GoogleTest finds this overload by argument lookup and prints the row's name instead of its raw
// bytes. The tests of this suite are numbered, so this is where the name shows.
void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

class LiveDropTest : public LiveTrafficTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(LiveDropTest, KeepsOrDrops) {
    // No row changes field 10, so the stamp must come out the same whether the entry is kept or
    // not.
    EXPECT_EQ(convertWith({{GetParam().index, GetParam().value}}).has_value(), GetParam().kept);
    // Nothing but the time stamp is left of a dropped entry.
    EXPECT_EQ(m_client.timeStamp.load(), 1718000000.5);
}

// Several rows come in pairs around a limit. Hex 2710 is 10000 and dropped, 2711 is 10001 and
// kept; GLID must match the whole type, and TOW needs the blank after it. The latitude 52 without
// a decimal point counts as 0, which lies far outside the range. The last row sets the track to
// null, which costs the entry nothing.
INSTANTIATE_TEST_SUITE_P(
    Fields, LiveDropTest,
    ::testing::Values(
        DropCase{"HexId10000", 0, "2710", false}, DropCase{"HexId10001", 0, "2711", true},
        DropCase{"HexIdNoDigit", 0, "xyz", false}, DropCase{"HexIdTooLong", 0, "123456789", false},
        DropCase{"GroundVehicle", 28, "C1", false}, DropCase{"Balloon", 28, "B2", false},
        DropCase{"Glider", 8, "GLID", false}, DropCase{"LongTypeStartingGlid", 8, "GLIDX", true},
        DropCase{"TypeZzzzPasses", 8, "ZZZZ", true}, DropCase{"Tow", 13, "TOW 123", false},
        DropCase{"TowWithoutBlank", 13, "TOW123", true}, DropCase{"Erarmtr0", 13, "ERARMTR0", false},
        DropCase{"HeadingAbove360", 25, 400, false}, DropCase{"LatitudeOutOfRange", 1, 91.0, false},
        DropCase{"LatitudeWholeNumberReadsAsZero", 1, 52, false}, DropCase{"EntryShort", 3, nullptr, true}));

// Thirteen characters are too long and leave the registration empty. That alone does not drop the
// entry, but it does together with an "F" in field 7 or with an empty callsign.
TEST_F(LiveTrafficTest, RegistrationRules) {
    const std::string thirteen = "ABCDEFGHIJKLM";
    auto record = convertWith({{9, thirteen}});
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->registration.empty());
    EXPECT_FALSE(convertWith({{9, thirteen}, {7, "F"}}));
    EXPECT_FALSE(convertWith({{9, thirteen}, {13, ""}}));
    // The text "null" counts as no registration, just like a missing one.
    record = convertWith({{9, "null"}});
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->registration.empty());
    // With the default registration in place the "F" does no harm.
    EXPECT_TRUE(convertWith({{7, "F"}}));
}

TEST_F(LiveTrafficTest, NearNullPositionIsDroppedSilently) {
    LiveConversionFrame frame = lf_frame();
    // With the reference at the null point both positions are in range (0.06 degrees of longitude
    // is 3.6 nm there), so the range check cannot be what drops the first one.
    frame.refLat = 0.0;
    frame.refLon = 0.0;
    EXPECT_FALSE(convertWith({{1, 0.0005}, {2, 0.01}}, frame));
    EXPECT_TRUE(convertWith({{1, 0.0005}, {2, 0.06}}, frame));
    EXPECT_EQ(test::logText().find("processLine"), std::string::npos);
}

TEST_F(LiveTrafficTest, RangeIsInclusive) {
    LiveConversionFrame frame = lf_frame();
    frame.refLat = 52.0;
    frame.refLon = 4.8;
    // Exactly the distance to the entry, about 21 nm for 0.35 degrees of latitude. A rounded
    // figure could fall on either side of the limit.
    frame.rangeNm = gf_distanceNm(52.0, 4.8, 52.35, 4.8);
    EXPECT_TRUE(convert(lf_entry(), frame));
    frame.rangeNm -= 1e-9;
    EXPECT_FALSE(convert(lf_entry(), frame));
}

TEST_F(LiveTrafficTest, HeadingBySourceKind) {
    // North is stored as a full turn, not as 0, and is valid.
    auto record = convertWith({{25, 0}});
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->heading, 2.0 * kPi);
    EXPECT_TRUE(record->headingValid);
    // The entry still holds 89 degrees, but with this source the heading is not taken.
    record = convertWith({{17, "mlat"}});
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->headingValid);
    EXPECT_FALSE(record->trueHeading);
    // A negative heading just leaves the heading invalid, unlike 400 in the drop table, which
    // costs the whole entry.
    record = convertWith({{25, -5}});
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->headingValid);
    // A track of 0 takes the heading's degrees.
    record = convertWith({{3, 0.0}, {25, 90}});
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->track, 90.0);
    // Here the heading cannot stand in for the missing track, because the source makes it invalid,
    // so the track ends as 0.
    record = convertWith({{3, nullptr}, {17, "mlat"}});
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->track, 0.0);
}

// Altitude correction and the ground test.
struct AltitudeCase {
    const char* name;
    json altitude;
    double groundSpeed;
    std::int32_t qnh;
    // Empty leaves the elevation in the frame marked as not valid.
    std::optional<double> parkElevation;
    // Also says whether the aircraft is airborne: 0 means on the ground, anything above means in
    // the air.
    double expected;
};

void PrintTo(const AltitudeCase& c, std::ostream* out) {
    *out << c.name;
}

class LiveAltitudeTest : public LiveTrafficTest, public ::testing::WithParamInterface<AltitudeCase> {};

TEST_P(LiveAltitudeTest, CorrectsAndGrounds) {
    const AltitudeCase& c = GetParam();
    LiveConversionFrame frame = lf_frame();
    frame.qnh = c.qnh;
    if (c.parkElevation) {
        frame.parkElevation = *c.parkElevation;
        frame.parkElevationValid = true;
    }
    // Near the park airport, so that an aircraft on the ground is kept.
    const auto record = convertWith({{1, 52.31}, {2, 4.77}, {4, c.altitude}, {5, c.groundSpeed}}, frame);
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->altitude, c.expected);
    EXPECT_EQ(record->airborne, c.expected > 0.0);
}

// The correction is 30 ft for each hPa below 1013: at 1003 it takes off 300 ft, so 1000 becomes
// 700, and 200 would become -100 but stops at 0. Over a field at 100 ft, 140 ft at 100 kt is on
// the ground and 200 ft is not, but at 40 kt 200 ft is as well. At 30 kt even 10000 ft counts as
// the ground, with no elevation known.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveAltitudeTest,
    ::testing::Values(AltitudeCase{"QnhLowersAltitude", 1000, 100, 1003, std::nullopt, 700.0},
                      AltitudeCase{"CorrectionNeverBelowZero", 200, 100, 1003, std::nullopt, 0.0},
                      AltitudeCase{"NearParkElevationSlow", 140, 100, 1013, 100.0, 0.0},
                      AltitudeCase{"AboveParkElevation", 200, 100, 1013, 100.0, 200.0},
                      AltitudeCase{"SlowJustAbove", 200, 40, 1013, 100.0, 0.0},
                      AltitudeCase{"VerySlowAtAnyHeight", 10000, 30, 1013, std::nullopt, 0.0},
                      AltitudeCase{"GeometricWhenNoBarometric", nullptr, 250, 1013, std::nullopt, 5100.0},
                      AltitudeCase{"NegativeIsGround", -50, 100, 1013, std::nullopt, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A surface report as real ADS-B feeds send it: no ground speed, no track,
// no heading, the on-ground flag set, a barometric altitude of another
// day's pressure 160 ft over the field.
TEST_F(LiveTrafficTest, SurfaceEntryWithoutVelocityLeavesItUnknown) {
    LiveConversionFrame frame = lf_frame();
    // The field lies below sea level, so the reported 150 ft is 161 ft above it. It is the
    // on-ground flag that puts this aircraft on the ground.
    frame.parkElevation = -11.0;
    frame.parkElevationValid = true;
    const auto record = convertWith({{1, 52.31},
                                     {2, 4.77},
                                     {3, nullptr},
                                     {4, 150},
                                     {5, nullptr},
                                     {14, 1},
                                     {15, nullptr},
                                     {24, nullptr},
                                     {25, nullptr}},
                                    frame);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->airborne);
    EXPECT_DOUBLE_EQ(record->altitude, 0.0);
    EXPECT_TRUE(record->reportedOnGround);
    // These flags tell a value that was not sent from a true zero, so a reader must ask them
    // before using speed or track.
    EXPECT_FALSE(record->groundSpeedKnown);
    EXPECT_FALSE(record->trackKnown);
    // No heading is no heading, not north.
    EXPECT_FALSE(record->headingValid);
    EXPECT_FALSE(record->trueHeading);
}

// On the ground or airborne, by the on-ground flag, the altitude over the
// park airport (elevation 1416 ft) and a speed that may be missing.
struct GroundCase {
    const char* name;
    json altitude;
    // Null stands for a speed the report lacks, which is judged differently from a low one.
    json groundSpeed;
    // Arrives as 1 or 0, as a boolean, or as null when the report has no flag.
    json onGround;
    double expected; // altitude after the conversion; 0 on the ground
};

void PrintTo(const GroundCase& c, std::ostream* out) {
    *out << c.name;
}

class LiveGroundTest : public LiveTrafficTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(LiveGroundTest, FlagAltitudeAndSpeed) {
    const GroundCase& c = GetParam();
    LiveConversionFrame frame = lf_frame();
    frame.parkElevation = 1416.0;
    frame.parkElevationValid = true;
    const auto record =
        convertWith({{1, 52.31}, {2, 4.77}, {4, c.altitude}, {5, c.groundSpeed}, {14, c.onGround}}, frame);
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->altitude, c.expected);
    EXPECT_EQ(record->airborne, c.expected > 0.0);
}

// A set flag wins over altitude and speed, even at 36000 ft. A cleared flag is weaker: it keeps
// 164 kt at field height airborne, but 20 kt is on the ground at any altitude shown here. Without
// a speed the height over 1416 ft decides: 1516 is 100 ft up and airborne, 1446 is 30 ft up and on
// the ground.
INSTANTIATE_TEST_SUITE_P(Cases, LiveGroundTest,
                         ::testing::Values(
                             // A take-off roll reported at another day's pressure: the flag wins.
                             GroundCase{"FlagOnGroundAtAnotherDaysAltitude", 1775, 96.0, 1, 0.0},
                             GroundCase{"FlagOnGroundAsBoolean", 1775, 96.0, true, 0.0},
                             GroundCase{"FlagOnGroundAtACruiseLevelGlitch", 36000, nullptr, 1, 0.0},
                             GroundCase{"NoFlagSameAltitudeAndSpeed", 1775, 96.0, 0, 1775.0},
                             // Reported airborne in the rotation, the barometric altitude at the
                             // field's: airborne at 164 kt, on the ground without the flag.
                             GroundCase{"AirborneFlagAtFieldAltitudeAndSpeed", 1416, 164.0, 0, 1416.0},
                             GroundCase{"NoFlagAtFieldAltitudeAndSpeed", 1416, 164.0, nullptr, 0.0},
                             // A climb-out without velocities: airborne by its altitude alone.
                             GroundCase{"NoSpeedAHundredFeetUp", 1516, nullptr, 0, 1516.0},
                             GroundCase{"NoSpeedThirtyFeetUp", 1446, nullptr, 0, 0.0},
                             // Judged by the intake against the aircraft's last report.
                             GroundCase{"NoSpeedAtCruiseLevel", 36000, nullptr, 0, 36000.0},
                             GroundCase{"ReportedSlowAtCruiseLevel", 36000, 20.0, 0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveTrafficTest, GroundGateByParkAirport) {
    // On the ground (slow) at 4.9 and at 5.1 nm from the park airport.
    const double nm = 1.0 / 60.0;
    LiveConversionFrame frame = lf_frame();
    frame.parkLat = 52.0;
    frame.parkLon = 4.8;
    // Reference and park airport share one point, so 5.1 nm is still well within the 20 nm range
    // and the drop comes from the ground gate.
    frame.refLat = 52.0;
    frame.refLon = 4.8;
    EXPECT_TRUE(convertWith({{1, 52.0 + 4.9 * nm}, {2, 4.8}, {5, 10.0}}, frame));
    EXPECT_FALSE(convertWith({{1, 52.0 + 5.1 * nm}, {2, 4.8}, {5, 10.0}}, frame));
    // With no park airport an aircraft on the ground is dropped even 1 nm away.
    frame.parkAirport = false;
    EXPECT_FALSE(convertWith({{1, 52.0 + 1.0 * nm}, {2, 4.8}, {5, 10.0}}, frame));
}

TEST_F(LiveTrafficTest, HeightGateAtTheAirportRange) {
    LiveConversionFrame frame = lf_frame();
    frame.autoRangeAtAirport = true;
    frame.parkStandsLoaded = true;
    frame.parkElevation = 0.0;
    frame.parkElevationValid = true;
    // The limit is inclusive: 3000 ft passes and 3001 ft does not.
    EXPECT_TRUE(convertWith({{4, 3000}}, frame));
    EXPECT_FALSE(convertWith({{4, 3001}}, frame));
    // The gate needs the stands to be loaded; without them the same 3001 ft passes.
    frame.parkStandsLoaded = false;
    EXPECT_TRUE(convertWith({{4, 3001}}, frame));
}

TEST_F(LiveTrafficTest, RollAndTrueAirspeed) {
    // A roll of -1 is the mark for no roll, not one degree of bank.
    auto record = convertWith({{23, -1}});
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->rollValid);
    record = convertWith({{23, 5}});
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->roll, -5.0 * kPi / 180.0);
    // An airspeed of -1 means none was sent, and one is chosen by altitude instead: 220 at 3000
    // ft. The 0 further down is a value in its own right and stays 0.
    record = convertWith({{20, -1}, {4, 3000}});
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->tas, 220.0);
    record = convertWith({{20, 0}});
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->tas, 0.0);
    // On the ground: no roll, and the speed of the lowest band.
    record = convertWith({{1, 52.31}, {2, 4.77}, {5, 10.0}, {20, -1}});
    ASSERT_TRUE(record);
    // The entry still holds a roll of 2.5, but on the ground it is not used.
    EXPECT_FALSE(record->rollValid);
    EXPECT_DOUBLE_EQ(record->tas, 180.0);
}

TEST_F(LiveTrafficTest, CallsignRules) {
    // One character that does not belong empties the whole callsign instead of being cut out, and
    // the entry is still kept.
    auto record = convertWith({{13, "KL@1234"}});
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->callsign.empty());
    record = convertWith({{13, "null"}, {11, "null"}});
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->callsign.empty());
    EXPECT_TRUE(record->origin.empty());
}

TEST_F(LiveTrafficTest, BlockedCallsignNoticesAndEvents) {
    LiveConversionFrame frame = lf_frame();
    frame.blockCallsign = "KLM1234";
    EXPECT_FALSE(convert(lf_entry(), frame));
    // The second entry is dropped as well but raises no further event, so a blocked aircraft is
    // announced once and not at every report.
    EXPECT_FALSE(convert(lf_entry(), frame));
    std::vector<SimEvent> events;
    gf_takeSimEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SIM_EVENT_BLOCKED);
    EXPECT_EQ(events[0].hexId, 0x4840d6u);
    // The event names the aircraft by its hex id; the object id stays 0.
    EXPECT_EQ(events[0].objectId, 0u);
    // The user blocks another callsign: its first entry tells that the old
    // one is free, the next one announces the new block.
    frame.blockCallsign = "DLH42";
    // Both entries are dropped: the new block works from its first entry, although its notice
    // comes with the second.
    EXPECT_FALSE(convertWith({{13, "DLH42"}}, frame));
    EXPECT_FALSE(convertWith({{13, "DLH42"}}, frame));
    EXPECT_TRUE(convert(lf_entry(), frame));
    gf_takeSimEvents(events);
    EXPECT_EQ(events.size(), 1u);
    const std::string log = test::logText();
    EXPECT_NE(log.find("Reader: Live aircraft KLM1234 blocked"), std::string::npos) << log;
    EXPECT_NE(log.find("Reader: Live aircraft KLM1234 no longer blocked"), std::string::npos) << log;
    EXPECT_NE(log.find("Reader: Live aircraft DLH42 blocked"), std::string::npos) << log;
}

TEST_F(LiveTrafficTest, CollectsIdsWhileAsked) {
    convert(lf_entry());
    EXPECT_TRUE(m_client.collectedHexIds.empty());
    // Until this is set, conversions leave both sets empty, as the check above shows.
    m_client.collectingIds = true;
    convert(lf_entry());
    // The second aircraft has no callsign. Its hex id is collected, but no empty string joins the
    // callsigns.
    convertWith({{0, "4840d7"}, {13, ""}});
    EXPECT_EQ(m_client.collectedCallsigns, std::set<std::string>{"KLM1234"});
    EXPECT_EQ(m_client.collectedHexIds, (std::set<std::uint32_t>{0x4840d6u, 0x4840d7u}));
}

TEST_F(LiveTrafficTest, BadEntriesAreLoggedAndSkipped) {
    // An object cannot be indexed by number, so reading its fields throws. The exception ends
    // inside processLine and becomes a log line, so one bad entry does not stop the caller.
    EXPECT_FALSE(convert(json::object({{"a", 1}})));
    EXPECT_NE(test::logText().find("exception in processLine: "), std::string::npos);
    // For the two arrays that are too short, the test asks just that no record comes out, not what
    // is logged.
    EXPECT_FALSE(convert(json::array()));
    EXPECT_FALSE(convert(json::parse(R"([1, 2, 3])")));
}

TEST_F(LiveTrafficTest, FrameTakesTheClientsValues) {
    m_client.setReference(51.0, 3.0);
    m_client.qnh = 1001;
    m_client.parkElevation = 12.0;
    // The flag is stored last and with release order, so a thread that reads it as true with
    // acquire order also sees the elevation written before it.
    m_client.parkElevationValid.store(true, std::memory_order_release);
    const LiveConversionFrame frame = gf_liveConversionFrame(m_client);
    EXPECT_EQ(frame.refLat, 51.0);
    EXPECT_EQ(frame.refLon, 3.0);
    EXPECT_EQ(frame.qnh, 1001);
    EXPECT_TRUE(frame.parkElevationValid);
    EXPECT_EQ(frame.parkElevation, 12.0);
}

} // namespace
