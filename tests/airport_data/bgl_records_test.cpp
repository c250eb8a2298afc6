/*
 * Calls the small decoding and checking functions directly with raw values, so that a failure
 * points at one rule and not at the walk through a whole file. The functions turn packed integers
 * into identifiers, prefixes, degrees and feet, or decide whether a position or radius is usable.
 * The tables lie close to the limits on both sides, because a shift there would change which
 * stands are kept. The writer's encoders are used in a few places to check that both directions
 * agree.
 */
#include "airport_data/bgl_records.h"
#include "support/bgl_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// The text is compared for invalid values too: the decoder returns what it could read and reports
// the verdict separately.
struct IdentifierCase {
    std::uint32_t value;
    const char* text;
    bool valid;
};

void PrintTo(const IdentifierCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

// Packs four base-38 digits above five low bits that are not part of the text. Digit 0 is a blank,
// 2 to 11 are 0 to 9 and 12 to 37 are A to Z. For ABCD, 12, 13, 14 and 15 give 677783, which is
// 21689056 after the shift.
constexpr std::uint32_t lf_digits(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return ((((a * 38) + b) * 38 + c) * 38 + d) << 5;
}

class IdentifierTest : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(IdentifierTest, Decodes) {
    const BglIdentifier identifier = lf_decodeIdentifierOrRegionCode(GetParam().value);
    EXPECT_EQ(identifier.text, GetParam().text);
    EXPECT_EQ(identifier.valid, GetParam().valid);
}

// Valid means exactly four characters without a blank, so ABC and ABCDE are decoded but refused.
// Leading zero digits yield no characters, which is why 0 and 31, the latter with low bits only,
// give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, IdentifierTest,
    ::testing::Values(IdentifierCase{lf_digits(12, 13, 14, 15), "ABCD", true},
                      // The low five bits carry something else.
                      IdentifierCase{lf_digits(12, 13, 14, 15) | 0x1F, "ABCD", true},
                      IdentifierCase{0x1b9f701, "EGTK", true}, // from a real airport record
                      IdentifierCase{lf_digits(12, 2, 11, 37), "A09Z", true},
                      // Digit 1 has no meaning of its own and decodes as "6".
                      IdentifierCase{lf_digits(12, 1, 12, 12), "A6AA", true},
                      IdentifierCase{lf_digits(12, 0, 14, 15), "A CD", false},
                      IdentifierCase{lf_digits(12, 13, 14, 0), "ABC ", false},
                      IdentifierCase{(((12u * 38) + 13) * 38 + 14) << 5, "ABC", false},
                      IdentifierCase{((((12u * 38 + 13) * 38 + 14) * 38 + 15) * 38 + 16) << 5, "ABCDE",
                                     false},
                      IdentifierCase{0, "", false}, IdentifierCase{31, "", false}));

// Other tests build their files with this encoder, so a disagreement would make their airports
// arrive under wrong codes.
TEST(IdentifierTest, WriterEncodesWhatTheReaderDecodes) {
    for (const char* code : {"EHAM", "K2O9", "LOWI", "Z999"})
        EXPECT_EQ(lf_decodeIdentifierOrRegionCode(test::bglIdentifier(code)).text, code);
}

TEST(ParkingNamePrefixTest, Table) {
    // The index is the name code. Codes 0 and 11 both have no prefix, and the letters start right
    // after, at 12.
    const char* expected[] = {"", "r", "p", "np", "ep", "sep", "sp", "swp", "wp", "nwp", "g", ""};
    for (unsigned code = 0; code < 12; ++code)
        EXPECT_EQ(lf_parkingNamePrefix(code), expected[code]) << code;
    EXPECT_EQ(lf_parkingNamePrefix(12), "A");
    EXPECT_EQ(lf_parkingNamePrefix(37), "Z");
}

