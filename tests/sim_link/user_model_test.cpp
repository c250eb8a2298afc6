// The user aircraft's type and half wingspan from its ATC MODEL and title.
#include "support/link_test.h"

#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/message_line.h"
#include "core/numeric.h"
#include "core/status_values.h"
#include "support/message_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace linktest;

namespace {

// The link keeps half spans in nautical miles. The tables and cases here are written in metres and
// multiplied by this.
constexpr double kMetre = g_nmPerMetre;

// One pair of texts from the simulator and all that must follow from it: the log line, the half
// span, the known flag and the message.
struct ModelCase {
    const char* model;
    const char* title;
    const char* line; // the model line of the log; empty: none
    double halfSpanM; // the half span that results, metres
    bool known;
    bool unknownMessage; // "wing span unknown" shown
};

class UserModelTest : public LinkTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    // A small database in place of the real one. The first category value is the light one, which
    // the cases with 5.5 m rely on. The largest half span, 39.9 m, is also the one taken when the
    // wing span is unknown.
    void SetUp() override {
        LinkTest::SetUp();
        g_wingspans = {{"B738", 17.9 * kMetre}, {"B739", 17.9 * kMetre},  {"A320", 17.8 * kMetre},
                       {"CRJ7", 11.6 * kMetre}, {"E190", 14.35 * kMetre}, {"A388", 39.9 * kMetre}};
        g_maxHalfSpan = 39.9 * kMetre;
        g_largeTypes = {"B738", "B739", "A320", "CRJ7", "E190"};
        g_heavyTypes = {"A388"};
        g_categoryWingspans = {5.5 * kMetre,  8.0 * kMetre, 16.0 * kMetre,
                               30.0 * kMetre, 6.0 * kMetre, 7.0 * kMetre};
    }
    // These tables are global, so they are emptied before the next test.
    void TearDown() override {
        gf_clearDataBase();
        LinkTest::TearDown();
    }
};

TEST_P(UserModelTest, ModelTextGivesTypeAndHalfSpan) {
    const ModelCase& c = GetParam();
    // Set before the call, because the model handler also looks at the title to find or refine the
    // type.
    g_userTitle = c.title;
    lf_onUserModel(c.model);
    const std::string log = test::logText();
    EXPECT_NE(log.find(fmt::format("          model raw: {} \r\n", c.model)), std::string::npos) << log;
    // An empty expected line means that no model line may be logged at all, so the search is
    // turned round.
    if (*c.line != '\0')
        EXPECT_NE(log.find(std::string("          ") + c.line + "\r\n"), std::string::npos) << log;
    else
        EXPECT_EQ(log.find("SimConnect: User aircraft model"), std::string::npos) << log;
    EXPECT_NEAR(g_userHalfSpan.load(), c.halfSpanM * kMetre, 1e-12);
    EXPECT_EQ(g_statusWindow.userModelKnown.load(), c.known ? 1 : 0);
    // Compares two truth values: the message must be shown in the cases that expect it and must be
    // absent in all others.
    EXPECT_EQ(test::informationText() ==
                  "User aircraft wing span unknown, max is taken instead, please report in my Forum!",
              c.unknownMessage);
}

// A bare 737 is refined by the title: "737-900" makes it B739, while "737 Max" leaves it as it is,
// which no table lists, so it gets the light 5.5 m. The two texts that are no airliner take the
// E190's 14.35 m without a model line. With the same long model text, one A320 title yields the
// type and the other falls back to the maximum of 39.9 m.
INSTANTIATE_TEST_SUITE_P(
    Models, UserModelTest,
    ::testing::Values(
        ModelCase{"ATCCOM.AC_MODEL_B738.0.text", "",
                  "SimConnect: User aircraft model: B738, half wing span: 17.9 meter, category: Large", 17.9,
                  true, false},
        ModelCase{"$$:A320", "",
                  "SimConnect: User aircraft model: A320, half wing span: 17.8 meter, category: Large", 17.8,
                  true, false},
        // Four characters in all: kept whole and looked up as they are.
        ModelCase{"$$:X", "",
                  "SimConnect: User aircraft model: $$:X, half wing span: 5.5 meter, category: Light", 5.5,
                  true, false},
        ModelCase{"737", "PMDG DG 737-900 KLM",
                  "SimConnect: User aircraft model: B739, half wing span: 17.9 meter, category: Large", 17.9,
                  true, false},
        ModelCase{"737", "Boeing 737 Max",
                  "SimConnect: User aircraft model: 737, half wing span: 5.5 meter, category: Light", 5.5,
                  true, false},
        ModelCase{"camerapod", "", "", 14.35, true, false},
        ModelCase{"Maritime Crew Vessel", "", "", 14.35, true, false},
        ModelCase{
            "Airbus A320 Neo", "Aerosoft A320 Lufthansa",
            "SimConnect: User aircraft model deduced from title: A320, half wing span: 17.8 meter, category: "
            "Large",
            17.8, true, false},
        ModelCase{"Airbus A320 Neo", "Asobo A320 Neo",
                  "SimConnect: User aircraft model: Airbus A320 Neo, category: Light", 39.9, false, true},
        ModelCase{"A388", "", "SimConnect: User aircraft model: A388, category: Heavy", 39.9, false, true}));

// With no model text there is nothing to look up or log as raw, so the CRJ7's 11.6 m comes from
// the table, and the title shown is replaced although one was known.
TEST_F(UserModelTest, EmptyModelTakesTheCrj7) {
    g_userTitle = "Some Encrypted Jet";
    lf_onUserModel("");
    EXPECT_EQ(gf_statusText(&StatusWindowState::userAircraftTitle), "Unknown (encrypted?) aircraft");
    EXPECT_EQ(test::informationText(),
              "171: No model info from your user aircraft received in SimConnect, CRJ7 is taken instead");
    EXPECT_NEAR(g_userHalfSpan.load(), 11.6 * kMetre, 1e-12);
    EXPECT_EQ(test::logText().find("model raw"), std::string::npos);
}

// One text has nothing before the marker and the other only three characters, one fewer than a
// type such as B738. Both must throw; FAIL ends the test at the first that does not.
TEST_F(UserModelTest, MarkerWithoutAModelBeforeItIsUserError73) {
    for (const char* model : {".0.text", "B38.0.text"}) {
        try {
            lf_onUserModel(model);
            FAIL() << model;
        } catch (const orv::UserErrorException& e) {
            EXPECT_STREQ(e.what(), "73: It looks like you have not selected an aircraft as user vehicle");
        }
    }
}

} // namespace
