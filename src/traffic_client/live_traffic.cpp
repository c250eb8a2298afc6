#include "traffic_client/live_traffic.h"

#include "core/exceptions.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/numeric.h"
#include "core/settings.h"
#include "core/sim_events.h"
#include "traffic_client/entry_fields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The park airport's reach for aircraft on the ground, nm.
constexpr double kGroundReachNm = 5.0;
// Airborne aircraft this far above the park airport are left out while the
// range is at its airport value, feet.
constexpr double kAirportHeightLimit = 3000.0;

// Entry indices of the fields read.
enum Field : std::size_t {
    HEX = 0,
    LAT = 1,
    LON = 2,
    TRACK = 3,
    ALTITUDE = 4,
    GROUND_SPEED = 5,
    MARK = 7,
    TYPE = 8,
    REGISTRATION = 9,
    TIME = 10,
    ORIGIN = 11,
    DESTINATION = 12,
    CALLSIGN = 13,
    ON_GROUND = 14,
    VERTICAL_RATE = 15,
    SOURCE = 17,
    GEO_ALTITUDE = 18,
    TAS = 20,
    ROLL = 23,
    TRUE_HEADING = 25,
    CATEGORY = 28,
};

bool lf_readRegistration(RtTrafficClient& client, LiveTrafficRecord& record) {
    record.registration = gf_cleanRegistration(gf_entryText(client.entry, REGISTRATION));
    // A registration-less entry of this source is a duplicate of another.
    return !(record.registration.empty() && gf_entryText(client.entry, MARK) == "F");
}

bool lf_acceptCategory(RtTrafficClient& client, LiveTrafficRecord& record) {
    const std::string category = gf_entryText(client.entry, CATEGORY);
    for (const char* vehicle : {"B1", "B2", "B4", "C1", "C2"})
        if (category == vehicle)
            return false;
    if (!record.type.empty() && record.type.size() <= 4) {
        for (const char* notAnAirliner : {"GRND", "GLID", "SERV", "BALL", "PARA", "SHIP"})
            if (record.type == notAnAirliner)
                return false;
    }
    return true;
}

bool lf_readHexId(RtTrafficClient& client, LiveTrafficRecord& record) {
    const std::string text = gf_entryText(client.entry, HEX);
    record.hexId = text.empty() ? 0 : gf_parseHexId(text);
    // The program's own static aircraft use the numbers up to 10000.
    return record.hexId > 10000;
}

void lf_readHeading(RtTrafficClient& client, LiveTrafficRecord& record) {
    if (gf_entryText(client.entry, SOURCE) != "adsb_icao")
        return;
    // A source that leaves the heading out has none; only a reported 0 is
    // north.
    const auto reported = gf_entryNumber(client.entry, TRUE_HEADING);
    if (!reported)
        return;
    const double degrees = *reported;
    if (degrees > 360.0)
        throw orv::SysErrorException(746, fmt::format("true heading:{:.2F}", degrees));
    if (degrees < 0.0)
        return;
    record.heading = degrees == 0.0 ? g_twoPi : degrees * g_radiansPerDegree;
    record.headingValid = true;
    record.trueHeading = true;
}

// The service's on-ground flag, a number or a boolean: true on the ground,
// false airborne, nothing when the entry does not say.
std::optional<bool> lf_onGroundFlag(const nlohmann::json& entry) {
    const nlohmann::json& flag = gf_entryField(entry, ON_GROUND);
    if (flag.is_boolean())
        return flag.get<bool>();
    if (flag.is_number())
        return flag.get<double>() == 1.0;
    return std::nullopt;
}

void lf_correctAltitude(RtTrafficClient& client, LiveTrafficRecord& record,
                        const LiveConversionFrame& frame) {
    const auto reported = gf_entryNumber(client.entry, ALTITUDE);
    const double raw = reported ? *reported : gf_entryNumber(client.entry, GEO_ALTITUDE).value_or(0.0);
    record.altitude = 0.0;
    if (raw > 0.0) {
        const double corrected = std::max(0.0, raw + (frame.qnh - g_standardQnh) * 30.0);
        record.altitude = corrected;
        if (corrected > 0.0 && corrected < 14000.0) {
            const double reference = frame.parkElevationValid ? frame.parkElevation : -1000.0;
            const double d = corrected - reference;
            const double gs = record.groundSpeed;
            if (!record.groundSpeedKnown) {
                // Without a speed only the band where every speed up to 120 kt
                // is on the ground can be told; the intake judges the rest by
                // the progress of the positions.
                if (d <= 45.0)
                    record.altitude = 0.0;
            } else if ((d <= 0.0 && !(gs > 120.0 && lf_onGroundFlag(client.entry) == false)) ||
                       (d <= 45.0 && gs <= 120.0) || (d <= 90.0 && gs <= 80.0) ||
                       (d <= 120.0 && gs <= 43.0)) {
                // Reported airborne at a take-off's speed, a barometric
                // altitude a few feet low does not put the aircraft back on
                // the runway.
                record.altitude = 0.0;
            }
        }
    }
    // A report of being on the ground is believed whatever the altitude says
    // (barometric altitudes of another day's pressure, stale speeds).
    if (record.reportedOnGround || (record.groundSpeedKnown && record.groundSpeed <= 35.0))
        record.altitude = 0.0;
}

void lf_announceBlock(RtTrafficClient& client, const LiveTrafficRecord& record, const std::string& blocked) {
    if (client.blockNoticeArmed.load()) {
        client.blockNoticeArmed.store(false);
        client.lastBlockedCallsign = blocked;
        SimEvent event;
        event.hexId = record.hexId;
        event.kind = SIM_EVENT_BLOCKED;
        gf_postSimEvent(event);
        gf_showMessage("Reader: Live aircraft " + client.lastBlockedCallsign + " blocked", true);
    } else if (blocked != client.lastBlockedCallsign) {
        gf_showMessage("Reader: Live aircraft " + client.lastBlockedCallsign + " no longer blocked", true);
        client.blockNoticeArmed.store(true);
        client.lastBlockedCallsign.clear();
    }
}

