/*
 * Turns a World value into JSON and writes it to disk. gf_worldJson takes the world's own fields
 * and passes the user aircraft and each AI object through one shared helper, which returns early
 * for the user. gf_writeWorldSnapshot dumps that tree as indented text and leaves the swap of the
 * file to gf_replaceTextFile. Nothing here keeps state or changes the world.
 */
#include "platform/simconnect/snapshot.h"

#include "platform/simconnect/text.h"
#include "platform/units.h"

#include <fmt/format.h>

#include <cmath>

namespace simconnect {

namespace {

using json = nlohmann::json;

// Gives the day as its number in the year, not as month and day: noon on 29 February 2024 has
// 43200 seconds of the day and reads "2024 day 60 12:00:00Z".
std::string lf_zuluText(std::int64_t unixSeconds) {
    const ZuluDate date = gf_zuluDate(unixSeconds);
    return fmt::format("{} day {} {:02}:{:02}:{:02}Z", date.year, date.dayOfYear, date.secondsOfDay / 3600,
                       date.secondsOfDay / 60 % 60, date.secondsOfDay % 60);
}

json lf_objectJson(const World& world, const SimObject& object) {
    json out = {{"id", object.id},
                {"title", object.title},
                {"atc_id", object.atcId},
                {"atc_model", object.atcModel},
                {"lat", object.latitude},
                {"lon", object.longitude},
                {"alt_ft", object.altitude},
                {"height_above_ground_ft", world.heightAboveGround(object)},
                {"on_ground", world.onGround(object)},
                {"heading_deg", object.heading * g_degreesPerRadian},
                {"pitch_deg", object.pitch * g_degreesPerRadian},
                {"bank_deg", object.bank * g_degreesPerRadian},
                {"ground_speed_kt", object.groundSpeed},
                {"lights", object.lights}};
    // The user aircraft's object ends here, so a reader must not expect the members below in
    // "user".
    if (object.user)
        return out;
    out["owner"] = object.owner;
    out["ai_controlled"] = object.aiControlled;
    out["frozen"] = {{"lat_lon", object.frozenLatLon},
                     {"altitude", object.frozenAltitude},
                     {"attitude", object.frozenAttitude}};
    out["controls"] = object.controls;
    out["event_count"] = object.eventCount;
    // Starts as an explicit array, so an object without events is written with [] and not null.
    json events = json::array();
    // Skips the older events: with 40 held and a limit of 32, first is 8 and entries 8 to 39 are
    // listed. With 32 or fewer it is 0, which also keeps the unsigned subtraction from wrapping.
    // "event_count" counts every recorded event and can exceed the list's length.
    const std::size_t first =
        object.events.size() > kSnapshotEvents ? object.events.size() - kSnapshotEvents : 0;
    for (std::size_t i = first; i < object.events.size(); ++i) {
        const RecordedEvent& event = object.events[i];
        events.push_back({{"t", event.time}, {"name", event.name}, {"data", event.data}});
    }
    out["events"] = std::move(events);
    out["data_set_count"] = object.dataSetCount;
    // Without a recorded data set the "last_data_set" member is left out altogether, not written
    // as null.
    if (!object.dataSets.empty()) {
        const RecordedDataSet& last = object.dataSets.back();
        // Keyed by variable name, so a name that occurs twice in the set keeps its later value.
        json values = json::object();
        for (const auto& [name, value] : last.values)
            values[name] = value;
        out["last_data_set"] = {{"t", last.time}, {"define", last.defineId}, {"values", std::move(values)}};
    }
    json plans = json::array();
    for (const RecordedFlightPlan& plan : object.flightPlans)
        plans.push_back(
            {{"path", plan.path}, {"departure", plan.departure}, {"destination", plan.destination}});
    out["flight_plans"] = std::move(plans);
    return out;
}

} // namespace

// The world must hold its user aircraft: userAircraft() looks it up with at(), which throws when
// the id is absent.
json gf_worldJson(const World& world) {
    json objects = json::array();
    for (const SimObject* object : world.aiObjects())
        objects.push_back(lf_objectJson(world, *object));
    return {{"time_s", world.clockSeconds},
            {"zulu", lf_zuluText(world.zuluNow())},
            {"running", world.running},
            {"flight_started", world.flightStarted},
            {"quit", world.quit},
            {"frame_rate", world.frameRate},
            {"frames", world.frames},
            {"ground_elevation_ft", world.groundElevation},
            {"removed_with_connection", world.removedWithConnection},
            {"user", lf_objectJson(world, world.userAircraft())},
            {"objects", std::move(objects)}};
}

bool gf_writeWorldSnapshot(const World& world, const std::filesystem::path& path) {
    // A client may send any bytes as a tail number and any bits as a number:
    // invalid UTF-8 is replaced and non-finite numbers are written as null,
    // so the file stays valid JSON.
    const std::string text = gf_worldJson(world).dump(2, ' ', false, json::error_handler_t::replace);
    return gf_replaceTextFile(path, text + "\n");
}

} // namespace simconnect
