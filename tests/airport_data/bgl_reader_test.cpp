// The reader's rules on files built by the BGL writer.
#include "airport_data/bgl_reader.h"
#include "core/numeric.h"
#include "support/bgl_test_sink.h"
#include "support/bgl_writer.h"
#include "support/test_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

using test::BglFileSpec;
using test::BglHelipadSpec;
using test::BglParkingListSpec;
using test::BglParkingSpec;
using test::readBgl;
using test::readParkings;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Number sets the latitude too: 7 gives 52.3007. Entries with the same number therefore lie on the
// same spot unless a test moves them, and parkings, unlike helipads, are not dropped for that. The
// defaults, radius 20 and type 8, give a stand that is taken and is neither ramp nor cargo, so a
// test needs to set just the value it is about.
BglParkingSpec lf_parking(unsigned nameCode, unsigned number, float radius = 20.0f, unsigned type = 8) {
    BglParkingSpec parking;
    parking.nameCode = nameCode;
    parking.number = number;
    parking.radius = radius;
    parking.type = type;
    parking.latitude = 52.30 + number * 0.0001;
    return parking;
}

// Names come back in the order of airport.stands, so an ElementsAre on the result checks the order
// of the stands as well as their names.
std::vector<std::string> lf_names(const BglAirport& airport) {
    std::vector<std::string> names;
    for (const BglStand& stand : airport.stands)
        names.push_back(stand.name);
    return names;
}

TEST(BglReaderTest, ReadsAnAirportWithItsParking) {
    // Name code 10 gives the prefix "g", hence "g7" below. 24.5 has an exact float value, which
    // lets the radius be compared without a tolerance.
    BglParkingSpec gate = lf_parking(10, 7, 24.5f);
    gate.latitude = 52.301234;
    gate.longitude = 4.765432;
    gate.heading = 90.0f;
    BglFileSpec recipe;
    recipe.airports.push_back(test::bglAirport("EHAM", {gate}));
    const test::BglTestSink sink = readBgl(recipe);

    EXPECT_THAT(sink.begun, ElementsAre("EHAM"));
    ASSERT_EQ(sink.airports.size(), 1u);
    const BglAirport& airport = sink.airports[0];
    EXPECT_EQ(airport.icao, "EHAM");
    EXPECT_EQ(airport.name, "Test Airport");
    // -3 / 0.3048 is -9.84, so -10 shows rounding to the nearest foot; cutting off the fraction
    // would give -9.
    EXPECT_EQ(airport.altitude, -10); // -3 m
    EXPECT_EQ(airport.helipadCount, 0);
    ASSERT_EQ(airport.stands.size(), 1u);
    const BglStand& stand = airport.stands[0];
    EXPECT_EQ(stand.name, "g7");
    // Coordinates are stored as integer codes, with steps of about 3.4e-7 degrees in latitude and
    // 4.5e-7 in longitude, so a position returns within 1e-6 but not exactly.
    EXPECT_NEAR(stand.latitude, 52.301234, 1e-6);
    EXPECT_NEAR(stand.longitude, 4.765432, 1e-6);
    EXPECT_DOUBLE_EQ(stand.heading, 90.0 * g_radiansPerDegree);
    EXPECT_DOUBLE_EQ(stand.radius, 24.5);
    EXPECT_FALSE(stand.cargo);
    EXPECT_FALSE(stand.ramp);
    EXPECT_FALSE(stand.heli);
    EXPECT_FALSE(stand.duplicateName);
    // An airport whose entries are all usable must not produce a single message.
    EXPECT_THAT(sink.lines, IsEmpty());
}

// Three entries have number 7 and still get no suffix, because duplicates are judged by the whole
// name: "g7", "A7" and "7" differ. Codes 0 and 11 both give no prefix, and codes from 12 on give a
// capital letter, up to 37 for Z.
TEST(BglReaderTest, NamePrefixesAndNumbers) {
    const test::BglTestSink sink =
        readParkings({lf_parking(10, 7), lf_parking(12, 7), lf_parking(0, 7), lf_parking(2, 203),
                      lf_parking(37, 4095), lf_parking(11, 12)});
    ASSERT_EQ(sink.airports.size(), 1u);
    EXPECT_THAT(lf_names(sink.airports[0]), ElementsAre("g7", "A7", "7", "p203", "Z4095", "12"));
}

