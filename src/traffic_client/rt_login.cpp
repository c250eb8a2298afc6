/*
 * Logs in to the traffic service, turns the answer into shared state, status lamps and exceptions,
 * and logs out again. The login posts the key held in g_serviceKey, so that has to be filled
 * first; the JSON answer then sets the weather client's id and intervals, and the id is copied to
 * the traffic client. The logout posts that copied id and clears it only when the service confirms
 * with status 200. Inside, a failed login is a false result plus a status number, and
 * gf_authenticateRt alone turns certain statuses into exceptions.
 */
#include "traffic_client/rt_login.h"

#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/status_values.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "core/version.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/service_key.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <limits>

std::atomic<std::int32_t> g_loginRefusalWaitMs{10000};

namespace {

// Statuses that end the login without a log line of their own; 402, 404, 405 and 500 among them
// become exceptions in gf_authenticateRt.
bool lf_isRefusal(std::int32_t status) {
    return status == 400 || status == 402 || status == 404 || status == 405 || status == 500;
}

void lf_showServiceText(bool professional, std::int64_t expiry) {
    // Whole days, truncated toward zero, in the 32-bit range.
    const std::int64_t days64 = (expiry - static_cast<std::int64_t>(std::time(nullptr))) / 86400;
    // The expiry comes from the service, so the day count is clamped before it is narrowed; a
    // far-off date would otherwise wrap to an unrelated number.
    const auto days = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        days64, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    gf_setStatusText(&StatusWindowState::serviceText,
                     fmt::format("RT {} license, {} day{} left", professional ? "professional" : "standard",
                                 days, gf_pluralS(days)),
                     StatusBand::status);
    // 200000 seconds left are 2 whole days and warn, 259200 seconds are 3 and do not. A licence
    // past its expiry also warns, as does an answer without the member, which is read as 0.
    if (days < 3)
        gf_showMessage("Warning: Your RT license will expire soon", true);
}

// Steps 3 to 10 of the login on a parsed answer.
bool lf_readAuthAnswer(RtWeatherClient& client, std::int32_t& status) {
    // Malformed or empty text throws here; lf_postAuth catches that, and status keeps the value
    // its caller gave it.
    const nlohmann::json answer = nlohmann::json::parse(client.authAnswer);
    const std::int32_t answerStatus = gf_statusOf(answer);
    if (lf_isRefusal(answerStatus)) {
        status = answerStatus;
        return false;
    }
    // Any other status but a success is no login either: the readers would
    // only be refused with a made-up id.
    if (answerStatus != 200 && answerStatus != 406) {
        status = answerStatus;
        gf_logError(fmt::format("Authentication failed, status: {}", answerStatus));
        return false;
    }
    // The id is checked before any client or global state changes, so an answer without one leaves
    // the intervals, the old id and the connected flag untouched.
    const std::string guid = gf_textMember(answer, "GUID", "");
    if (guid.empty()) {
        gf_logError("Authentication failed: the answer holds no GUID");
        return false;
    }
    client.rrl.store(gf_intervalMember(answer, "rrl"));
    client.wrrl.store(gf_intervalMember(answer, "wrrl"));
    gf_log(fmt::format("Authenticated at RT server \"{}\"", gf_textMember(answer, "server", "?")));
    // Only type 2 is professional; a missing or non-integer type counts as 1 and so as standard.
    const bool professional = gf_intMember(answer, "type", 1) == 2;
    g_rtProfessional.store(professional);
    client.guid = guid;
    const std::int64_t expiry = gf_intMember(answer, "expiry", 0);
    g_rtConnected.store(true);
    gf_setStatusValue(g_statusWindow.rtConnected, 1, StatusBand::status);
    lf_showServiceText(professional, expiry);
    return true;
}

// A null result tells gf_authenticateRt that there is nothing to show for this status; 500 takes
// that way and gets its own exception there.
const char* lf_refusalText(std::int32_t status) {
    switch (status) {
    case 402:
        return "Your RT license is expired";
    case 404:
        return "RT did not recognize your license";
    case 405:
        return "More than one RealTraffic session is not possible, do not run the RealTraffic app";
    default:
        return nullptr;
    }
}

} // namespace

