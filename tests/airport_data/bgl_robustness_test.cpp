// Truncated and corrupt BGL files: a range error for the file, never a crash,
// a read outside the buffer or a runaway loop. Run under the sanitizers.
#include "airport_data/bgl_reader.h"
#include "support/bgl_test_sink.h"
#include "support/bgl_writer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

using test::BglFileSpec;
using test::BglParkingSpec;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Two airports with helipads, parking entries with airline codes, other
// subrecords, other sections and records after the airport section.
BglFileSpec lf_fixture() {
    BglFileSpec recipe;
    // A section in front of the airport section makes the reader find it through the directory
    // instead of taking the first entry.
    recipe.sectionsBefore = {0x65};
    BglParkingSpec gate;
    gate.airlineCodes = {0x4B4C4D, 0x414641};
    BglParkingSpec ramp;
    ramp.nameCode = 2;
    ramp.number = 5;
    ramp.type = 5;
    ramp.longitude = 4.761;
    test::BglAirportSpec first = test::bglAirport("EHAM", {gate, ramp, gate});
    // Both inserts go to the front, so the raw subrecord ends up first, then the helipad, with the
    // parking list last. The cases below fetch front() as a raw subrecord and back() as a parking
    // list through std::get, which throws std::bad_variant_access if this order changes.
    first.subrecords.insert(first.subrecords.begin(), test::BglHelipadSpec{});
    first.subrecords.insert(first.subrecords.begin(),
                            test::BglRawSubrecord{0x0019, std::vector<std::uint8_t>(6, 1), {}});
    test::BglAirportSpec second = test::bglAirport("EHRD", {ramp});
    second.subrecords.push_back(test::BglHelipadSpec{});
    recipe.airports = {first, second};
    recipe.trailerRecordSizes = {44, 12};
    return recipe;
}

// Reads the bytes from a buffer of exactly their size, so the sanitizer sees
// any read past them. Returns the error text, empty when none was raised.
std::string lf_readExactly(std::vector<std::uint8_t> bytes, test::BglTestSink& sink) {
    // Spare capacity would hide a read just past the end, because the sanitizer watches the
    // allocation and not the size of the vector.
    bytes.shrink_to_fit();
    try {
        // Only BglRangeError is turned into text. Another exception type passes through and fails
        // the calling test, which is how a wrong kind of error shows up.
        gf_readBglAirports(bytes, test::g_testBglPath, sink);
    } catch (const BglRangeError& error) {
        return error.what();
    }
    return {};
}

// The complete file is read first, both to prove the fixture is good and to learn where the second
// airport starts. Then each shorter length is tried, from an empty file to one byte short.
TEST(BglRobustnessTest, EveryTruncationIsReadWithoutACrash) {
    const std::vector<std::uint8_t> whole = test::buildBgl(lf_fixture());
    test::BglTestSink complete;
    ASSERT_EQ(lf_readExactly(whole, complete), "");
    ASSERT_EQ(complete.airports.size(), 2u);
    const std::uint64_t secondAirport = complete.airports[1].fileOffset;

    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(whole.begin(),
                                            whole.begin() + static_cast<std::ptrdiff_t>(length));
        test::BglTestSink sink;
        const std::string error = lf_readExactly(cut, sink);
        // An error is not demanded here, since some cuts end the walk cleanly. When there is one,
        // it has to name the file and an offset.
        if (!error.empty()) {
            EXPECT_THAT(error, HasSubstr(test::g_testBglPath));
            EXPECT_THAT(error, HasSubstr("offset"));
        }
        // What was read before the cut stays read; nothing is read twice.
        EXPECT_LE(sink.airports.size(), sink.begun.size());
        // The fixture holds two airports, so a third begin would mean that one was started twice.
        EXPECT_LE(sink.begun.size(), 2u);
        // A cut this far into the second record lies behind the whole first airport, which must
        // then have been delivered.
        if (length > secondAirport + 44) {
            EXPECT_GE(sink.airports.size(), 1u);
        }
        // The same cut bytes also go through the section check that reads from a stream. Its
        // answer is ignored; it only has to return without a sanitizer report.
        const std::string text(cut.begin(), cut.end());
        std::istringstream stream(text);
        (void)lf_hasAirportSection(stream, length);
    }
}

TEST(BglRobustnessTest, TruncatedAirportRecordIsARangeErrorAfterTheFirstAirport) {
    const std::vector<std::uint8_t> whole = test::buildBgl(lf_fixture());
    test::BglTestSink complete;
    lf_readExactly(whole, complete);
    // With 80 bytes of the second record left, its 68-byte header is whole and 12 bytes of content
    // follow, so the error has to come from the record size running past the end.
    const std::uint64_t cutAt = complete.airports[1].fileOffset + 80;
    test::BglTestSink sink;
    const std::string error = lf_readExactly(
        std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cutAt)), sink);
    EXPECT_THAT(error, HasSubstr("airport record of"));
    EXPECT_THAT(error, HasSubstr(fmt::format("at offset {}", complete.airports[1].fileOffset)));
    ASSERT_EQ(sink.airports.size(), 1u);
    EXPECT_EQ(sink.airports[0].icao, "EHAM");
}