// The text in line is the radius as the message prints it, with one decimal, or NAN and INF in
// capitals. Cases that are taken leave it empty, since no message is expected for them.
struct RadiusCase {
    float radius;
    bool taken;
    const char* line; // for a skipped one
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RadiusCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const RadiusCase& c, std::ostream* os) {
    *os << c.radius << " m";
}

class ParkingRadiusTest : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(ParkingRadiusTest, Bounds) {
    const test::BglTestSink sink = readParkings({lf_parking(10, 1, GetParam().radius)});
    ASSERT_EQ(sink.airports.size(), 1u);
    // A refused entry costs only its own stand: the airport is still delivered, with an empty
    // stand list.
    EXPECT_EQ(sink.airports[0].stands.size(), GetParam().taken ? 1u : 0u);
    if (GetParam().taken) {
        EXPECT_THAT(sink.lines, IsEmpty());
    } else {
        EXPECT_THAT(sink.lines, ElementsAre(std::string("skipped position with radius ") + GetParam().line +
                                            " meters, in " + test::g_testBglPath));
    }
}

// Both limits are exclusive: 1.0 and 200.0 are refused, 1.1 and 199.9 taken. NaN needs its own
// case because every ordered comparison with it is false, so a check that only looked for values
// that are too small or too large would let it pass.
INSTANTIATE_TEST_SUITE_P(Values, ParkingRadiusTest,
                         ::testing::Values(RadiusCase{1.0f, false, "1.0"}, RadiusCase{200.0f, false, "200.0"},
                                           RadiusCase{1.1f, true, ""}, RadiusCase{199.9f, true, ""},
                                           RadiusCase{0.0f, false, "0.0"}, RadiusCase{-25.0f, false, "-25.0"},
                                           RadiusCase{std::numeric_limits<float>::quiet_NaN(), false, "NAN"},
                                           RadiusCase{std::numeric_limits<float>::infinity(), false, "INF"}));

// The ramp and cargo values count only when taken is true; the test returns before comparing them
// otherwise.
struct TypeCase {
    unsigned type;
    bool taken, ramp, cargo;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << "type " << c.type;
}

class ParkingTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ParkingTypeTest, RampAndCargo) {
    const test::BglTestSink sink = readParkings({lf_parking(10, 1, 20.0f, GetParam().type)});
    ASSERT_EQ(sink.airports.size(), 1u);
    EXPECT_THAT(sink.lines, IsEmpty()); // types without a stand are skipped silently
    // This has to be an ASSERT, as stands[0] is read below and would be out of bounds on an empty
    // list.
    ASSERT_EQ(sink.airports[0].stands.size(), GetParam().taken ? 1u : 0u);
    if (!GetParam().taken)
        return;
    EXPECT_EQ(sink.airports[0].stands[0].ramp, GetParam().ramp);
    EXPECT_EQ(sink.airports[0].stands[0].cargo, GetParam().cargo);
}

// Types 0, 12 and 13 give no stand. Of the others, 1, 4, 5, 7 and 14 are ramps, and 5 is the one
// case here that is cargo as well; 8, 11 and 15 are neither.
INSTANTIATE_TEST_SUITE_P(Values, ParkingTypeTest,
                         ::testing::Values(TypeCase{0, false, false, false},
                                           TypeCase{12, false, false, false},
                                           TypeCase{13, false, false, false}, TypeCase{1, true, true, false},
                                           TypeCase{4, true, true, false}, TypeCase{5, true, true, true},
                                           TypeCase{7, true, true, false}, TypeCase{8, true, false, false},
                                           TypeCase{11, true, false, false}, TypeCase{14, true, true, false},
                                           TypeCase{15, true, false, false}));

