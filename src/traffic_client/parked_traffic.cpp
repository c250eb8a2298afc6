/*
 * Requests the aircraft reported in a box around an airport and turns the JSON answer into a list
 * ordered by age. gf_fetchParkTraffic sets the box, lf_postParkedTraffic sends it and passes each
 * member of the answer to processLine, and lf_prepare then works on the finished list. The steps
 * share the client's parked fields: parkedEntry must hold the current member before its conversion
 * starts, and parked collects the accepted records. Until lf_prepare runs, a record's age field
 * holds the half-hour of its report, not an age.
 */
#include "traffic_client/parked_traffic.h"

#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/numeric.h"
#include "core/regcode_lookup.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "traffic_client/entry_fields.h"
#include "traffic_client/rt_request.h"
#include "traffic_client/traffic_box.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

// 3 nm: in degrees of latitude (3 x 1.852 / 111.2) and in feet.
constexpr double kBoxLatitude = 0.04996402877697842;
constexpr double kBoxFeet = 3.0 * g_feetPerNm;

enum Field : std::size_t { LAT = 0, LON = 1, STAND = 2, TYPE = 3, REGISTRATION = 4, TIME = 5, CALLSIGN = 6 };

// The data base's current designators of types the service reports by their
// family name.
std::string lf_renamedType(std::string type) {
    // Only an exact match is renamed: B747 becomes B744, while B748 passes through unchanged.
    static const std::pair<const char*, const char*> renames[] = {
        {"A380", "A388"}, {"B767", "B763"}, {"B747", "B744"}, {"B757", "B752"}};
    for (const auto& [from, to] : renames)
        if (type == from)
            return to;
    return type;
}

std::string lf_parkedCallsign(std::string callsign) {
    // The length is tested with a leading dot still in place: .ABCDEFG has 8 characters and
    // becomes ABCDEFG, while .ABCDEFGH has 9 and gives an empty callsign.
    if (callsign == "null" || callsign.find('@') != std::string::npos ||
        callsign.find("00000") != std::string::npos || callsign.size() > 8)
        return {};
    if (callsign.starts_with('.'))
        callsign.erase(0, 1);
    return callsign;
}

// Step 8: the data base knows the registration better than the report.
void lf_completeFromDataBase(ParkTrafficRecord& record) {
    if (record.registration.empty())
        return;
    // The candidates are tried in order and the first hit wins; without a hit the record keeps its
    // reported type and callsign.
    std::optional<RegcodeRecord> found;
    for (const std::string& key : gf_regcodeCandidates(record.registration))
        if (gf_findRegcodeRecord(found, key))
            break;
    if (!found)
        return;
    // Replaces even a type the report gave, so the type tests in lf_convert judge the data base's
    // value.
    record.airline = found->opr.empty() ? found->airl : found->opr;
    record.type = found->type;
    if (record.callsign.empty())
        record.callsign = record.registration;
}

bool lf_categoryWanted(const std::string& type) {
    switch (gf_typeCategory(type)) {
    case 1:
    case 2:
    case 3:
        return true;
    case 0:
        return LIGHT_AIRCRAFT.get();
    case 5:
        return HELICOPTERS.get();
    case 4:
        return HIGH_PERF_AIRCRAFT.get();
    default:
        return false;
    }
}

