/*
 * Checks which installed types may stand in for a type, over all airlines together and for each
 * airline. Each test sets g_similarTypeGroups, fills and indexes g_liveries through index(), and
 * then calls lf_buildSimilarModels, which works from both.
 */
#include "core/data_base.h"
#include "core/log.h"
#include "liveries/livery_index.h"
#include "liveries/similar_models.h"
#include "liveries/support/livery_test_support.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

namespace {

class SimilarModelsTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::resetLiveryState();
        gf_openLog();
        for (const char* type : {"A", "B", "C", "D", "E"})
            g_aircraftTypes.insert(type);
    }
    void index(std::initializer_list<std::pair<const char*, const char*>> liveries) {
        for (const auto& [airline, type] : liveries)
            g_liveries.push_back(LiveryData(1, airline, type, false, std::string(airline) + type, "", false));
        lf_sortAndDeduplicate(g_liveries);
        lf_buildAirlineLiveries();
        lf_buildModelTitles();
    }
};

using Lists = std::unordered_map<std::string, std::vector<std::string>>;

TEST_F(SimilarModelsTest, TypesWithInstalledSimilarTypes) {
    g_similarTypeGroups = {{"A", "B", "C"}};
    index({{"XXX", "B"}, {"YYY", "C"}});
    lf_buildSimilarModels();
    // A type's list holds the other installed members of its group, not the type itself: A is not
    // installed yet gets B and C, while B gets only C.
    EXPECT_EQ(g_similarTypeLists, (Lists{{"A", {"B", "C"}}, {"B", {"C"}}, {"C", {"B"}}}));
    EXPECT_NE(test::logText().find("3 similar model definitions"), std::string::npos);
    // XXX has B only: A and C can take its B.
    EXPECT_EQ(g_airlineSimilarModels.at("XXX"), (Lists{{"A", {"B"}}, {"C", {"B"}}}));
    EXPECT_EQ(g_airlineSimilarModels.at("YYY"), (Lists{{"A", {"C"}}, {"B", {"C"}}}));
}

TEST_F(SimilarModelsTest, AGroupWithOneInstalledMember) {
    g_similarTypeGroups = {{"A", "B"}};
    index({{"XXX", "A"}});
    lf_buildSimilarModels();
    // A has no other installed member in its group, so it gets no entry at all rather than an
    // empty list.
    EXPECT_EQ(g_similarTypeLists, (Lists{{"B", {"A"}}}));
}

TEST_F(SimilarModelsTest, ATypeInTwoGroupsKeepsTheFirstSortedList) {
    g_similarTypeGroups = {{"C", "E"}, {"C", "D"}};
    index({{"XXX", "D"}, {"XXX", "E"}});
    lf_buildSimilarModels();
    // C could get E from the first group or D from the second. The lists are not merged, and D
    // wins because it sorts first, although its group was given last.
    EXPECT_EQ(g_similarTypeLists.at("C"), std::vector<std::string>{"D"});
}

} // namespace