// A parking that points due north gets a full turn instead of 0. The comparison is exact, so the
// reader must store this very double and not a float rounded to it. Helipads differ: their heading
// is expected to be 0.0.
TEST(BglReaderTest, HeadingOfZeroIsStoredAsTwoPi) {
    BglParkingSpec north = lf_parking(10, 1);
    north.heading = 0.0f;
    const test::BglTestSink sink = readParkings({north});
    ASSERT_EQ(sink.airports[0].stands.size(), 1u);
    EXPECT_EQ(sink.airports[0].stands[0].heading, 2.0 * std::numbers::pi);
}

// Both entries would be called "g1". Had the first one been counted before its heading was
// checked, the second would take part in the duplicate naming, so the heading check must come
// before the name is registered.
TEST(BglReaderTest, NonFiniteHeadingSkipsTheEntry) {
    BglParkingSpec bad = lf_parking(10, 1);
    bad.heading = std::numeric_limits<float>::quiet_NaN();
    const test::BglTestSink sink = readParkings({bad, lf_parking(10, 1)});
    ASSERT_EQ(sink.airports[0].stands.size(), 1u);
    // The skipped entry took no name.
    EXPECT_EQ(sink.airports[0].stands[0].name, "g1");
    EXPECT_THAT(sink.lines, ElementsAre(std::string("skipped position with heading nan degrees, in ") +
                                        test::g_testBglPath));
}

// The refused box lies on one side of zero only: longitude 0.02 is inside it, while -0.02 at the
// same latitude is a valid place. The third entry fails for another reason, a latitude below -90,
// but is reported with the same wording.
TEST(BglReaderTest, PositionInTheBoxNextToZeroIsSkipped) {
    BglParkingSpec inBox = lf_parking(10, 1);
    inBox.latitude = 0.0005;
    inBox.longitude = 0.02;
    BglParkingSpec westOfIt = lf_parking(10, 2);
    westOfIt.latitude = 0.0005;
    westOfIt.longitude = -0.02;
    BglParkingSpec south = lf_parking(10, 3);
    south.latitude = -95.0;
    const test::BglTestSink sink = readParkings({inBox, westOfIt, south});
    EXPECT_THAT(lf_names(sink.airports[0]), ElementsAre("g2"));
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0], "lat/lon: 0.000500,0.020000, incorrect (skipped) ");
    // A result of 0 from rfind with start position 0 means that the line begins with this text.
    // The longitude is left out because the entry keeps the default one.
    EXPECT_EQ(sink.lines[1].rfind("lat/lon: -95.000000,", 0), 0u) << sink.lines[1];
}

// Among equal names the largest radius gets the plain name and the next ones get a, b and so on:
// 40 becomes G1, 30 becomes G1a and 20 becomes G1b. Only the names follow the radius; the stands
// stay in file order, which is why G1b comes first.
TEST(BglReaderTest, DuplicateNamesAreOrderedByRadius) {
    // G is name code 18.
    const test::BglTestSink sink = readParkings({lf_parking(18, 1, 20.0f), lf_parking(18, 2, 25.0f),
                                                 lf_parking(18, 1, 40.0f), lf_parking(18, 1, 30.0f)});
    const BglAirport& airport = sink.airports.at(0);
    EXPECT_THAT(lf_names(airport), ElementsAre("G1b", "G2", "G1", "G1a"));
    EXPECT_DOUBLE_EQ(airport.stands[2].radius, 40.0);
    // The flag stays false, since the suffixes have already made the names distinct.
    for (const BglStand& stand : airport.stands)
        EXPECT_FALSE(stand.duplicateName);
    EXPECT_THAT(sink.lines, IsEmpty());
}

// With equal radii the suffixes must follow the file, so the ordering has to be stable. The
// longitudes serve only to tell the three otherwise identical entries apart.
TEST(BglReaderTest, DuplicateNamesOfEqualRadiusKeepFileOrder) {
    std::vector<BglParkingSpec> parkings;
    for (double longitude : {4.70, 4.71, 4.72}) {
        parkings.push_back(lf_parking(18, 1));
        parkings.back().longitude = longitude;
    }
    const test::BglTestSink sink = readParkings(parkings);
    const BglAirport& airport = sink.airports.at(0);
    EXPECT_THAT(lf_names(airport), ElementsAre("G1", "G1a", "G1b"));
    EXPECT_NEAR(airport.stands[0].longitude, 4.70, 1e-6);
    EXPECT_NEAR(airport.stands[2].longitude, 4.72, 1e-6);
}