// False drops the entry silently. An exception drops it too, and processLine decides by its kind
// whether that is logged.
bool lf_convert(RtTrafficClient& client, const std::string& key, const ParkedFetchFrame& frame,
                ParkTrafficRecord& record) {
    const nlohmann::json& entry = client.parkedEntry;
    record.hexId = gf_parseHexId(key);
    if (record.hexId <= 10000)
        return false;
    // A report time that is no number raises the library's type error.
    const nlohmann::json& time = gf_entryField(entry, TIME);
    // The negated comparison also catches NaN, which fails every ordering. Casting a double beyond
    // the 64-bit range is undefined, so the limit is tested before the truncation.
    if (time.is_number_float() && !(std::fabs(time.get<double>()) < 1e15))
        throw std::out_of_range("report time out of range");
    const auto seconds = time.is_number_float() ? static_cast<std::int64_t>(std::trunc(time.get<double>()))
                                                : time.get<std::int64_t>();
    record.age = gf_halfHourOf(seconds);
    lf_readParkRegistration(client, record);
    record.type = lf_renamedType(gf_cleanType(gf_entryText(entry, TYPE)));
    record.lat = gf_entryFloat(entry, LAT);
    record.lon = gf_entryFloat(entry, LON);
    gf_checkPosition(record.lat, record.lon);
    record.callsign = lf_parkedCallsign(gf_entryText(entry, CALLSIGN));
    // Needs registration, type and callsign already read, and must come before the type tests
    // because it can change the type.
    lf_completeFromDataBase(record);
    if (record.type.empty() || !gf_isKnownType(record.type) || !lf_categoryWanted(record.type))
        return false;
    const nlohmann::json& stand = gf_entryField(entry, STAND);
    if (!stand.is_string())
        return false;
    record.stand = stand.get<std::string>();
    // When there is no user stand, userStand is empty, so a record whose stand is an empty string
    // is dropped as well.
    return record.stand != frame.reservedStand && record.stand != frame.userStand;
}

// Steps 4 to 7 of the fetch on the converted list.
void lf_prepare(std::vector<ParkTrafficRecord>& parked) {
    const int now = gf_currentHalfHour();
    for (auto& record : parked) {
        // Half-hours wrap at midnight: with now at 2 and a report at 46 the difference is -44, and
        // adding 48 gives an age of 4, two hours.
        record.age = now - record.age;
        if (record.age < 0)
            record.age += 48;
    }
    if (!RT_PARKTRAFFIC_ONLY.get())
        lf_dropOldParkTraffic(parked);
    // The loop below relies on ascending ages. The stable sort leaves equal ages in the answer's
    // key order, so the first key wins a tie.
    std::stable_sort(parked.begin(), parked.end(),
                     [](const ParkTrafficRecord& a, const ParkTrafficRecord& b) { return a.age < b.age; });
    // The youngest report per stand and per callsign.
    std::set<std::string> stands, callsigns;
    std::vector<ParkTrafficRecord> kept;
    kept.reserve(parked.size());
    for (auto& record : parked) {
        // A skipped record claims nothing: if X is kept at stand A, an older X at B is skipped,
        // and a still older Y at B can stay. Empty callsigns are not compared.
        if (stands.count(record.stand) || (!record.callsign.empty() && callsigns.count(record.callsign)))
            continue;
        stands.insert(record.stand);
        if (!record.callsign.empty())
            callsigns.insert(record.callsign);
        kept.push_back(std::move(record));
    }
    parked = std::move(kept);
}

void lf_readAnswer(RtTrafficClient& client, const nlohmann::json& answer, const ParkedFetchFrame& frame) {
    const auto data = answer.find("data");
    // Missing, null or empty data means no aircraft and is no error.
    if (data == answer.end() || data->empty())
        return;
    // Members come sorted by name; data that is no object raises the
    // library's error, which ends the conversion.
    for (auto member = data->begin(); member != data->end(); ++member) {
        const std::string key = member.key();
        client.parkedEntry = member.value();
        processLine(client, key, frame);
    }
}

} // namespace

void lf_readParkRegistration(RtTrafficClient& client, ParkTrafficRecord& record) {
    record.registration = gf_cleanRegistration(gf_entryText(client.parkedEntry, REGISTRATION));
}