bool lf_readCallsign(RtTrafficClient& client, LiveTrafficRecord& record, const LiveConversionFrame& frame) {
    record.callsign = gf_entryText(client.entry, CALLSIGN);
    // ranges::find: GCC 12 at -O3 reports a false overread for string::find here.
    if (record.callsign == "null" || std::ranges::find(record.callsign, '@') != record.callsign.end()) {
        record.callsign.clear();
        return true;
    }
    if (record.callsign.starts_with("TOW ") || record.callsign == "ERARMTR0")
        return false;
    if (!frame.blockCallsign.empty() && frame.blockCallsign == record.callsign) {
        lf_announceBlock(client, record, frame.blockCallsign);
        return false;
    }
    return true;
}

void lf_collectIds(RtTrafficClient& client, const LiveTrafficRecord& record) {
    if (!client.collectingIds.load())
        return;
    std::lock_guard lock(client.mutex);
    if (!record.callsign.empty())
        client.collectedCallsigns.insert(record.callsign);
    client.collectedHexIds.insert(record.hexId);
}

double lf_defaultTas(double altitude) {
    if (altitude <= 2000.0)
        return 180.0;
    if (altitude <= 5000.0)
        return 220.0;
    if (altitude <= 10000.0)
        return 250.0;
    if (altitude <= 20000.0)
        return 350.0;
    return 430.0;
}

std::string lf_airportCode(std::string code) {
    return code == "null" ? std::string() : code;
}

// Steps 1 to 22; false: the entry is dropped.
bool lf_convert(RtTrafficClient& client, const LiveConversionFrame& frame, LiveTrafficRecord& record) {
    const nlohmann::json& entry = client.entry;
    record.time = gf_entryFloat(entry, TIME);
    client.timeStamp.store(record.time);
    if (!lf_readRegistration(client, record))
        return false;
    record.type = gf_cleanType(gf_entryText(entry, TYPE));
    if (!lf_acceptCategory(client, record))
        return false;
    record.lat = gf_entryFloat(entry, LAT);
    record.lon = gf_entryFloat(entry, LON);
    gf_checkPosition(record.lat, record.lon);
    if (gf_distanceNm(frame.refLat, frame.refLon, record.lat, record.lon) > frame.rangeNm)
        return false;
    lf_readHeading(client, record);
    if (!lf_readHexId(client, record))
        return false;
    const auto groundSpeed = gf_entryNumber(entry, GROUND_SPEED);
    record.groundSpeed = groundSpeed.value_or(0.0);
    record.groundSpeedKnown = groundSpeed.has_value();
    record.reportedOnGround = lf_onGroundFlag(entry).value_or(false);
    lf_correctAltitude(client, record, frame);
    record.airborne = record.altitude > 0.0;
    if (record.airborne && frame.autoRangeAtAirport && frame.parkStandsLoaded &&
        record.altitude - frame.parkElevation > kAirportHeightLimit)
        return false;
    if (!lf_readCallsign(client, record, frame))
        return false;
    if (record.registration.empty() && record.callsign.empty())
        return false;
    lf_collectIds(client, record);
    if (!record.airborne && (!frame.parkAirport || gf_distanceNm(frame.parkLat, frame.parkLon, record.lat,
                                                                 record.lon) > kGroundReachNm))
        return false;
    const auto track = gf_entryNumber(entry, TRACK);
    record.track = track.value_or(0.0);
    record.trackKnown = track && *track != 0.0;
    if (!record.trackKnown && record.headingValid) {
        record.track = record.heading / g_radiansPerDegree;
        record.trackKnown = true;
    }
    record.verticalRate = gf_entryNumber(entry, VERTICAL_RATE).value_or(0.0);
    record.origin = lf_airportCode(gf_entryText(entry, ORIGIN));
    record.destination = lf_airportCode(gf_entryText(entry, DESTINATION));
    if (record.airborne) {
        const auto roll = gf_entryNumber(entry, ROLL);
        if (roll && *roll != 0.0 && *roll != -1.0) {
            record.roll = -(*roll * g_radiansPerDegree);
            record.rollValid = true;
        }
    }
    const auto tas = gf_entryNumber(entry, TAS);
    record.tas = tas && *tas != -1.0 ? *tas : lf_defaultTas(record.altitude);
    return true;
}

} // namespace

LiveConversionFrame gf_liveConversionFrame(RtTrafficClient& client) {
    LiveConversionFrame frame;
    {
        std::lock_guard lock(client.mutex);
        frame.refLat = client.refLat;
        frame.refLon = client.refLon;
    }
    frame.rangeNm = g_rangeNm.load();
    if (client.parkElevationValid.load(std::memory_order_acquire)) {
        frame.parkElevation = client.parkElevation.load(std::memory_order_relaxed);
        frame.parkElevationValid = true;
    }
    frame.blockCallsign = BLOCK_CALLSIGN.get();
    frame.qnh = client.qnh.load();
    return frame;
}

void processLine(RtTrafficClient& client, const LiveConversionFrame& frame) {
    try {
        LiveTrafficRecord record;
        if (lf_convert(client, frame, record))
            client.live.push_back(std::move(record));
    } catch (const orv::SysErrorException&) {
        // A position or heading no aircraft can have: the entry is dropped
        // without a word.
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in processLine: {}", e.what()));
    }
}