// One name has room for seven stands: the plain one and the suffixes a to f. The radii run from 10
// to 17, and the entry left out is the last in the file although its radius, 17, is the largest.
// The limit is thus applied while reading, before the ordering by radius, and G1 goes to the stand
// of radius 16.
TEST(BglReaderTest, EighthParkingOfOneNameIsSkipped) {
    std::vector<BglParkingSpec> parkings;
    for (int i = 0; i < 8; ++i)
        parkings.push_back(lf_parking(18, 1, 10.0f + static_cast<float>(i)));
    const test::BglTestSink sink = readParkings(parkings);
    const BglAirport& airport = sink.airports.at(0);
    // Seven stands, the largest radius first in name order.
    EXPECT_THAT(lf_names(airport), ElementsAre("G1f", "G1e", "G1d", "G1c", "G1b", "G1a", "G1"));
    EXPECT_THAT(sink.lines, ElementsAre(std::string("===> Warning more then 6 the same ids G1, in ") +
                                        test::g_testBglPath));
}

// The size given for a helipad is halved to get its radius: 30 becomes 15 and 21 becomes 10.5. The
// limits are those of parkings, so 2 and 400, with radii of exactly 1 and 200, are refused. Of two
// pads in one place the first is kept, even if the second is larger.
TEST(BglReaderTest, Helipads) {
    BglFileSpec recipe;
    test::BglAirportSpec first;
    first.identifier = test::bglIdentifier("EHAM");
    first.subrecords.push_back(BglHelipadSpec{52.31, 4.77, 30.0f});
    first.subrecords.push_back(BglHelipadSpec{52.31, 4.77, 40.0f}); // same place
    first.subrecords.push_back(BglHelipadSpec{52.32, 4.77, 21.0f});
    first.subrecords.push_back(BglHelipadSpec{0.0005, 0.02, 21.0f}); // the box by (0,0)
    first.subrecords.push_back(BglHelipadSpec{52.33, 4.77, std::numeric_limits<float>::quiet_NaN()});
    first.subrecords.push_back(BglHelipadSpec{52.34, 4.77, -30.0f});
    first.subrecords.push_back(BglHelipadSpec{52.35, 4.77, 2.0f});   // radius 1 m
    first.subrecords.push_back(BglHelipadSpec{52.36, 4.77, 400.0f}); // radius 200 m
    first.subrecords.push_back(BglParkingListSpec{{lf_parking(10, 1)}, {}});
    test::BglAirportSpec second;
    second.identifier = test::bglIdentifier("EHRD");
    second.subrecords.push_back(BglHelipadSpec{51.95, 4.44, 20.0f});
    recipe.airports = {first, second};
    const test::BglTestSink sink = readBgl(recipe);

    ASSERT_EQ(sink.airports.size(), 2u);
    const BglAirport& eham = sink.airports[0];
    // Skipped pads use up no number: the third record becomes helipad2. The count likewise covers
    // just the two pads that were taken.
    EXPECT_THAT(lf_names(eham), ElementsAre("helipad1", "helipad2", "g1"));
    EXPECT_EQ(eham.helipadCount, 2);
    EXPECT_DOUBLE_EQ(eham.stands[0].radius, 15.0);
    EXPECT_DOUBLE_EQ(eham.stands[1].radius, 10.5);
    EXPECT_EQ(eham.stands[0].heading, 0.0);
    EXPECT_TRUE(eham.stands[0].heli);
    EXPECT_FALSE(eham.stands[0].ramp);
    EXPECT_FALSE(eham.stands[0].cargo);
    EXPECT_FALSE(eham.stands[2].heli);
    const std::string in = std::string(", in ") + test::g_testBglPath;
    // Messages come in record order. The first two kinds do not name the file, while those about
    // the radius end with its path.
    EXPECT_THAT(sink.lines, ElementsAre("double helipad Test Airport (skipped) 52.310000,4.770000",
                                        "lat/lon helipad incorrect (skipped): 0.000500,0.020000",
                                        "skipped helipad with radius NAN meters" + in,
                                        "skipped helipad with radius -15.0 meters" + in,
                                        "skipped helipad with radius 1.0 meters" + in,
                                        "skipped helipad with radius 200.0 meters" + in));
    // The numbering starts again for every airport record.
    EXPECT_THAT(lf_names(sink.airports[1]), ElementsAre("helipad1"));
    EXPECT_EQ(sink.airports[1].helipadCount, 1);
}

