/*
 * Checks how a list of stands is scored into one quality word with a real and a soft half, and how
 * that word is packed and shown as text. Small builders make options and stands, a table runs them
 * through lf_QualityFactor, and both halves are compared. The expected values fit 10000 for a
 * stand with options, 100 per weekday, 20 per option and 2 per half-hour, averaged over all stands
 * by weight and scaled by 0.00625.
 */
#include "airport_data/quality_factor.h"

#include "support/airport_test.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using QualityFactorTest = test::AirportDataTest;

// Sets the first halfHours bits of the day. A number of 0 marks a removed option.
StandOption lf_option(std::uint32_t day, std::size_t halfHours, bool soft, std::uint32_t number = 1) {
    StandOption option;
    option.day = day;
    option.soft = soft ? 1 : 0;
    option.number = number;
    for (std::size_t i = 0; i < halfHours; ++i)
        option.hours.set(i);
    return option;
}

// The radius is given in nautical miles and stored in metres: 0.02 becomes 37.04.
std::vector<Stand> lf_stands(std::size_t count, double radiusNm = 0.02) {
    std::vector<Stand> stands;
    for (std::size_t i = 0; i < count; ++i)
        stands.emplace_back(fmt::format("S{}", i), StandOptions{}, StandPosition{}, radiusNm * 1852.0, false,
                            false, false);
    return stands;
}

struct QualityCase {
    const char* name;
    std::function<std::vector<Stand>()> make;
    std::int32_t real, soft;
};

TEST_F(QualityFactorTest, Table) {
    const QualityCase cases[] = {
        {"empty list", [] { return std::vector<Stand>{}; }, -1, -1},
        {"no options", [] { return lf_stands(4); }, -1, -1},
        {"only removed options",
         [] {
             // Removed options score 0, unlike stands with no options at all, which give -1.
             auto s = lf_stands(2);
             s[0].options.push_back(lf_option(1, 2, false, 0));
             return s;
         },
         0, 0},
        {"half the stands with one Monday option of two half-hours",
         [] {
             // (5 x 10124) / 10 x 0.00625 = 31.6
             auto s = lf_stands(10);
             // Each of the five scores 10000 + 100 + 20 + 2 x 2 = 10124; the other five add
             // nothing but still count in the divisor.
             for (int i = 0; i < 5; ++i)
                 s[i].options.push_back(lf_option(1, 2, false));
             return s;
         },
         32, 0},
        {"250 options count as 200",
         [] {
             auto s = lf_stands(1);
             for (int i = 0; i < 250; ++i)
                 s[0].options.push_back(lf_option(1, 0, false));
             return s;
         },
         std::int32_t(std::round((10000 + 4000 + 100) * 0.00625)), 0},
        {"full week, 600 half-hours, 200 options on one stand",
         [] {
             // 10000 + 7 x 100 + 200 x 20 + 600 x 2 = 15900, and x 0.00625 = 99.4.
             auto s = lf_stands(1);
             for (int i = 0; i < 200; ++i)
                 s[0].options.push_back(lf_option(1 + i % 7, 3, true));
             return s;
         },
         0, 99},
        {"weekday outside 1..7 adds no day",
         [] {
             auto s = lf_stands(1);
             s[0].options.push_back(lf_option(9, 0, false));
             return s;
         },
         63, 0}, // 10020 x 0.00625 = 62.6
        {"a stand above 7 nm weighs 1.5, above 10 nm 1.0",
         [] {
             // The stand without options still adds its 1.5 to the divisor of 2.5, giving 25.3.
             auto s = lf_stands(1, 8.0);
             auto far = lf_stands(1, 11.0);
             s.push_back(std::move(far[0]));
             s[1].options.push_back(lf_option(1, 0, false)); // score 10120 at weight 1.0
             return s;
         },
         std::int32_t(std::round(10120.0 / 2.5 * 0.00625)), 0},
    };
    for (const QualityCase& c : cases) {
        const QualityWord word = lf_QualityFactor(c.make());
        EXPECT_EQ(gf_realQuality(word), c.real) << c.name;
        EXPECT_EQ(gf_softQuality(word), c.soft) << c.name;
    }
}

TEST_F(QualityFactorTest, WordAndText) {
    EXPECT_EQ(gf_qualityWord(-1, -1), g_noQuality);
    const QualityWord word = gf_qualityWord(32, 7);
    EXPECT_EQ(gf_realQuality(word), 32);
    EXPECT_EQ(gf_softQuality(word), 7);
    // A -1 in one half must not spill into the other.
    EXPECT_EQ(gf_realQuality(gf_qualityWord(-1, 12)), -1);
    EXPECT_EQ(gf_softQuality(gf_qualityWord(-1, 12)), 12);

    EXPECT_EQ(lf_qualityFactorText(-1, -1), "  ");
    // The soft part is padded to two places, and left out in the last two cases.
    EXPECT_EQ(lf_qualityFactorText(32, 0), "32/ 0");
    EXPECT_EQ(lf_qualityFactorText(-1, 12), "-1/12");
    EXPECT_EQ(lf_qualityFactorText(45, 3), "45");
    EXPECT_EQ(lf_qualityFactorText(100, 3), "100");
}

} // namespace