std::size_t lf_dropOldParkTraffic(std::vector<ParkTrafficRecord>& parked) {
    const std::int32_t maxFit = MAX_FIT.get();
    // An age equal to the limit stays: with MAX_FIT at 6, a record of age 6 is kept and one of 7
    // goes.
    const auto old = std::remove_if(parked.begin(), parked.end(), [maxFit](const ParkTrafficRecord& record) {
        return record.age > maxFit;
    });
    const auto removed = static_cast<std::size_t>(parked.end() - old);
    parked.erase(old, parked.end());
    return removed;
}

void processLine(RtTrafficClient& client, const std::string& key, const ParkedFetchFrame& frame) {
    try {
        // The record is appended only after a full conversion, so an exception partway leaves no
        // half-filled entry in parked.
        ParkTrafficRecord record;
        if (lf_convert(client, key, frame, record))
            client.parked.push_back(std::move(record));
    } catch (const orv::SysErrorException&) {
        // No position: dropped without a word.
    } catch (const std::exception& e) {
        gf_log(fmt::format("exception in processLine: {}", e.what()));
    }
}

// False with code untouched means there is no login id. True does not prove that an answer came: a
// failed transfer or an unreadable answer also ends in true, with nothing converted.
bool lf_postParkedTraffic(RtTrafficClient& client, std::int32_t& code, const ParkedFetchFrame& frame) {
    if (client.guid.empty())
        return false;
    // Cleared before the request, so a failed one cannot leave the previous airport's aircraft in
    // the list.
    client.parkedAnswer.clear();
    client.parked.clear();
    try {
        const QueryBox& box = client.parkedBox;
        // Two decimals move an edge by up to 0.005 degrees, about 0.3 nm in latitude: a park
        // latitude of 52.31 gives top 52.35996, sent as 52.36.
        const std::string body = fmt::format(
            "GUID={}&top={:.2F}&bottom={:.2F}&left={:.2F}&right={:.2F}&querytype=parkedtraffic&toffset={}",
            gf_formValue(client.guid), box.top, box.bottom, box.left, box.right, client.toffset.load());
        std::string error;
        // An empty answer is read: its parse error is logged below.
        if (!gf_transferAnswered(
                gf_postRtRequest(client.parkedCurl, "/v4/traffic", body, client.parkedAnswer, error),
                "curl parkedtraffic code_pt", error, ""))
            return true;
        const nlohmann::json answer = nlohmann::json::parse(client.parkedAnswer);
        const std::int32_t status = gf_statusOf(answer);
        if (status != 200) {
            code = status;
            return false;
        }
        lf_readAnswer(client, answer, frame);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("parkedtraffic exception: {}", e.what()));
    }
    return true;
}

bool gf_fetchParkTraffic(const ParkedFetchFrame& frame) {
    RtTrafficClient& client = g_rtTrafficClient;
    const double halfPi = std::numbers::pi / 2.0;
    // The bearings are in radians, -pi/2 for west and pi/2 for east. The side edges are computed
    // from a distance because a degree of longitude shrinks towards the poles.
    client.parkedBox = QueryBox{frame.parkLat + kBoxLatitude, frame.parkLat - kBoxLatitude,
                                gf_destinationPoint(frame.parkLat, frame.parkLon, -halfPi, kBoxFeet).lon,
                                gf_destinationPoint(frame.parkLat, frame.parkLon, halfPi, kBoxFeet).lon};
    std::int32_t code = 0;
    // Only 400 and 403 throw; other failures are logged and return false, with code still 0 when
    // there was no login id.
    if (!lf_postParkedTraffic(client, code, frame)) {
        if (code == 400)
            throw orv::SysErrorException(400, "RT API parameter fault");
        if (code == 403)
            throw orv::SysErrorException(403, "No data for this license type");
        if (code == 401)
            gf_logError(
                fmt::format("RT Parked traffic: re-authentication to RT API is needed {}", g_shortName));
        else
            gf_logError(fmt::format("RT parkedtraffic error status: {}", code));
        return false;
    }
    lf_prepare(client.parked);
    return true;
}
