/*
 * Checks the lookups that offer substitute types: a type's own list if it has one, otherwise one
 * random installed model of its category, and separate lists for an airline and type. SetUp writes
 * the global tables directly instead of building them from liveries, and TearDown empties them so
 * that later tests in the same program do not see them.
 */
#include "core/data_base.h"
#include "liveries/similar_models.h"
#include "liveries/similar_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

class SimilarTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_largeTypes = {"A320", "B738"};
        g_heavyTypes = {"B77W"};
        g_buzjetTypes = {"GLF6", "C25A"};
        g_rotorcraftTypes = {"EC35"};
        g_similarTypeLists = {{"A320", {"A319", "A321", "A20N", "A21N"}}, {"B738", {"B737"}}};
        g_airlineSimilarModels = {{"KLM", {{"B739", {"B738", "B737", "B38M"}}}}};
        g_lightModels = {"C172", "P28A", "SR22"};
        g_buzjetModels = {"GLF6"};
        g_rotorcraftModels.clear();
    }
    void TearDown() override {
        gf_clearDataBase();
        g_similarTypeLists.clear();
        g_airlineSimilarModels.clear();
        g_lightModels.clear();
        g_buzjetModels.clear();
    }
};

TEST_F(SimilarTypesTest, ListedTypeGivesItsOwnListShuffledInPlace) {
    const auto& first = gf_similarTypes("A320");
    EXPECT_EQ(&first, &g_similarTypeLists["A320"]);
    // The order is random after the call, so the members are compared as a set.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()),
              (std::set<std::string>{"A319", "A321", "A20N", "A21N"}));
    // Over many calls every member comes first at some point.
    std::set<std::string> firsts;
    // With an even shuffle, the chance that one of the four never comes first in 200 calls is
    // about 4 * 0.75^200, or 4e-25, so chance does not fail this test in practice.
    for (int i = 0; i < 200; ++i)
        firsts.insert(gf_similarTypes("A320").front());
    EXPECT_EQ(firsts.size(), 4u);
    EXPECT_EQ(gf_similarTypes("B738"), (std::vector<std::string>{"B737"}));
}

TEST_F(SimilarTypesTest, UnlistedTypePicksAnInstalledModelOfItsCategory) {
    std::set<std::string> picks;
    for (int i = 0; i < 200; ++i) {
        // DA40 is in none of the category sets, which makes it category 0, so the pick comes from
        // g_lightModels.
        const auto& picked = gf_similarTypes("DA40"); // category 0
        ASSERT_EQ(picked.size(), 1u);
        picks.insert(picked.front());
    }
    EXPECT_EQ(picks, (std::set<std::string>{"C172", "P28A", "SR22"}));
    // C25A is in g_buzjetTypes and GLF6 is the only entry of g_buzjetModels, so this pick is
    // certain.
    EXPECT_EQ(gf_similarTypes("C25A"), (std::vector<std::string>{"GLF6"}));
}

TEST_F(SimilarTypesTest, EmptyListsWhereNothingIsSimilar) {
    EXPECT_TRUE(gf_similarTypes("B738X").size() == 1u); // unknown type: category 0, a light model
    EXPECT_TRUE(gf_similarTypes("B77W").empty());       // heavy, not listed
    EXPECT_TRUE(gf_similarTypes("EC35").empty());       // no rotorcraft installed
    // Cleared only now, because the B738X check above needs a light model to pick.
    g_lightModels.clear();
    EXPECT_TRUE(gf_similarTypes("DA40").empty());
}

TEST_F(SimilarTypesTest, AirlineModels) {
    const auto& models = gf_similarModelsOfAirline({"KLM", "B739"});
    EXPECT_EQ(std::set<std::string>(models.begin(), models.end()),
              (std::set<std::string>{"B738", "B737", "B38M"}));
    EXPECT_EQ(&gf_similarModelsOfAirline("KLM", "B739"), &g_airlineSimilarModels["KLM"]["B739"]);
    // A known airline without the type and an unknown airline both give an empty list; DLH does
    // not borrow KLM's list for B739.
    EXPECT_TRUE(gf_similarModelsOfAirline({"KLM", "A320"}).empty());
    EXPECT_TRUE(gf_similarModelsOfAirline({"DLH", "B739"}).empty());
}

} // namespace