bool lf_postAuth(std::int32_t& status) {
    RtWeatherClient& client = g_rtWeatherClient;
    bool success = false;
    try {
        const std::string body = fmt::format("license={}&software={}_{}", gf_formValue(g_serviceKey),
                                             g_shortName, gf_formatVersion(g_programVersion));
        std::string error;
        // A service that hangs must not hold a close up: the exit gives the
        // login up after a grace.
        switch (gf_postRtRequest(client.curl, "/v4/auth", body, client.authAnswer, error,
                                 {&client.loginAbandoned, 0})) {
        case RtTransfer::noHandle:
            break;
        case RtTransfer::failed:
            gf_log(fmt::format("{} Authentication code: {}", gf_utcTimeText(std::time(nullptr)), error));
            break;
        // An empty answer takes the same way as a full one: parsing the empty text throws, and the
        // handler below logs it.
        case RtTransfer::empty:
        case RtTransfer::answered:
            success = lf_readAuthAnswer(client, status);
            break;
        }
    } catch (const std::exception& e) {
        gf_logError(fmt::format("authentication exception: {}", e.what()));
    }
    // The service lamp turns from "not yet" to connected or not.
    gf_setStatusValue(g_statusWindow.serviceNotYet, 0, StatusBand::status);
    // Reached after success, failure and a caught exception alike. After a successful login the
    // interval is the one the service has just sent.
    client.pause(client.wrrl.load());
    return success;
}

void gf_authenticateRt() {
    std::int32_t status = 0;
    if (!lf_postAuth(status)) {
        // Status is still 0 when the transfer failed, the answer could not be parsed or it held no
        // GUID. Neither branch throws then, so a normal return does not prove that the login
        // worked.
        if (const char* text = lf_refusalText(status)) {
            gf_showMessage(text, true);
            g_rtWeatherClient.pause(g_loginRefusalWaitMs.load());
            throw orv::UserErrorException(status, text);
        }
        if (status == 500)
            throw orv::SysErrorException(500, "No RT database connection");
    }
    // The logout sends this copy and not the weather client's id, so it depends on this
    // assignment.
    g_rtTrafficClient.guid = g_rtWeatherClient.guid;
}

void gf_deauthenticateRt() noexcept {
    RtTrafficClient& client = g_rtTrafficClient;
    try {
        // A handle of its own: a Traffic Reader request still in flight keeps
        // the client's.
        CurlHandle handle;
        std::string error;
        const std::string body = fmt::format("GUID={}", gf_formValue(client.guid));
        // No abandon flag is passed, so the short logout time-out alone bounds the wait.
        const RtTransfer outcome = gf_postRtRequest(handle, "/v4/deauth", body, client.authAnswer, error,
                                                    {nullptr, g_rtTransferLimits.logoutSeconds.load()});
        if (outcome == RtTransfer::noHandle)
            return;
        if (outcome == RtTransfer::failed) {
            gf_log(fmt::format("{} Deauthentication code: {}", gf_utcTimeText(std::time(nullptr)), error));
            return;
        }
        // An empty answer is not sorted out beforehand; the parse throws and the handler below
        // logs it, leaving the id and the connected flag as they are.
        const nlohmann::json answer = nlohmann::json::parse(client.authAnswer);
        const std::int32_t status = gf_statusOf(answer);
        if (status != 200) {
            gf_logError(fmt::format("Deauthentication failed, status: {}", status));
            return;
        }
        g_rtConnected.store(false);
        gf_setStatusValue(g_statusWindow.rtConnected, 0, StatusBand::status);
        client.guid.clear();
        gf_log(fmt::format("{} RT server \"{}\"", gf_textMember(answer, "message", ""),
                           gf_textMember(answer, "server", "")));
    } catch (const std::exception& e) {
        gf_logError(fmt::format("deauthentication exception: {} ", e.what()));
    } catch (...) {
        // An exception leaving a noexcept function would terminate the program, so those not
        // derived from std::exception are caught as well.
        gf_logError("deauthentication exception: unknown");
    }
}