// A second parking list is ignored, even with a helipad record between the two, so g2 must not
// appear. The raw subrecord in front checks that the reader steps over one it has no use for and
// still finds the list behind it.
TEST(BglReaderTest, OnlyTheFirstTaxiwayParkingRecordIsRead) {
    BglFileSpec recipe;
    test::BglAirportSpec airport;
    airport.subrecords.push_back(test::BglRawSubrecord{});
    airport.subrecords.push_back(BglParkingListSpec{{lf_parking(10, 1)}, {}});
    airport.subrecords.push_back(BglHelipadSpec{});
    airport.subrecords.push_back(BglParkingListSpec{{lf_parking(10, 2)}, {}});
    recipe.airports.push_back(airport);
    const test::BglTestSink sink = readBgl(recipe);
    EXPECT_THAT(lf_names(sink.airports.at(0)), ElementsAre("g1"));
}

TEST(BglReaderTest, TwoAirportsInOneFileAmongOtherRecords) {
    BglFileSpec recipe;
    recipe.sectionsBefore = {0x65, 0x2C};
    recipe.airports.push_back(test::bglAirport("EHAM", {lf_parking(10, 1), lf_parking(10, 2)}));
    recipe.airports.push_back(test::bglAirport("EHRD", {lf_parking(2, 1)}));
    // 3048000 / 304.8 is exactly 10000, so no rounding is involved.
    recipe.airports[1].altitudeMillimetres = 3048000; // 10,000 ft
    recipe.trailerRecordSizes = {44, 12, 6};
    const test::BglTestSink sink = readBgl(recipe);
    EXPECT_THAT(sink.begun, ElementsAre("EHAM", "EHRD"));
    ASSERT_EQ(sink.airports.size(), 2u);
    EXPECT_THAT(lf_names(sink.airports[0]), ElementsAre("g1", "g2"));
    EXPECT_THAT(lf_names(sink.airports[1]), ElementsAre("p1"));
    EXPECT_EQ(sink.airports[1].altitude, 10000);
    // Each airport carries the offset of its own record, so the offsets rise in the order of the
    // records.
    EXPECT_LT(sink.airports[0].fileOffset, sink.airports[1].fileOffset);
}

// One identifier contains a blank and the other has only three characters. Neither airport is even
// begun, and the reader must go on to the valid third record. The identifiers are replaced after
// the airports are built, so everything else in those records is well formed.
TEST(BglReaderTest, AirportWithInvalidIdentifierIsSkipped) {
    BglFileSpec recipe;
    recipe.airports.push_back(test::bglAirport("EHAM", {lf_parking(10, 1)}));
    recipe.airports.push_back(test::bglAirport("EHRD", {lf_parking(10, 1)}));
    recipe.airports.push_back(test::bglAirport("EHLE", {lf_parking(10, 1)}));
    recipe.airports[0].identifier = test::bglIdentifier("EH M");
    recipe.airports[1].identifier = test::bglIdentifier("EHR");
    const test::BglTestSink sink = readBgl(recipe);
    EXPECT_THAT(sink.begun, ElementsAre("EHLE"));
}