// One way to damage the fixture and what the reader should make of it. The lambdas capture
// nothing, so they convert to the plain function pointer.
struct CorruptCase {
    const char* name;
    void (*corrupt)(BglFileSpec&);
    const char* error; // expected in the error text; nullptr: no error
    std::size_t airportsRead;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CorruptCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class BglCorruptTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(BglCorruptTest, RangeErrorOrCleanEnd) {
    BglFileSpec recipe = lf_fixture();
    GetParam().corrupt(recipe);
    test::BglTestSink sink;
    const std::string error = lf_readExactly(test::buildBgl(recipe), sink);
    if (GetParam().error) {
        EXPECT_THAT(error, HasSubstr(GetParam().error));
    } else {
        EXPECT_EQ(error, "");
    }
    // Checked after an error as well as after a clean end: airports delivered before the damage
    // stay delivered.
    EXPECT_EQ(sink.airports.size(), GetParam().airportsRead);
}

// The count of airports read depends on which one is damaged: a bad size in airports[1] leaves the
// first one read, a bad size in airports[0] leaves none. The names become test name suffixes, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BglCorruptTest,
    ::testing::Values(
        CorruptCase{"HugeDirectoryCount", [](BglFileSpec& s) { s.directoryCountOverride = 0xFFFFFFFFu; },
                    "section directory of 4294967295 entries", 0},
        CorruptCase{"AirportRunsPastTheFile", [](BglFileSpec& s) { s.airports[1].sizeOverride = 0x7FFFFFFF; },
                    "airport record of 2147483647 bytes", 1},
        CorruptCase{"AirportSizeZeroEndsTheWalk", [](BglFileSpec& s) { s.airports[0].sizeOverride = 0; },
                    nullptr, 0},
        CorruptCase{"NegativeAirportSizeEndsTheWalk",
                    [](BglFileSpec& s) { s.airports[1].sizeOverride = -68; }, nullptr, 1},
        CorruptCase{"AirportShorterThanItsHeader", [](BglFileSpec& s) { s.airports[0].sizeOverride = 48; },
                    "shorter than its 68-byte header", 0},
        CorruptCase{"ParkingCountBeyondItsRecord",
                    [](BglFileSpec& s) {
                        std::get<test::BglParkingListSpec>(s.airports[0].subrecords.back()).countOverride =
                            60000;
                    },
                    "outside the taxiway parking record", 0},
        CorruptCase{"SubrecordSmallerThanAHeaderEndsTheWalk",
                    [](BglFileSpec& s) {
                        // A bad subrecord ends the walk inside its own airport only, so both
                        // airports are still expected.
                        auto& raw = std::get<test::BglRawSubrecord>(s.airports[0].subrecords.front());
                        raw.sizeOverride = 3;
                    },
                    nullptr, 2},
        CorruptCase{"SubrecordPastItsAirportEndsTheWalk",
                    [](BglFileSpec& s) {
                        auto& raw = std::get<test::BglRawSubrecord>(s.airports[0].subrecords.front());
                        raw.sizeOverride = 0x10000000;
                    },
                    nullptr, 2},
        CorruptCase{"TrailerRecordLeavesTheFile",
                    [](BglFileSpec& s) {
                        // Only the second trailer record changes, from 12 to 2 bytes. It comes
                        // after the airports, so both are read and no error is raised.
                        s.trailerRecordSizes = {44, 2};
                    },
                    nullptr, 2},
        CorruptCase{"SecondAirportSectionReadsNoAirportTwice",
                    [](BglFileSpec& s) {
                        s.sectionsBefore = {3, 0x65};
                    },
                    nullptr, 2}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

TEST(BglRobustnessTest, ManyAirportSectionsCannotWalkTheFileOverAndOver) {
    // Each of n directory entries starts a walk one record further into a
    // chain of n minimal records: n²/2 steps without a bound.
    constexpr std::uint32_t n = 20000;
    std::vector<std::uint8_t> bytes;
    // Writes the low byte first: 0x19920201 becomes 01 02 92 19.
    auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put32(0x19920201);
    put32(56);
    // Each resize pads with zeros up to a fixed place: the entry count belongs at offset 20, and
    // the directory starts at 56, the size written at offset 4.
    bytes.resize(20);
    put32(n);
    bytes.resize(56);
    // Both tables point forward, so their places are worked out before anything is written: with n
    // = 20000 the subsections start at 400056 and the records at 720056.
    const std::uint32_t subsections = 56 + 20 * n;
    const std::uint32_t records = subsections + 16 * n;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t value : {3u, 1u, 1u, subsections + 16 * i, 16u})
            put32(value);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t value : {0u, 1u, records + 6 * i, 6u})
            put32(value);
    }
    // The size of 6 covers the two id bytes and the size field itself, so each record leads
    // straight to the next one and a walk from record i passes n - i records.
    for (std::uint32_t i = 0; i < n; ++i) {
        bytes.push_back(0x32);
        bytes.push_back(0);
        put32(6);
    }
    test::BglTestSink sink;
    EXPECT_THAT(lf_readExactly(bytes, sink), HasSubstr("walk more records than the file can hold"));
    EXPECT_THAT(sink.begun, IsEmpty());
}

TEST(BglRobustnessTest, FilesTooShortForAHeader) {
    // The header size field fills bytes 4 to 7, so 5 bytes are still too few and 8 is the first
    // length that holds it whole.
    for (std::size_t length : {0u, 1u, 4u, 5u, 8u, 56u}) {
        test::BglTestSink sink;
        const std::string error = lf_readExactly(std::vector<std::uint8_t>(length, 0), sink);
        // Too short for the header size field is a range error; a short
        // file with another header size is simply not read.
        EXPECT_EQ(error.empty(), length >= 8) << length;
    }
}

} // namespace
