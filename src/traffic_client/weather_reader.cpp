/*
 * Alternates two requests on one thread: first the nearest station, whose code is kept in
 * client.metarIcao, then the weather, which sends that code along. lf_weatherLoop runs the pair
 * and skips the second request in a cycle without a station. A weather answer goes through
 * gf_qnhOfWeather, which turns the forms a QNH may take into hectopascals or nothing, and
 * gf_publishQnh spreads an accepted value to the other client, the global and the status window.
 * Exceptions from a broken answer are logged within the cycle and do not end the loop.
 */
#include "traffic_client/weather_reader.h"

#include "core/log.h"
#include "core/status_values.h"
#include "core/time_utils.h"
#include "traffic_client/reader_thread.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/user_fix.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::int32_t kLowestQnh = 930;
constexpr std::int32_t kHighestQnh = 1080;
// Hundredths of an inch of mercury in hectopascals.
constexpr double kInHgHundredthsToHpa = 0.33865307;
// An answer quoted in the log is cut here; the service may send megabytes.
constexpr std::size_t kQuotedAnswerLimit = 1000;

std::string lf_quoted(const std::string& answer) {
    if (answer.size() <= kQuotedAnswerLimit)
        return answer;
    return answer.substr(0, kQuotedAnswerLimit) + "...";
}

// "data"[0]."ICAO" of a nearest-METAR answer with status 200. A data member
// that is no array raises the library's type error.
bool lf_readNearestStation(RtWeatherClient& client, const nlohmann::json& answer) {
    const auto data = answer.find("data");
    if (data == answer.end() || data->empty()) {
        // Cleared when the answer names no station, so that the code of an earlier one is not
        // kept.
        client.metarIcao.clear();
        return false;
    }
    const nlohmann::json& first = data->at(0);
    const std::string icao = first.empty() ? std::string() : gf_textMember(first, "ICAO", "");
    if (icao.empty()) {
        client.metarIcao.clear();
        return false;
    }
    client.metarIcao = icao;
    client.weatherFresh.store(true);
    return true;
}

bool lf_readNearestMetar(RtWeatherClient& client, std::int32_t& code) {
    const nlohmann::json answer = nlohmann::json::parse(client.answer);
    const std::int32_t status = gf_statusOf(answer);
    if (status != 200) {
        // Handed up even though the result is only false: the loop looks at code to tell a status
        // that ends it from one worth another try.
        code = status;
        if (status == 406 || status == 500)
            gf_logError(fmt::format("{} json nearestmetar {}", status, gf_textMember(answer, "message", "")));
        return false;
    }
    return lf_readNearestStation(client, answer);
}

// The whole-number feet the service is sent: truncated, 0 below 1.
long long lf_altitudeFeet(double altitude) {
    // Written as a negation so that NaN also gives 0. The cap below keeps the cast within range;
    // 1234.9 becomes 1234.
    if (!(altitude >= 1.0))
        return 0;
    return altitude >= 1e9 ? 1000000000LL : static_cast<long long>(altitude);
}

// One weather request and its answer. fresh: the answer had status 200.
// Answers true when the loop must end (code set).
bool lf_postWeather(RtWeatherClient& client, std::int32_t& code, bool& fresh) {
    // Set first, so that each early return and each bad status reports no fresh weather.
    fresh = false;
    const UserFix fix = gf_readerUserFix();
    const std::string body =
        fmt::format("GUID={}&querytype=locwx&toffset={}&lat={:.4F}&lon={:.4F}&alt={}&airports={}",
                    gf_formValue(client.guid), client.toffset.load(), fix.lat, fix.lon,
                    lf_altitudeFeet(fix.altitude), gf_formValue(client.metarIcao));
    std::string error;
    const RtTransfer outcome =
        gf_postRtRequest(client.curl, "/v4/weather", body, client.answer, error, {&client.stop});
    gf_noteServiceAnswer(g_statusWindow.weatherUnanswered, outcome, client);
    if (!gf_transferAnswered(outcome, "weather code_w", error, "Empty content?, no QNH to be found"))
        return false;
    const nlohmann::json answer = nlohmann::json::parse(client.answer);
    const std::int32_t status = gf_statusOf(answer);
    if (status == 200) {
        client.wrrl.store(gf_intervalMember(answer, "wrrl"));
        // Depends on the status alone: an answer without a usable QNH still counts as fresh.
        fresh = true;
        if (const auto qnh = gf_qnhOfWeather(answer, client.answer))
            gf_publishQnh(client, *qnh);
        return false;
    }
    code = status;
    // These two are logged and the loop goes on with code set; another bad status ends it.
    if (status == 406 || status == 500) {
        gf_logError(fmt::format("{} json weather {}", status, gf_textMember(answer, "message", "")));
        return false;
    }
    return true;
}

