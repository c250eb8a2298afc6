// The replies about the user aircraft and the requests that ask for them.
#include "sim_link/user_aircraft.h"

#include "airport_data/nearest_stand.h"
#include "core/exit_request.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/sim_events.h"
#include "core/status_values.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"
#include "traffic_client/rt_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

UserStateCell g_userStateCache;
UserStateCell g_userState;
std::atomic<std::uint32_t> g_userObjectId{g_startUserObjectId};
std::atomic<std::uint8_t> g_userPositionValid{0};
std::atomic<std::uint8_t> g_userOnGround{0};
std::atomic<std::uint8_t> g_newSimData{0};
std::string g_userTitle;
std::string g_userStandName;
LatLon g_userPreviousFix;

namespace {

// Set by the shell before it starts the link thread; null in the link's
// tests that do not ask for it.
std::atomic<FlightEndHandler> l_flightEndHandler{nullptr};

// A jump of the user aircraft beyond this many nautical miles between two
// user states is a new flight position chosen in the simulator.
constexpr double kJumpLimitNm = 10.0;
// The title is kept and shown with at most this many bytes.
constexpr std::size_t kTitleLength = 48;

// Reads the reply's data as T; false (logged) when the reply holds less.
template <class T>
bool lf_readReply(const SIMCONNECT_RECV_SIMOBJECT_DATA& reply, DWORD size, T& value) {
    if (lf_replyDataSize(size) < sizeof(T)) {
        gf_log(fmt::format("! SimConnect reply {} too short: {} bytes", reply.dwRequestID, size));
        return false;
    }
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(static_cast<void*>(&value), &reply.dwData, sizeof(T));
    return true;
}

// The first bytes of a UTF-8 text, never cutting a character in two.
std::string lf_cutUtf8(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes)
        return std::string(text);
    std::size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

// Days from 1970-01-01 to 1 January of the year, in the proleptic Gregorian
// calendar (negative before 1970).
std::int64_t lf_daysToNewYear(std::int64_t year) {
    const std::int64_t y = year - 1; // January counts with the year before in this count
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    constexpr std::int64_t dayOfYearFromMarch = 306; // 1 January, counted from 1 March
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYearFromMarch;
    return era * 146097 + dayOfEra - 719468;
}

void lf_showUserStand(const std::string& name) {
    if (!name.empty() && name != g_userStandName)
        gf_setStatusText(&StatusWindowState::userStand, name, StatusBand::status);
    else if (name.empty() && !g_userStandName.empty())
        gf_setStatusText(&StatusWindowState::userStand, std::string(), StatusBand::status);
    g_userStandName = name;
}

void lf_onUserState(UserState state, std::uint32_t objectId) {
    state.altitude = std::max(state.altitude, 0.0);
    g_userStateCache.store(state);

    const LatLon position{state.latitude, state.longitude};
    if (!gf_isAtOrigin(g_userPreviousFix.lat, g_userPreviousFix.lon) &&
        gf_distanceNm(g_userPreviousFix, position) > kJumpLimitNm) {
        gf_log("Teleport");
        gf_requestExit(ExitReason::restart, 45);
    }
    g_userPreviousFix = position;

    lf_showUserStand(gf_nearestStandName(state.latitude, state.longitude, g_userOnGround.load() != 0));
    if (g_rtProfessional.load())
        g_simTime.store(lf_simUnixTime(state.zuluYear, state.zuluDayOfYear, state.zuluTime));
    g_userObjectId.store(objectId);
}

void lf_onUserOnGround(std::int64_t onGround) {
    const UserState state = g_userStateCache.load();
    if (!gf_isAtOrigin(state.latitude, state.longitude)) {
        g_userOnGround.store(static_cast<std::uint32_t>(onGround) != 0 ? 1 : 0);
        g_userPositionValid.store(1);
    }
    g_newSimData.store(1);
}

struct StaticCg {
    double height; // feet
    double pitch;  // radians
};

// Sends one request on the user aircraft under g_simConnectMutex, which the
// caller holds; a failure is logged and counted.
void lf_requestOnUser(DWORD requestId, DWORD definitionId, SIMCONNECT_PERIOD period, const char* failure) {
    if (FAILED(SimConnect_RequestDataOnSimObject(g_simConnect, requestId, definitionId,
                                                 SIMCONNECT_OBJECT_ID_USER, period))) {
        gf_logError(failure);
        gf_countRequestError();
    }
}

} // namespace

