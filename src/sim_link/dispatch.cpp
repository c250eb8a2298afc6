// The dispatch of the simulator's messages and the handlers of the
// connection's own: the open answer with the simulator's name, the
// exceptions, the system events.
#include "core/exceptions.h"
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/sim_events.h"
#include "core/status_values.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>

bool g_simQuitReceived = false;

namespace {

// The Frame events counted since the frame rate was last sampled.
std::int32_t l_frameCount = 0;
// The frame rate is sampled on one Frame event in this many.
constexpr std::int32_t kFrameSample = 30;

// The application names the two simulators answer the open with.
constexpr const char* kMsfs2020Name = "KittyHawk";
constexpr const char* kMsfs2024Name = "SunRise";

// A flight or a flight file was loaded: the traffic run starts over once the
// new flight has settled.
void lf_flightLoaded(const char* what) {
    gf_logError(what);
    lf_reportFlightEnd();
    gf_requestExit(ExitReason::restart, 45);
}

void lf_onEvent(const SIMCONNECT_RECV_EVENT& event) {
    if (event.uEventID == SYSTEM_EVENT_SIM)
        lf_setFlightRunning(event.dwData == 1);
    else if (event.uEventID == SYSTEM_EVENT_FLIGHT_LOADED)
        lf_flightLoaded("Flight loaded");
}

void lf_onObjectAddRemove(const SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE& event) {
    if (event.eObjType != SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT)
        return;
    const std::uint32_t objectId = event.dwData;
    if (event.uEventID == SYSTEM_EVENT_OBJECT_ADDED) {
        if (objectId > g_userObjectId.load())
            g_newObjectIds.push_back(objectId);
    } else if (event.uEventID == SYSTEM_EVENT_OBJECT_REMOVED) {
        // An object that leaves before any reply named it will never be
        // named; the simulator may give its id to a later object.
        auto it = std::find(g_newObjectIds.begin(), g_newObjectIds.end(), objectId);
        if (it != g_newObjectIds.end())
            lf_removeUnordered(g_newObjectIds, it);
        gf_postSimEvent(SimEvent{objectId, 0, 0, SIM_EVENT_REMOVED, 0.0, 0.0});
    }
}

void lf_onFrame(const SIMCONNECT_RECV_EVENT_FRAME& frame) {
    lf_flushSimQueues();
    if (++l_frameCount >= kFrameSample) {
        l_frameCount = 0;
        g_frameRate.store(frame.fFrameRate);
    }
}

// The record as its kind, or null (logged) when the simulator sent fewer
// bytes than the kind has.
template <class Record>
const Record* lf_as(const SIMCONNECT_RECV* message, DWORD size) {
    if (size < sizeof(Record)) {
        gf_log(fmt::format("! SimConnect message {} too short: {} bytes", message->dwID, size));
        return nullptr;
    }
    return static_cast<const Record*>(message);
}

// Letters, digits and white space of the name; the simulator's name may
// carry decorations the comparison must not see.
std::string lf_cleanName(const char* name, std::size_t capacity) {
    std::string clean;
    for (std::size_t i = 0; i < capacity && name[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (std::isalnum(c) || std::isspace(c))
            clean += static_cast<char>(c);
    }
    return clean;
}

void lf_showSimulator(const std::string& text) {
    gf_log(text + " connected ");
    gf_setStatusText(&StatusWindowState::simulatorText, text, StatusBand::status);
    gf_clearMessage();
}

} // namespace

void lf_setFlightRunning(bool running) {
    g_flightRunning.store(running ? 1 : 0);
    gf_setStatusValue(g_statusWindow.flightRunning, running ? 1 : 0, StatusBand::status);
}

void SIMCONNECT_CALL lf_dispatch(SIMCONNECT_RECV* message, DWORD size, void* /*context*/) {
    if (message == nullptr)
        return;
    switch (message->dwID) {
    case SIMCONNECT_RECV_ID_EXCEPTION:
        if (auto* exception = lf_as<SIMCONNECT_RECV_EXCEPTION>(message, size))
            lf_onException(*exception);
        break;
    case SIMCONNECT_RECV_ID_OPEN:
        if (auto* open = lf_as<SIMCONNECT_RECV_OPEN>(message, size))
            lf_onOpen(*open);
        break;
    case SIMCONNECT_RECV_ID_QUIT:
        g_simQuitReceived = true;
        lf_setFlightRunning(false);
        break;
    case SIMCONNECT_RECV_ID_EVENT:
        if (auto* event = lf_as<SIMCONNECT_RECV_EVENT>(message, size))
            lf_onEvent(*event);
        break;
    case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE:
        if (auto* event = lf_as<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(message, size))
            lf_onObjectAddRemove(*event);
        break;
    case SIMCONNECT_RECV_ID_EVENT_FILENAME:
        lf_flightLoaded("New file loaded");
        break;
    case SIMCONNECT_RECV_ID_EVENT_FRAME:
        if (auto* frame = lf_as<SIMCONNECT_RECV_EVENT_FRAME>(message, size))
            lf_onFrame(*frame);
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        if (auto* reply = lf_as<SIMCONNECT_RECV_SIMOBJECT_DATA>(message, size))
            lf_onObjectData(*reply, size);
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
        if (auto* reply = lf_as<SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE>(message, size))
            lf_onObjectDataByType(*reply, size);
        break;
    case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID:
    case SIMCONNECT_RECV_ID_CLIENT_DATA:
    // Ignored. 27 is PICK in the current listings, an unconfirmed number (see
    // simconnect.h); the case stays on 27 whatever kind it turns out to be.
    case SIMCONNECT_RECV_ID_PICK:
        break;
    default:
        gf_log(fmt::format("! Unknown Dispatch dwID {}", message->dwID));
        break;
    }
}

void lf_onOpen(const SIMCONNECT_RECV_OPEN& open) {
    if (open.szApplicationName[0] == '\0') {
        gf_log("! Simulator name empty?");
        return;
    }
    gf_setStatusValue(g_statusWindow.simConnected, 1, StatusBand::status);

    const std::string name = lf_cleanName(open.szApplicationName, sizeof(open.szApplicationName));
    const bool msfs2020 = MSFS_2020.get();
    std::string simulator;
    if (name == kMsfs2020Name) {
        if (!msfs2020)
            throw orv::UserErrorException(
                71,
                fmt::format("MSFS 2020 is running ..., switch Sim or toggle the Install path checkbox of {}",
                            g_shortName));
        simulator = "MSFS 2020";
    } else if (name == kMsfs2024Name) {
        if (msfs2020)
            throw orv::UserErrorException(
                71,
                fmt::format("MSFS 2024 is running ..., switch Sim or toggle the Install path checkbox of {}",
                            g_shortName));
        simulator = "MSFS 2024";
    } else {
        throw orv::UserErrorException(
            77, fmt::format("\"{}\" not being MSFS 2020 or MSFS 2024 connects ... ? ", name));
    }
    if (msfs2020)
        simulator = fmt::format("{} ({}.{}.{}.{})", simulator, open.dwApplicationVersionMajor,
                                open.dwApplicationVersionMinor, open.dwApplicationBuildMajor,
                                open.dwApplicationBuildMinor);
    lf_showSimulator(simulator);
}

void lf_onException(const SIMCONNECT_RECV_EXCEPTION& exception) {
    switch (exception.dwException) {
    case SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID: {
        // Before the first flight position the simulator refuses requests
        // about objects that do not exist yet; that is no news.
        const UserState state = g_userStateCache.load();
        if (!gf_isAtOrigin(state.latitude, state.longitude))
            gf_logError("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
        break;
    }
    case SIMCONNECT_EXCEPTION_VERSION_MISMATCH:
        throw orv::UserErrorException(
            95, fmt::format("Simconnect Version Mismatch, dwindex: {} ", exception.dwIndex));
    case SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS:
        gf_showMessage("SimConnect: too many objects (max 1000)", true);
        break;
    case SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE:
        gf_log("SIMCON EXCEP 19");
        break;
    case SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED: {
        auto it = std::find_if(g_pendingCreations.begin(), g_pendingCreations.end(),
                               [&](const PendingCreation& p) { return p.packetId == exception.dwSendID; });
        if (it == g_pendingCreations.end())
            break;
        const std::uint32_t hexId = it->hexId;
        lf_removeUnordered(g_pendingCreations, it);
        if (hexId != 0)
            gf_postSimEvent(SimEvent{0, hexId, 0, SIM_EVENT_CREATE_FAILED, 0.0, 0.0});
        break;
    }
    case SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED:
        gf_logError("Simconnect Exception: load flight plan failed");
        break;
    case SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE:
        gf_log("SIMCON EXCEP 24");
        break;
    default:
        gf_logError(fmt::format("SIMCON EXCEP {}", exception.dwException));
        break;
    }
}

void lf_resetFrameSampling() {
    l_frameCount = 0;
    g_frameRate.store(0.0f);
}