// A QNH text: its leading decimal integer, as the standard conversion reads
// it (leading blanks skipped, trailing characters ignored).
std::optional<std::int32_t> lf_qnhOfText(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::invalid_argument& e) {
        gf_logError(fmt::format("QNH string invalid arg: {}", e.what()));
    } catch (const std::out_of_range& e) {
        gf_logError(fmt::format("QNH string out of range: {}", e.what()));
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int32_t> gf_qnhOfWeather(const nlohmann::json& answer, const std::string& answerText) {
    const auto noQnh = [&answerText] {
        gf_logError(fmt::format("No QNH found in {}", lf_quoted(answerText)));
        return std::nullopt;
    };
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object() || data->empty())
        return noQnh();
    const auto member = data->find("QNH");
    // A null or an empty object counts as empty here, but an empty string does not: it goes on to
    // lf_qnhOfText, which logs it as invalid.
    if (member == data->end() || member->empty())
        return noQnh();
    // A value no pressure can have is held as the largest number, so that it
    // ends as a strange QNH below.
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    std::int64_t qnh = g_standardQnh;
    // Must come before the integer test, which is true for unsigned numbers too; a value above the
    // signed range would then turn negative.
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        qnh = value > static_cast<std::uint64_t>(huge) ? huge : static_cast<std::int64_t>(value);
    } else if (member->is_number_integer()) {
        qnh = member->get<std::int64_t>();
    } else if (member->is_number_float()) {
        const float value = member->get<float>();
        // Rounds to the nearest whole number, 1013.4 to 1013. The limits keep NaN, infinity and
        // values too large for lround away from it.
        qnh = std::isfinite(value) && std::fabs(value) < 1e9f ? std::lround(value) : huge;
    } else if (member->is_string()) {
        const auto number = lf_qnhOfText(member->get<std::string>());
        // lf_qnhOfText has already logged the reason.
        if (!number)
            return std::nullopt;
        qnh = *number;
    } else {
        return noQnh();
    }
    // Above the highest hectopascal value the number is taken as inches of mercury: 2992 x
    // 0.33865307 = 1013.25, so 1013. A wrong 1081 becomes 366 and fails the range test below; the
    // held largest number shrinks to about 3.1e18, which still fits and fails as well.
    if (qnh > kHighestQnh)
        qnh = std::llround(static_cast<double>(qnh) * kInHgHundredthsToHpa);
    if (qnh < kLowestQnh || qnh > kHighestQnh) {
        gf_logError(fmt::format("Strange QNH {} found in {}", qnh, lf_quoted(answerText)));
        return std::nullopt;
    }
    return static_cast<std::int32_t>(qnh);
}

void gf_publishQnh(RtWeatherClient& client, std::int32_t qnh) {
    // A repeated 1020 returns here and leaves the lamp alone; a repeated 1013 goes through and is
    // stored and repainted again.
    if (qnh == client.qnh && qnh != g_standardQnh)
        return;
    client.qnh = qnh;
    g_rtTrafficClient.qnh.exchange(qnh);
    g_qnh.exchange(qnh);
    g_statusWindow.qnh.store(qnh);
    // Turns the lamp to ok only from idle, so another state it shows is not overwritten. A
    // variable is needed because a failed exchange writes the value it found into it.
    std::uint32_t idle = g_lampIdle;
    g_statusWindow.weatherLamp.compare_exchange_strong(idle, g_lampOk);
    gf_invalidateBand(StatusBand::status);
}

bool lf_postNearestMetar(RtWeatherClient& client, std::int32_t& code) {
    bool found = false;
    try {
        const UserFix fix = gf_readerUserFix();
        const std::string body =
            fmt::format("GUID={}&toffset={}&lat={:.4F}&lon={:.4F}", gf_formValue(client.guid),
                        client.toffset.load(), fix.lat, fix.lon);
        std::string error;
        const RtTransfer outcome =
            gf_postRtRequest(client.curl, "/v4/nearestmetar", body, client.answer, error, {&client.stop});
        gf_noteServiceAnswer(g_statusWindow.weatherUnanswered, outcome, client);
        switch (outcome) {
        // Nothing is logged for this outcome here; the result stays false as for the other
        // failures.
        case RtTransfer::noHandle:
            break;
        case RtTransfer::failed:
            gf_logError(fmt::format("{} nearestmetar code_w: {}", gf_utcTimeTextNow(), error));
            break;
        case RtTransfer::empty:
            gf_logError("nearest metar: empty content");
            break;
        case RtTransfer::answered:
            found = lf_readNearestMetar(client, code);
            break;
        }
    } catch (const std::exception& e) {
        gf_logError(fmt::format("nearestmetar exception: {}", e.what()));
    }
    // Keeps the interval between this request and the weather request. After a failure the loop's
    // own pause follows as well, so two intervals pass before the next try.
    if (!client.stop.load())
        client.pause(client.wrrl.load());
    return found;
}

bool lf_weatherLoop(RtWeatherClient& client, std::int32_t& code) {
    if (client.guid.empty())
        return false;
    while (!client.stop.load()) {
        bool ended = false;
        try {
            if (!lf_postNearestMetar(client, code)) {
                // No station this cycle: the weather request waits for the next.
                if (code == 400 || code == 401)
                    break;
            } else {
                bool fresh = false;
                ended = lf_postWeather(client, code, fresh);
                // Replaces the true that the found station has set, so the weather lamp follows
                // the weather answer itself.
                client.weatherFresh.store(fresh);
            }
        } catch (const std::exception& e) {
            gf_logError(fmt::format("weather exception: {}", e.what()));
        }
        if (ended || client.stop.load())
            break;
        client.pause(client.wrrl.load());
    }
    // A stop overrides a status left in code by an earlier cycle.
    if (client.stop.load())
        code = g_readerStopCode;
    return false;
}

void gf_runWeatherReader() {
    const ReaderFrame frame{"Weather Reader",
                            g_rtWeatherClient,
                            g_rtTrafficClient,
                            g_statusWindow.weatherLamp,
                            [](RtClient& client, std::int32_t& code) {
                                // Valid only while the frame passes the weather client, the first
                                // of the two named above.
                                return lf_weatherLoop(static_cast<RtWeatherClient&>(client), code);
                            },
                            "Weather"};
    gf_runReaderFrame(frame);
}

void gf_startWeatherReader() {
    gf_startReaderThread(g_weatherReaderThread, "Weather Reader", g_rtWeatherClient, gf_runWeatherReader);
}

void gf_stopWeatherReader() {
    if (!g_weatherReaderThread.joinable())
        return;
    // Stop first, then join, or the wait would not end while the loop keeps running.
    g_rtWeatherClient.requestStop();
    g_weatherReaderThread.join();
}
