// The restart's reset of the link: everything back to its start values, so
// the next traffic run connects and identifies afresh.
#include "core/status_values.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"

void gf_resetSimLink() {
    {
        std::lock_guard lock(g_simConnectMutex);
        // A thread that ended on a user error left its connection open.
        if (g_simConnect != nullptr)
            SimConnect_Close(g_simConnect);
        g_simConnect = nullptr;
        g_simRequestErrors = 0;
        for (auto& buffer : g_positionBuffers)
            buffer.clear();
        g_fillPositions = &g_positionBuffers[0];
        g_sendPositions = &g_positionBuffers[1];
        g_createQueue.clear();
        g_removeQueue.clear();
        g_clientEvents.clear();
    }
    g_waitingForSim.store(1);
    g_flightRunning.store(0);
    g_simQuitReceived = false;
    lf_resetFrameSampling();

    g_userStateCache.store(UserState{});
    g_userPreviousFix = LatLon{};
    g_userObjectId.store(g_startUserObjectId);
    g_userPositionValid.store(0);
    g_userOnGround.store(0);
    g_newSimData.store(0);
    g_userTitle.clear();
    g_userStandName.clear();
    g_pendingCreations.clear();
    g_newObjectIds.clear();

    StatusWindowState& w = g_statusWindow;
    gf_setStatusValue(w.simConnected, 0, StatusBand::status);
    gf_setStatusValue(w.flightRunning, 0, StatusBand::status);
    gf_setStatusValue(w.userModelKnown, 1, StatusBand::status);
    for (auto field : {&StatusWindowState::simulatorText, &StatusWindowState::userAircraftTitle,
                       &StatusWindowState::userStand})
        gf_setStatusText(field, std::string(), StatusBand::status);
}