// Longitude rises from -180, with 3 × 2^28 steps to the full circle. Latitude runs the other way,
// from 90 at code 0 down to -90 at 2^29.
TEST(BglCoordinatesTest, CodesToDegrees) {
    EXPECT_DOUBLE_EQ(gf_bglLongitude(0), -180.0);
    EXPECT_DOUBLE_EQ(gf_bglLongitude(3u << 27), 0.0); // 3 × 2^28 / 2
    EXPECT_DOUBLE_EQ(gf_bglLatitude(0), 90.0);
    EXPECT_DOUBLE_EQ(gf_bglLatitude(1u << 29), -90.0);
    EXPECT_NEAR(gf_bglLatitude(test::bglLatitudeCode(52.308)), 52.308, 1e-6);
    EXPECT_NEAR(gf_bglLongitude(test::bglLongitudeCode(-4.5)), -4.5, 1e-6);
}

struct PositionCase {
    double latitude, longitude;
    bool incorrect;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.latitude << ',' << c.longitude;
}

class IncorrectPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(IncorrectPositionTest, Box) {
    EXPECT_EQ(gf_isIncorrectPosition(GetParam().latitude, GetParam().longitude), GetParam().incorrect);
}

// The box spans latitudes 0 to 0.0009 and longitudes 0 to 0.05, edges included. The poles and ±180
// are still valid, anything beyond is not, and NaN counts as incorrect.
INSTANTIATE_TEST_SUITE_P(
    Values, IncorrectPositionTest,
    ::testing::Values(PositionCase{0.0005, 0.02, true}, PositionCase{0.0005, -0.02, false},
                      PositionCase{0.0, 0.0, true}, PositionCase{0.0009, 0.05, true},
                      PositionCase{0.00091, 0.02, false}, PositionCase{0.0005, 0.0501, false},
                      PositionCase{-0.0001, 0.02, false}, PositionCase{90.0, 180.0, false},
                      PositionCase{-90.0, -180.0, false}, PositionCase{-90.01, 4.0, true},
                      PositionCase{52.0, 180.01, true}, PositionCase{std::nan(""), 4.0, true}));

struct AltitudeCase {
    std::int32_t millimetres;
    std::int32_t feet;
};

void PrintTo(const AltitudeCase& c, std::ostream* os) {
    *os << c.millimetres << " mm";
}

class AltitudeTest : public ::testing::TestWithParam<AltitudeCase> {};

TEST_P(AltitudeTest, Feet) {
    EXPECT_EQ(gf_bglAltitudeFeet(GetParam().millimetres), GetParam().feet);
}

// Rounding comes before the range check: 4572100 mm is 15000.3 ft and passes as 15000, while
// 4572200 mm rounds to 15001 and becomes 0. A result of 0 can therefore mean sea level or an
// implausible value.
INSTANTIATE_TEST_SUITE_P(
    Values, AltitudeTest,
    ::testing::Values(AltitudeCase{-3000, -10}, AltitudeCase{73833, 242}, AltitudeCase{0, 0},
                      // 1 ft is 304.8 mm: the plausible range's ends.
                      AltitudeCase{4572000, 15000}, AltitudeCase{4572100, 15000}, AltitudeCase{4572200, 0},
                      AltitudeCase{-457300, -1500}, AltitudeCase{-457400, 0},
                      // High airports are real (Daocheng Yading, 14,472 ft).
                      AltitudeCase{4411000, 14472}, AltitudeCase{std::numeric_limits<std::int32_t>::min(), 0},
                      AltitudeCase{std::numeric_limits<std::int32_t>::max(), 0}));

// Both limits are themselves refused, matching what the reader does with parkings and helipads.
TEST(StandRadiusTest, Bounds) {
    for (double usable : {1.1, 20.0, 199.9})
        EXPECT_TRUE(gf_isUsableStandRadius(usable)) << usable;
    for (double refused : {1.0, 200.0, 0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(gf_isUsableStandRadius(refused)) << refused;
}

} // namespace
