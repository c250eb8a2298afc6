// Fuzzes the traffic service's answers as the readers take them: any answer
// is read, logged or refused, never a crash, a hang, an exception out of a
// reader or a value the rest of the program was promised it never sees.
//
// The first byte chooses the reader, the rest is the answer. Log-in, nearest
// METAR, weather, the buffered start and the parked traffic go through
// their own requests to a loopback server that sends the answer (the stop
// flag is raised first, so that no reader pauses for the service's interval
// afterwards); the live and parked entries through processLine and the
// history slices through their converter directly, which is quicker and
// reaches deeper.
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/settings.h"
#include "support/answer_server.h"
#include "support/fuzz_support.h"
#include "traffic/traffic.h"
#include "traffic_client/live_traffic.h"
#include "traffic_client/parked_traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/rt_login.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/traffic_reader.h"
#include "traffic_client/weather_reader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

namespace {

using fuzz::check;

std::unique_ptr<fuzz::AnswerServer> s_server;

// The station answer the weather reader needs before it asks for the
// weather.
constexpr const char* kStation = R"({"status": 200, "data": [{"ICAO": "EHAM", "Dist": 1.2}]})";

bool lf_isInterval(std::int32_t ms) {
    return ms >= g_minimumRequestInterval && ms <= g_maximumRequestInterval;
}

bool lf_isQnh(std::int32_t qnh) {
    return qnh >= 930 && qnh <= 1080;
}

void lf_checkLive(const LiveTrafficRecord& record) {
    check(record.hexId > 10000, "a live record's hex id is above 10000");
    check(record.lat >= -90.0 && record.lat <= 90.0 && record.lon >= -180.0 && record.lon <= 180.0,
          "a live record has a valid position");
    check(!(record.lat >= 0.0 && record.lat <= 0.0009 && record.lon >= 0.0 && record.lon <= 0.05),
          "a live record is not at the null position");
    check(!record.headingValid || (record.heading > 0.0 && record.heading <= 2.0 * std::numbers::pi),
          "a live record's heading is in 0..2 pi");
    check(std::isfinite(record.altitude) && record.altitude >= 0.0, "a live record's altitude is 0 or above");
    check(record.airborne == (record.altitude > 0.0), "a live record is airborne when it has an altitude");
    check(record.registration.size() <= 12, "a live record's registration has at most 12 characters");
    check(!record.registration.empty() || !record.callsign.empty(),
          "a live record has a registration or a callsign");
}

void lf_checkParked(const ParkTrafficRecord& record, bool prepared) {
    check(record.hexId > 10000, "a parked record's hex id is above 10000");
    check(gf_isKnownType(record.type), "a parked record's type is known");
    check(record.registration.size() <= 12, "a parked record's registration has at most 12 characters");
    check(record.callsign.size() <= 8, "a parked record's callsign has at most 8 characters");
    check(!prepared || (record.age >= 0 && record.age <= 47), "a parked record's age is 0..47 half-hours");
}

LiveConversionFrame lf_liveFrame(std::uint8_t flags) {
    LiveConversionFrame frame;
    frame.refLat = 52.3;
    frame.refLon = 4.76;
    frame.rangeNm = 100.0;
    frame.autoRangeAtAirport = (flags & 1) != 0;
    frame.parkAirport = (flags & 2) != 0;
    frame.parkLat = 52.3086;
    frame.parkLon = 4.7639;
    frame.parkStandsLoaded = (flags & 4) != 0;
    frame.parkElevation = -11.0;
    frame.parkElevationValid = (flags & 8) != 0;
    frame.blockCallsign = (flags & 16) != 0 ? "KLM1234" : "";
    frame.qnh = (flags & 32) != 0 ? 1030 : g_standardQnh;
    return frame;
}

const ParkedFetchFrame kParkedFrame{52.3086, 4.7639, "D4", "E2"};

void lf_login(const std::string& answer) {
    s_server->answer("/v4/auth", answer);
    g_rtWeatherClient.guid.clear();
    g_rtTrafficClient.guid.clear();
    g_rtConnected.store(false);
    g_rtWeatherClient.stop.store(true);
    try {
        gf_authenticateRt();
    } catch (const orv::UserErrorException&) {
        // The service refused the key.
    } catch (const orv::SysErrorException&) {
        // No data base connection at the service.
    }
    const std::string& guid = g_rtWeatherClient.guid;
    check(guid.empty() || g_rtConnected.load(), "a login with an id is connected");
    check(g_rtTrafficClient.guid == guid, "the traffic client has the login id");
    check(lf_isInterval(g_rtWeatherClient.rrl.load()) && lf_isInterval(g_rtWeatherClient.wrrl.load()),
          "the request intervals are within their limits");
}

void lf_nearestMetar(const std::string& answer) {
    s_server->answer("/v4/nearestmetar", answer);
    RtWeatherClient& client = g_rtWeatherClient;
    client.metarIcao = "OLD";
    client.stop.store(true);
    std::int32_t code = 0;
    const bool found = lf_postNearestMetar(client, code);
    check(!found || (!client.metarIcao.empty() && client.metarIcao != "OLD"), "a found station is named");
}

void lf_weather(const std::string& answer) {
    s_server->answer("/v4/nearestmetar", kStation);
    s_server->answer("/v4/weather", answer);
    RtWeatherClient& client = g_rtWeatherClient;
    client.stop.store(false);
    client.qnh = g_standardQnh;
    g_qnh.store(g_standardQnh);
    std::int32_t code = 0;
    lf_weatherLoop(client, code);
    check(code == 9999, "the weather loop ends on the stop raised during its request");
    check(lf_isQnh(client.qnh) && client.qnh == g_qnh.load(), "a published QNH is 930..1080 hPa");
    check(lf_isInterval(client.wrrl.load()), "the weather interval is within its limits");
}

void lf_bufferedTraffic(const std::string& answer) {
    s_server->answer("/v4/traffic", answer);
    RtTrafficClient& client = g_rtTrafficClient;
    client.stop.store(true);
    std::int32_t code = 0;
    lf_startBufferedTraffic(client, code);
    check(client.live.empty(), "every batch of the buffered start is handed on");
    check(lf_isInterval(client.rrl.load()), "the traffic interval is within its limits");
    for (const LiveAircraft& aircraft : g_liveAircraft)
        check(aircraft.hexId > 10000, "a live aircraft's hex id is above 10000");
}

void lf_liveEntries(const std::string& answer, std::uint8_t flags) {
    const nlohmann::json entries = nlohmann::json::parse(answer, nullptr, false);
    if (entries.is_discarded() || !entries.is_structured())
        return;
    RtTrafficClient& client = g_rtTrafficClient;
    const LiveConversionFrame frame = lf_liveFrame(flags);
    for (const nlohmann::json& entry : entries) {
        client.entry = entry;
        processLine(client, frame);
    }
    for (const LiveTrafficRecord& record : client.live)
        lf_checkLive(record);
}

void lf_historySlices(const std::string& answer) {
    const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
    if (parsed.is_discarded())
        return;
    RtTrafficClient& client = g_rtTrafficClient;
    std::uint32_t index = 0;
    try {
        for (const char* slice : {"buffer_4", "buffer_3", "buffer_2", "buffer_1", "buffer_0"})
            lf_processTrafficBuffer(parsed, index, client, slice);
    } catch (const nlohmann::json::exception&) {
        // An answer without data, or a slice that is no object: the
        // buffered start logs it and goes on with regular polls.
    }
    check(client.live.empty(), "every slice is handed on");
}

void lf_parkedTraffic(const std::string& answer) {
    s_server->answer("/v4/traffic", answer);
    try {
        if (gf_fetchParkTraffic(kParkedFrame))
            for (const ParkTrafficRecord& record : g_rtTrafficClient.parked)
                lf_checkParked(record, true);
    } catch (const orv::SysErrorException&) {
        // Status 400 or 403.
    }
}

void lf_parkedEntries(const std::string& answer) {
    const nlohmann::json entries = nlohmann::json::parse(answer, nullptr, false);
    if (entries.is_discarded() || !entries.is_object())
        return;
    RtTrafficClient& client = g_rtTrafficClient;
    client.parked.clear();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        client.parkedEntry = it.value();
        processLine(client, it.key(), kParkedFrame);
    }
    for (const ParkTrafficRecord& record : client.parked)
        lf_checkParked(record, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    s_server = std::make_unique<fuzz::AnswerServer>();
    // The weather reader is stopped while it asks for the station, so it
    // asks for the weather and then ends instead of pausing.
    s_server->onRequest("/v4/nearestmetar", [] { g_rtWeatherClient.stop.store(true); });
    g_rtTransferLimits.connectSeconds = 2;
    g_rtTransferLimits.totalSeconds = 5;
    g_loginRefusalWaitMs = 0;
    for (const char* type : {"A320", "B738", "B744", "A388", "C172", "R44", "F16"})
        g_aircraftTypes.insert(type);
    g_largeTypes.insert("A320");
    g_largeTypes.insert("B738");
    g_heavyTypes.insert("B744");
    g_heavyTypes.insert("A388");
    g_rotorcraftTypes.insert("R44");
    g_highPerfTypes.insert("F16");
    g_registrations["D-AIPX"] = RegcodeRecord{"DLH", "A388", "CLH", false};
    LIGHT_AIRCRAFT.store(true);
    HELICOPTERS.store(true);
    HIGH_PERF_AIRCRAFT.store(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string answer(fuzz::text(data + 1, size - 1));
    g_rtTrafficClient.guid = "FUZZ-GUID";
    g_rtWeatherClient.guid = "FUZZ-GUID";
    switch (data[0] % 8) {
    case 0:
        lf_login(answer);
        break;
    case 1:
        lf_nearestMetar(answer);
        break;
    case 2:
        lf_weather(answer);
        break;
    case 3:
        lf_bufferedTraffic(answer);
        break;
    case 4:
        lf_liveEntries(answer, static_cast<std::uint8_t>(data[0] >> 3));
        break;
    case 5:
        lf_historySlices(answer);
        break;
    case 6:
        lf_parkedTraffic(answer);
        break;
    default:
        lf_parkedEntries(answer);
        break;
    }
    // The restart's resets, so that no input sees what an earlier one left.
    g_rtTrafficClient.resetOwnFields();
    gf_resetTraffic();
    return 0;
}
