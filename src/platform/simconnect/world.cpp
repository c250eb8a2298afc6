/*
 * Moves the user aircraft, measures distances on a sphere and converts between calendar text and
 * Unix seconds. runFlight is what advances flightSeconds, and zuluNow adds that to zuluStart, so
 * the UTC clock stands still whenever the flight does. Heights are derived on demand from altitude
 * and the one ground elevation.
 */
#include "platform/simconnect/world.h"

#include "platform/units.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace simconnect {

namespace {

// One nautical mile is one minute of arc, and half a circle has 10800 minutes. runFlight's 60
// miles per degree rests on the same sphere.
constexpr double kEarthRadiusMetres = 10800.0 / g_pi * g_metresPerNm;

template <class Entry>
void lf_keepRecent(std::deque<Entry>& history, Entry entry) {
    history.push_back(std::move(entry));
    if (history.size() > kRecordedHistory)
        history.pop_front();
}

// Succeeds only when all length characters belong to the number, so "1a" fails. The caller must
// make sure that at + length lies within the text.
bool lf_number(std::string_view text, std::size_t at, std::size_t length, int& value) {
    const char* first = text.data() + at;
    const char* last = first + length;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

} // namespace

void SimObject::recordEvent(RecordedEvent event) {
    ++eventCount;
    lf_keepRecent(events, std::move(event));
}

void SimObject::recordDataSet(RecordedDataSet dataSet) {
    ++dataSetCount;
    lf_keepRecent(dataSets, std::move(dataSet));
}

const SimObject* World::find(DWORD id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

SimObject* World::find(DWORD id) {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

// The pointers lead into the objects map: they hold while this World lives and the object is not
// erased.
std::vector<const SimObject*> World::aiObjects() const {
    std::vector<const SimObject*> result;
    for (const auto& [id, object] : objects)
        if (!object.user)
            result.push_back(&object);
    return result;
}

double World::heightAboveGround(const SimObject& object) const {
    return std::max(0.0, object.altitude - groundElevation);
}

// With the ground at 100 ft and a static CG height of 4 ft, this holds up to an altitude of 105
// ft.
bool World::onGround(const SimObject& object) const {
    return heightAboveGround(object) <= object.staticCgHeight + 1.0;
}

std::int64_t World::zuluNow() const {
    return zuluStart + static_cast<std::int64_t>(std::floor(flightSeconds));
}

void World::runFlight(double seconds) {
    if (!running || seconds <= 0.0)
        return;
    flightSeconds += seconds;
    SimObject& user = userAircraft();
    // Dead reckoning on the sphere, good enough for the few miles a scenario
    // moves the aircraft between two answers.
    const double distanceNm = user.groundSpeed * seconds / 3600.0;
    // At 120 knots, 30 seconds cover 1 nm; heading north, that adds 1/60 degree. The clamp keeps
    // the latitude off the poles, where the division by its cosine below would blow up.
    user.latitude = std::clamp(user.latitude + distanceNm * std::cos(user.heading) / 60.0, -89.9, 89.9);
    const double east = distanceNm * std::sin(user.heading) / 60.0;
    // Degrees of longitude shrink with latitude: at 60 degrees north 1 nm east is 1/30 degree,
    // twice its value at the equator.
    user.longitude += east / std::max(std::cos(user.latitude * g_radiansPerDegree), 1e-6);
    if (user.longitude > 180.0)
        user.longitude -= 360.0;
    if (user.longitude < -180.0)
        user.longitude += 360.0;
    user.altitude += user.verticalSpeed * seconds;
    // The aircraft rests on the ground; it never sinks into it.
    user.altitude = std::max(user.altitude, groundElevation + user.staticCgHeight);
}

// Haversine formula. The squared sine of half the longitude difference makes a pair across the
// date line come out right: 179.5 and -179.5 count as one degree apart.
double gf_simDistanceMetres(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat2 - lat1) * g_radiansPerDegree;
    const double dLon = (lon2 - lon1) * g_radiansPerDegree;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(lat1 * g_radiansPerDegree) *
                                                                   std::cos(lat2 * g_radiansPerDegree) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1 for opposite points, and asin would then give NaN.
    return 2.0 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

ZuluDate gf_zuluDate(std::int64_t unixSeconds) {
    using namespace std::chrono;
    const sys_seconds time{seconds(unixSeconds)};
    // Rounds down, not towards zero, so times before 1970 work too: -1 is second 86399 of day 365
    // of 1969.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const sys_days newYear{date.year() / January / 1};
    ZuluDate result;
    result.secondsOfDay = (time - day).count();
    result.dayOfYear = (day - newYear).count() + 1;
    result.year = static_cast<int>(date.year());
    return result;
}

// unixSeconds is written only on success. The length is tested first, which makes the fixed
// positions below valid to read.
bool gf_parseZulu(std::string_view text, std::int64_t& unixSeconds) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return false;
    int y, mo, d, h, mi, s;
    if (!lf_number(text, 0, 4, y) || !lf_number(text, 5, 2, mo) || !lf_number(text, 8, 2, d) ||
        !lf_number(text, 11, 2, h) || !lf_number(text, 14, 2, mi) || !lf_number(text, 17, 2, s))
        return false;
    using namespace std::chrono;
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() knows month lengths and leap years, so 30 February is refused; a leap second written as
    // 60 is refused as well.
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return false;
    // For 1970-01-02T00:00:01Z this is 1 * 86400 + 1 = 86401.
    unixSeconds = sys_days(date).time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
    return true;
}

} // namespace simconnect