// Each recipe is a copy of the first with the header size put back to 56, so that it has a single
// reason for yielding no airport: the header size, the size code or the absent airport section.
TEST(BglReaderTest, SectionsTheTaskDoesNotRead) {
    BglFileSpec otherHeader;
    otherHeader.headerSize = 60;
    otherHeader.airports.push_back(test::bglAirport("EHAM", {lf_parking(10, 1)}));
    EXPECT_THAT(readBgl(otherHeader).begun, IsEmpty());

    BglFileSpec wideEntries = otherHeader;
    wideEntries.headerSize = 56;
    wideEntries.sizeCode = 0x10001; // 20-byte subsection entries
    EXPECT_THAT(readBgl(wideEntries).begun, IsEmpty());

    BglFileSpec noAirportSection = otherHeader;
    noAirportSection.headerSize = 56;
    noAirportSection.airportSection = false;
    noAirportSection.sectionsBefore = {0x65};
    EXPECT_THAT(readBgl(noAirportSection).begun, IsEmpty());
}

class BglFileTest : public test::FolderTest {};

// Compares the cheap check, which answers whether an airport section is present, with the full
// read. The check may say yes for a file from which the read then takes nothing.
TEST_F(BglFileTest, QuickTest) {
    BglFileSpec withAirports;
    withAirports.sectionsBefore = {0x65};
    withAirports.airports.push_back(test::bglAirport("EHAM", {lf_parking(10, 1)}));
    test::writeBgl("airport.bgl", withAirports);
    EXPECT_TRUE(lf_hasAirportSection("airport.bgl"));

    // The quick test does not look at the header size; the task does.
    BglFileSpec otherHeader = withAirports;
    otherHeader.headerSize = 64;
    test::writeBgl("other_header.bgl", otherHeader);
    EXPECT_TRUE(lf_hasAirportSection("other_header.bgl"));
    test::BglTestSink sink;
    // True means that the file could be read, not that it held airports: the header size of 64
    // makes the reader pass over the content without failing.
    EXPECT_TRUE(gf_readBglFile("other_header.bgl", sink));
    EXPECT_THAT(sink.begun, IsEmpty());

    BglFileSpec objectsOnly;
    objectsOnly.airportSection = false;
    objectsOnly.sectionsBefore = {0x65};
    test::writeBgl("objects.bgl", objectsOnly);
    EXPECT_FALSE(lf_hasAirportSection("objects.bgl"));

    BglFileSpec noSections = objectsOnly;
    noSections.sectionsBefore.clear();
    test::writeBgl("empty.bgl", noSections);
    EXPECT_FALSE(lf_hasAirportSection("empty.bgl"));

    // The airport section is really there, but a directory count that cannot fit in the file must
    // give false instead of a very long loop or a huge allocation.
    BglFileSpec hugeCount = withAirports;
    hugeCount.directoryCountOverride = 0xFFFFFFFFu;
    test::writeBgl("huge.bgl", hugeCount);
    EXPECT_FALSE(lf_hasAirportSection("huge.bgl"));

    // Files too short to hold the header, absent files and folders all answer false; an exception
    // would fail the test.
    test::writeFile("short.bgl", std::string(14, '\x03'));
    EXPECT_FALSE(lf_hasAirportSection("short.bgl"));
    EXPECT_FALSE(lf_hasAirportSection("missing.bgl"));
    EXPECT_FALSE(lf_hasAirportSection(".")); // a folder
}

TEST_F(BglFileTest, ReadsFromDisk) {
    BglFileSpec recipe;
    recipe.airports.push_back(test::bglAirport("EHAM", {lf_parking(10, 1)}));
    test::writeBgl("airport.BGL", recipe);
    test::BglTestSink sink;
    EXPECT_TRUE(gf_readBglFile("airport.BGL", sink));
    EXPECT_THAT(sink.begun, ElementsAre("EHAM"));

    // A fresh sink is needed here, as the first one still holds EHAM and would hide whether the
    // failed read had begun an airport.
    test::BglTestSink none;
    EXPECT_FALSE(gf_readBglFile("missing.bgl", none));
    EXPECT_THAT(none.begun, IsEmpty());
}

} // namespace