bool gf_isAtOrigin(double latitude, double longitude) {
    return latitude >= 0.0 && latitude <= 0.0009 && longitude >= 0.0 && longitude <= 0.05;
}

std::int64_t lf_simUnixTime(std::int64_t year, std::int64_t dayOfYear, std::int64_t secondsOfDay) {
    return 86400 * (lf_daysToNewYear(year) + dayOfYear - 1) + secondsOfDay;
}

std::size_t lf_replyDataSize(DWORD size) {
    // Where the data starts in both kinds of data reply.
    static const std::size_t offset = [] {
        const SIMCONNECT_RECV_SIMOBJECT_DATA probe{};
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&probe.dwData) -
                                        reinterpret_cast<const char*>(&probe));
    }();
    return size > offset ? size - offset : 0;
}

std::string lf_replyText(const char* data, std::size_t available) {
    const auto* end = static_cast<const char*>(std::memchr(data, '\0', available));
    return std::string(data, end != nullptr ? static_cast<std::size_t>(end - data) : available);
}

void lf_onObjectData(const SIMCONNECT_RECV_SIMOBJECT_DATA& reply, DWORD size) {
    const char* data = reinterpret_cast<const char*>(&reply.dwData);
    switch (reply.dwRequestID) {
    case REQ_STATIC_CG: {
        StaticCg cg{};
        if (lf_readReply(reply, size, cg))
            gf_postSimEvent(SimEvent{reply.dwObjectID, 0, 0, SIM_EVENT_STATIC_CG, cg.height, cg.pitch});
        break;
    }
    case REQ_USER_TITLE:
        lf_onUserTitle(lf_replyText(data, lf_replyDataSize(size)));
        break;
    case REQ_USER_MODEL:
        lf_onUserModel(lf_replyText(data, std::min<std::size_t>(lf_replyDataSize(size), 32)));
        break;
    case REQ_USER_ON_GROUND: {
        std::int64_t onGround = 0;
        if (lf_readReply(reply, size, onGround))
            lf_onUserOnGround(onGround);
        break;
    }
    case REQ_USER_STATE: {
        UserState state;
        if (lf_readReply(reply, size, state))
            lf_onUserState(state, reply.dwObjectID);
        break;
    }
    default:
        break;
    }
}

void lf_onUserTitle(std::string_view reply) {
    if (reply.empty()) {
        gf_log("! title of your ac is empty?");
        return;
    }
    std::string title = lf_cutUtf8(reply, kTitleLength);
    if (title == g_userTitle)
        return;
    gf_setStatusText(&StatusWindowState::userAircraftTitle, title, StatusBand::status);
    g_userTitle = std::move(title);
    gf_logIndented("SimConnect: User aircraft title: " + g_userTitle);
}

void gf_setFlightEndHandler(FlightEndHandler handler) {
    l_flightEndHandler.store(handler);
}

void lf_reportFlightEnd() {
    if (const FlightEndHandler handler = l_flightEndHandler.load())
        handler();
}

UserState gf_requestUserPosition() {
    if (g_simStopSending.load() == 0) {
        std::lock_guard lock(g_simConnectMutex);
        lf_requestOnUser(REQ_USER_STATE, DEF_USER_STATE, SIMCONNECT_PERIOD_ONCE,
                         "SimConnect request user ac position fails");
    }
    return g_userStateCache.load();
}

void gf_requestUserAircraft() {
    std::lock_guard lock(g_simConnectMutex);
    lf_requestOnUser(REQ_USER_TITLE, DEF_USER_TITLE, SIMCONNECT_PERIOD_ONCE,
                     "SimConnect request user ac title fails");
    lf_requestOnUser(REQ_USER_MODEL, DEF_USER_MODEL, SIMCONNECT_PERIOD_ONCE,
                     "SimConnect reques user ac model fails");
}

void gf_requestUserOnGround() {
    std::lock_guard lock(g_simConnectMutex);
    lf_requestOnUser(REQ_USER_ON_GROUND, DEF_USER_ON_GROUND, SIMCONNECT_PERIOD_SECOND,
                     "SimConnect request ac gnd/air fails");
}
