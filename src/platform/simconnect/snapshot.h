// The world as JSON: what the demo writes at the scenario's interval for
// anyone who wants to watch the simulator, and what a test can compare.
//
//   { "time_s", "zulu", "running", "flight_started", "quit", "frame_rate",
//     "frames", "ground_elevation_ft", "removed_with_connection",
//     "user": object, "objects": [ object, ... ] }
//
// "removed_with_connection" counts the AI objects that left because their
// client closed its connection without removing them. The simulator writes
// the file at the scenario's interval, when a client closes its connection
// and when the process ends.
//
// An object: "id", "title", "atc_id", "atc_model", "lat", "lon", "alt_ft",
// "height_above_ground_ft", "on_ground", "heading_deg", "pitch_deg",
// "bank_deg", "ground_speed_kt", "lights"; for AI objects also "owner"
// (connection id, 0 for the simulator's own traffic), "ai_controlled",
// "frozen" { "lat_lon", "altitude", "attitude" }, "controls" { event or
// variable: last value }, "event_count", "events" (the latest, oldest first:
// { "t", "name", "data" }), "data_set_count", "last_data_set"
// { "t", "define", "values" }, and "flight_plans" [{ "path", "departure",
// "destination" }].
#pragma once

#include "platform/simconnect/world.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace simconnect {

// How many of an object's latest client events the JSON lists.
inline constexpr std::size_t kSnapshotEvents = 32;

nlohmann::json gf_worldJson(const World& world);
// Written to a temporary file beside the target and renamed into place, so a
// reader never sees half a snapshot. False when it cannot be written.
bool gf_writeWorldSnapshot(const World& world, const std::filesystem::path& path);

} // namespace simconnect
