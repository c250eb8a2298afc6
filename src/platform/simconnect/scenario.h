// The scenario of the embedded simulator, read from a JSON file (the program
// and the demo name it in ORVL_SIM_SCENARIO).
//
// A scenario gives the simulator (2020 or 2024, and so its application name),
// the user aircraft's start state, the flat ground elevation, where the
// installed aircraft are, what AI traffic of its own the simulator has, the
// JSON snapshot, faults, and a script of timed changes. Times of the script
// are seconds since the simulator started. Relative paths are taken from the
// scenario file's folder. Comments are allowed; unknown members are refused,
// so a misspelt one is not silently ignored. The format, with every member
// optional:
//
//   { "simulator": 2020,                       2020 "KittyHawk", 2024 "SunRise"
//     "application_name": "KittyHawk",         overrides the name above
//     "version": [11, 0, 282174, 999],
//     "frame_rate": 30, "ground_elevation_ft": 1416,
//     "packages": "Community", "titles": ["Extra Title"],
//     "running": true,                         false: in the menus, user at (0,0)
//     "user": { "object_id": 1, "title": "...", "atc_model": "...", "atc_id": "...",
//               "lat": 47.45, "lon": 8.56, "alt_ft": 1422, "on_ground": true,
//               "heading_deg": 280, "pitch_deg": 0, "bank_deg": 0,
//               "ground_speed_kt": 0, "vertical_speed_fpm": 0, "lights": 0,
//               "static_cg_ft": 6, "zulu": "2024-02-29T12:00:00Z" },
//     "ai": { "static_cg_ft": 8, "static_pitch_deg": 0.5, "max_objects": 1000 },
//     "traffic": [ { "title": "...", "tail": "...", "lat": .., "lon": .., "alt_ft": ..,
//                    "heading_deg": .., "on_ground": true } ],
//     "snapshot": { "path": "world.json", "interval_s": 1 },
//     "faults": { "refuse_open": 2 },
//     "script": [ { "at": 5, "move": { "ground_speed_kt": 15, "heading_deg": 90 } },
//                 { "at": 8, "teleport": { "lat": 48.35, "lon": 11.78 } },
//                 { "at": 10, "pause": true }, { "at": 12, "resume": true },
//                 { "at": 20, "flight_load": { "file": "x.FLT", "user": { ... } } },
//                 { "at": 25, "frame_rate": 20 },
//                 { "at": 30, "exception": 11 },
//                 { "at": 31, "fail_call": { "call": "SimConnect_AIRemoveObject", "count": 1,
//                                            "exception": 0 } },
//                 { "at": 32, "refuse_open": 1 },
//                 { "at": 60, "quit": true } ] }
#pragma once

#include "platform/simconnect/simconnect.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace simconnect {

// A scenario that cannot be used; the text names the file and the member.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parts of the user aircraft's state; what is not given stays as it is.
struct UserChange {
    std::optional<double> latitude, longitude;  // degrees
    std::optional<double> altitude;             // feet
    std::optional<bool> onGround;               // true puts it on the ground
    std::optional<double> heading, pitch, bank; // degrees
    std::optional<double> groundSpeed;          // knots
    std::optional<double> verticalSpeed;        // feet per minute
    std::optional<std::uint64_t> lights;
    std::optional<std::string> title, atcModel, atcId;
};

struct TrafficObject {
    std::string title;
    std::string tail;
    double latitude = 0.0, longitude = 0.0, altitude = 0.0, heading = 0.0; // degrees, feet
    bool onGround = false;
};

// A call the simulator fails: count times (-1 for ever); with an exception
// code other than 0 the call is accepted and answered by that exception,
// otherwise it returns E_FAIL.
struct CallFault {
    std::string call;
    int count = 1;
    DWORD exception = 0;
};

enum class ChangeKind {
    Move,
    Teleport,
    Pause,
    Resume,
    FlightLoad,
    FrameRate,
    Exception,
    FailCall,
    RefuseOpen,
    Quit
};

struct ScriptChange {
    double at = 0.0;
    ChangeKind kind = ChangeKind::Move;
    UserChange user;     // Move, Teleport, FlightLoad
    std::string file;    // FlightLoad
    float frameRate = 0; // FrameRate
    DWORD code = 0;      // Exception
    CallFault fault;     // FailCall
    int count = 0;       // RefuseOpen
};

struct Scenario {
    std::filesystem::path file;
    std::filesystem::path folder; // relative paths start here
    int simulator = 2020;
    std::string applicationName; // empty: by simulator
    std::array<DWORD, 4> version{11, 0, 282174, 999};
    float frameRate = 30.0f;
    double groundElevation = 0.0;
    std::filesystem::path packages;
    std::vector<std::string> titles;
    bool running = true;
    DWORD userObjectId = 1;
    UserChange user;
    double userStaticCg = 5.0; // feet
    std::int64_t zuluStart = 0;
    double aiStaticCg = 8.0;    // feet
    double aiStaticPitch = 0.0; // radians
    std::size_t maxObjects = 1000;
    std::vector<TrafficObject> traffic;
    std::filesystem::path snapshotPath;
    double snapshotInterval = 0.0; // seconds; 0 writes none
    int refuseOpen = 0;
    std::vector<ScriptChange> script; // in time order

    // "KittyHawk" for 2020, "SunRise" for 2024, unless overridden.
    std::string effectiveApplicationName() const;
};

// Both throw ScenarioError. The text form takes the name used in errors and
// the folder relative paths start from.
Scenario gf_loadScenario(const std::filesystem::path& file);
Scenario gf_parseScenario(std::string_view json, const std::filesystem::path& file);

} // namespace simconnect
