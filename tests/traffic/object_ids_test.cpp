/*
 * Checks how a callsign is turned into an object id for the status window, and how the list of
 * callsigns and ids is written to a file. Both walk the live aircraft and pass over those not yet
 * in the simulator, so the fixture creates aircraft in that state and the tests change a few of
 * them.
 */
#include "airport_data/stands.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/status_values.h"
#include "traffic/lifecycle/object_ids.h"
#include "traffic/support/traffic_test_support.h"
#include "traffic/traffic.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using test::sampleAt;

class ObjectIdsTest : public test::TrafficTest {
protected:
    LiveAircraft& inSim(std::uint32_t hexId, const std::string& callsign, std::uint32_t objectId) {
        LiveAircraft& aircraft = addLive(hexId, callsign, "B738", {sampleAt(47.5, 8.5, 100, 3000, 250)});
        aircraft.airline = "KLM";
        aircraft.state = AI_IN_SIM;
        aircraft.objectId = objectId;
        return aircraft;
    }
};

TEST_F(ObjectIdsTest, LookUpShowsTheFirstAircraftInTheSimulator) {
    LiveAircraft& waiting = inSim(0x484001, "KLM1", 0);
    waiting.state = AI_CREATION_QUEUED;
    // The callsign matches, but the aircraft is still queued for creation and has no object id, so
    // the search reports it as unknown.
    CALLSIGN_2_OBJECTID.store("KLM1");
    gf_lookUpObjectId();
    EXPECT_EQ(g_selectedObjectId, 0u);
    EXPECT_EQ(gf_statusText(&StatusWindowState::selectedObjectText), "");
    EXPECT_NE(test::logText().find("callsign \"KLM1\" is unknown"), std::string::npos);

    inSim(0x484002, "KLM1", 41);
    inSim(0x484003, "KLM1", 42);
    gf_lookUpObjectId();
    // Of two aircraft with the same callsign the one added first wins.
    EXPECT_EQ(g_selectedObjectId, 41u);
    EXPECT_EQ(gf_statusText(&StatusWindowState::selectedObjectText), "= 41");
}

TEST_F(ObjectIdsTest, ListHasOneSortedLinePerAircraftInTheSimulator) {
    lf_appendStand("A12", {}, StandPosition{47.5, 8.5, 0.0}, 30.0, false, false, false);
    {
        // The lock ends with the braces, before the list is written. Numbering gives the lone
        // stand the number 1 used below.
        std::lock_guard lock(g_standsMutex);
        gf_numberStands(g_stands);
    }
    LiveAircraft& parked = inSim(0x484001, "KLM1", 51);
    parked.onGround = true;
    parked.phase = PHASE_PARKED;
    parked.standId = 1;
    inSim(0x484002, "KLM2", 52).phase = PHASE_AIRBORNE;
    LiveAircraft& lost = inSim(0x484003, "KLM3", 53);
    // Parked without a stand number, which the list shows as sid==0?.
    lost.onGround = true;
    lost.phase = PHASE_PARKED;
    inSim(0x484004, "KLM4", 54).state = AI_CREATION_QUEUED;
    gf_writeCallsign2ObjectId();
    EXPECT_EQ(test::readFile(g_callsignListFile), "Air KLM2      KLM B738: 52 \r\n"
                                                  "Gnd KLM1      KLM B738: 51 Parked at A12\r\n"
                                                  "Gnd KLM3      KLM B738: 53 Parked at sid==0?\r\n");
}

TEST_F(ObjectIdsTest, WithoutAircraftTheListIsEmpty) {
    gf_writeCallsign2ObjectId();
    // The file is written even when there is nothing to list, so it cannot show aircraft from an
    // earlier list.
    ASSERT_TRUE(std::filesystem::exists(g_callsignListFile));
    EXPECT_EQ(test::readFile(g_callsignListFile), "");
}

} // namespace
