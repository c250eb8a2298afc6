/*
 * Checks the settings table as a whole and the rules by which typed values are limited and
 * converted. The table tests walk gf_allSettings and use dynamic_cast to pick the checks that fit
 * each setting's class. The others feed values in and compare what is stored or derived from it.
 */
#include "core/settings.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The folders put every setting back to its default before and after.
class SettingsTable : public test::FolderTest {};

TEST_F(SettingsTable, HoldsSixtyTwoUniqueKeysWithDefaultsInRange) {
    const auto& all = gf_allSettings();
    // The size is fixed on purpose here: adding or dropping a setting means changing this number
    // too.
    ASSERT_EQ(all.size(), 62u);
    std::set<std::string> names;
    for (const Parameter* p : all) {
        EXPECT_TRUE(names.insert(p->name).second) << p->name;
        if (auto* i = dynamic_cast<const IntParameter*>(p)) {
            EXPECT_LE(i->minimum, i->maximum) << p->name;
            // A default that clamping leaves unchanged lies within its own limits.
            EXPECT_EQ(i->clamp(i->defaultValue), i->defaultValue) << p->name;
            EXPECT_EQ(i->get(), i->defaultValue) << p->name;
        }
        if (auto* f = dynamic_cast<const FloatParameter*>(p)) {
            EXPECT_LE(f->minimum, f->maximum) << p->name;
            EXPECT_EQ(f->clamp(f->defaultValue), f->defaultValue) << p->name;
        }
    }
}

TEST_F(SettingsTable, ShownSettingsHaveDistinctControlIds) {
    // These four ids are put in before the table's own, so a setting that reuses one of them fails
    // at its insert.
    std::set<int> ids = {g_unblockButton.controlId, g_reReadButton.controlId, g_flushStaticButton.controlId,
                         g_maxFitControlId};
    for (const Parameter* p : gf_allSettings()) {
        if (auto* c = dynamic_cast<const WindowControl*>(p)) {
            EXPECT_TRUE(ids.insert(c->controlId).second) << p->name;
        }
    }
    // 42 controls from the table plus the four above. A clash among those four shows up only here,
    // as a smaller set.
    EXPECT_EQ(ids.size(), 42u + 4u);
}

struct RangeCase {
    int typed, stored;
    double nm;
    int metres;
};

class LateralRangeTest : public ::testing::TestWithParam<RangeCase> {};

// The metres in the cases equal nm * 1852 + 10000, taken after clamping: typed 1 is stored as 2
// and gives 2 * 1852 + 10000 = 13704.
TEST_P(LateralRangeTest, ClampsAndDerivesWorkingRanges) {
    const auto& c = GetParam();
    gf_setLateralRange(c.typed);
    EXPECT_EQ(LATERAL_RANGE.get(), c.stored);
    EXPECT_DOUBLE_EQ(g_rangeNm.load(), c.nm);
    EXPECT_EQ(g_rangeMetres.load(), c.metres);
}

INSTANTIATE_TEST_SUITE_P(Ranges, LateralRangeTest,
                         ::testing::Values(RangeCase{40, 40, 40.0, 84080}, RangeCase{10, 10, 10.0, 28520},
                                           RangeCase{100, 100, 100.0, 195200},
                                           RangeCase{150, 100, 100.0, 195200}, RangeCase{1, 2, 2.0, 13704}));

TEST_F(SettingsTable, MaxFitHoursFollowHalfHours) {
    const struct {
        float hours;
        int maxFit;
        float shown;
    } cases[] = {{24.0f, 47, 24.0f}, {0.5f, 0, 0.5f}, {1.2f, 1, 1.0f}, {30.0f, 47, 24.0f},
                 {3.3f, 6, 3.5f},    {0.2f, 0, 0.5f}, {1.25f, 2, 1.5f}};
    for (const auto& c : cases) {
        MAX_FIT.store(gf_maxFitForHours(c.hours));
        gf_deriveMaxFitHours();
        EXPECT_EQ(MAX_FIT.get(), c.maxFit) << c.hours;
        EXPECT_FLOAT_EQ(MAX_FIT_FL.get(), c.shown) << c.hours;
    }
}

TEST_F(SettingsTable, IntSettingClampsToItsLimits) {
    EXPECT_EQ(MAX_LIVE.get(), -1);
    EXPECT_EQ(MAX_LIVE.setClamped(301), 300);
    EXPECT_EQ(MAX_LIVE.setClamped(-5), -1);
}

} // namespace
