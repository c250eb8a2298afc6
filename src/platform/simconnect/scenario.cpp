/*
 * Turns a scenario's JSON text into a checked Scenario, or throws a ScenarioError that names the
 * file. gf_loadScenario reads the file, gf_parseScenario parses it and translates the JSON
 * library's exceptions, and lf_read walks the members. Each JSON object is wrapped in a Reader,
 * which refuses unknown members and hands out typed, optional values; the lf_read functions add
 * defaults and ranges. Readers only refer to the JSON, so the parsed root has to outlive them, and
 * the scenario's folder must be set before any relative path is resolved.
 */
#include "platform/simconnect/scenario.h"

#include "platform/simconnect/world.h"
#include "platform/units.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace simconnect {

namespace {

using json = nlohmann::json;

// Reads one JSON object's members; every error names the file and the path of
// the member, and members the format does not know are refused, so that a
// misspelt name does not pass unnoticed.
class Reader {
public:
    // Keeps a reference to the value, not a copy. Refusing anything but an object here lets the
    // other methods look up members without checking again.
    Reader(const json& value, std::string file, std::string where)
        : m_value(value), m_file(std::move(file)), m_where(std::move(where)) {
        if (!m_value.is_object())
            fail("", "must be an object");
    }

    [[noreturn]] void fail(std::string_view member, std::string_view problem) const {
        // An empty member stands for the object itself: in "traffic[0]" the member "lat" is
        // reported as "traffic[0].lat", and an empty one as "traffic[0]".
        const std::string path = member.empty() ? m_where : m_where + "." + std::string(member);
        throw ScenarioError(fmt::format("{}: {} {}", m_file, path.empty() ? "the scenario" : path, problem));
    }

    // Has to be called by each reading function itself, since nothing else notices an unknown
    // member. A new member of the format must be added to the list of its object.
    void allow(std::initializer_list<std::string_view> members) const {
        for (const auto& [key, value] : m_value.items())
            if (std::find(members.begin(), members.end(), key) == members.end())
                fail(key, "is not a known member");
    }

    bool has(const char* member) const { return m_value.contains(member); }
    const json& at(const char* member) const { return m_value.at(member); }
    // The member must exist: callers ask has() first. The new Reader carries the longer path, so
    // errors deeper down still name their full place.
    Reader object(const char* member) const { return Reader(at(member), m_file, path(member)); }

    // An absent member gives an empty optional, which leaves the default to the caller; a member
    // that is present with the wrong type, null included, is an error. The other typed readers
    // below do the same.
    std::optional<double> number(const char* member) const {
        if (!has(member))
            return std::nullopt;
        if (!at(member).is_number())
            fail(member, "must be a number");
        const double value = at(member).get<double>();
        if (!std::isfinite(value))
            fail(member, "must be a finite number");
        return value;
    }

    // Both bounds are allowed values. The number must be written as a whole one: 5 passes, while
    // 5.0 is a floating-point value to the JSON library and is refused.
    std::optional<std::int64_t> integer(const char* member, std::int64_t low, std::int64_t high) const {
        if (!has(member))
            return std::nullopt;
        if (!at(member).is_number_integer())
            fail(member, "must be a whole number");
        const auto value = at(member).get<std::int64_t>();
        if (value < low || value > high)
            fail(member, fmt::format("must be from {} to {}", low, high));
        return value;
    }

    std::optional<bool> boolean(const char* member) const {
        if (!has(member))
            return std::nullopt;
        if (!at(member).is_boolean())
            fail(member, "must be true or false");
        return at(member).get<bool>();
    }

    std::optional<std::string> text(const char* member) const {
        if (!has(member))
            return std::nullopt;
        if (!at(member).is_string())
            fail(member, "must be a text");
        return at(member).get<std::string>();
    }

    const std::string& file() const { return m_file; }
    std::string path(std::string_view member) const {
        return m_where.empty() ? std::string(member) : m_where + "." + std::string(member);
    }

private:
    const json& m_value;
    std::string m_file;
    std::string m_where;
};

// A relative path counts from the given folder, not from the process's current directory, so a
// scenario works wherever the program is started.
std::filesystem::path lf_resolve(const std::filesystem::path& folder, const std::string& path) {
    const std::filesystem::path given = win32::pathFromText(path);
    return given.is_absolute() ? given : folder / given;
}

// Members that are left out stay unset in the result, which keeps "not mentioned" apart from zero.
// Start states, moves, teleports and flight loads are all read here.
UserChange lf_readUser(const Reader& r) {
    r.allow({"lat", "lon", "alt_ft", "on_ground", "heading_deg", "pitch_deg", "bank_deg", "ground_speed_kt",
             "vertical_speed_fpm", "lights", "title", "atc_model", "atc_id"});
    UserChange user;
    user.latitude = r.number("lat");
    // The limits themselves pass: 90 is accepted, 90.5 is not. The optional is tested first
    // because an absent latitude has no value to compare.
    if (user.latitude && std::abs(*user.latitude) > 90.0)
        r.fail("lat", "must be from -90 to 90");
    user.longitude = r.number("lon");
    if (user.longitude && std::abs(*user.longitude) > 180.0)
        r.fail("lon", "must be from -180 to 180");
    user.altitude = r.number("alt_ft");
    user.onGround = r.boolean("on_ground");
    user.heading = r.number("heading_deg");
    user.pitch = r.number("pitch_deg");
    user.bank = r.number("bank_deg");
    user.groundSpeed = r.number("ground_speed_kt");
    user.verticalSpeed = r.number("vertical_speed_fpm");
    if (auto lights = r.integer("lights", 0, 0xFFFF))
        user.lights = static_cast<std::uint64_t>(*lights);
    user.title = r.text("title");
    user.atcModel = r.text("atc_model");
    user.atcId = r.text("atc_id");
    return user;
}

// Reads only the three start-only members; the rest of the list is allowed here because
// lf_userMembers reads it from the same object. A member added to lf_readUser must be added to
// this list too, or the start state will refuse it.
void lf_readStartUser(const Reader& r, Scenario& scenario) {
    r.allow({"object_id", "static_cg_ft", "zulu", "lat", "lon", "alt_ft", "on_ground", "heading_deg",
             "pitch_deg", "bank_deg", "ground_speed_kt", "vertical_speed_fpm", "lights", "title", "atc_model",
             "atc_id"});
    if (auto id = r.integer("object_id", 1, 1000000))
        scenario.userObjectId = static_cast<DWORD>(*id);
    scenario.userStaticCg = r.number("static_cg_ft").value_or(scenario.userStaticCg);
    // gf_parseZulu writes the start time straight into the scenario, replacing the current time
    // that lf_read put there.
    if (auto zulu = r.text("zulu"))
        if (!gf_parseZulu(*zulu, scenario.zuluStart))
            r.fail("zulu", "must be a UTC time like \"2024-02-29T12:00:00Z\"");
}

// The start state is read by the same rules as a later change, once the
// start-only members are taken out.
UserChange lf_userMembers(const json& value, const Reader& r, const char* member) {
    // Erasing works on a copy, as the root is still being read. The Reader below refers to this
    // copy, which lives until lf_readUser has returned; the original path is passed on so that
    // errors still say "user.lat".
    json copy = value;
    for (const char* startOnly : {"object_id", "static_cg_ft", "zulu"})
        copy.erase(startOnly);
    return lf_readUser(Reader(copy, r.file(), r.path(member)));
}

void lf_readAi(const Reader& r, Scenario& scenario) {
    r.allow({"static_cg_ft", "static_pitch_deg", "max_objects"});
    scenario.aiStaticCg = r.number("static_cg_ft").value_or(scenario.aiStaticCg);
    // The file gives degrees and the scenario holds radians. The default is turned into degrees
    // first so that one multiplication serves both cases: 2 degrees become about 0.035, and an
    // absent member gives the old value back.
    scenario.aiStaticPitch =
        r.number("static_pitch_deg").value_or(scenario.aiStaticPitch / g_radiansPerDegree) *
        g_radiansPerDegree;
    if (auto max = r.integer("max_objects", 0, 100000))
        scenario.maxObjects = static_cast<std::size_t>(*max);
}

TrafficObject lf_readTraffic(const Reader& r) {
    r.allow({"title", "tail", "lat", "lon", "alt_ft", "heading_deg", "on_ground"});
    TrafficObject object;
    object.title = r.text("title").value_or("");
    object.tail = r.text("tail").value_or("");
    // Position is the only thing without a default. The check must come before the two
    // dereferences below, which rely on the members being there.
    if (!r.has("lat") || !r.has("lon"))
        r.fail("", "needs lat and lon");
    object.latitude = *r.number("lat");
    object.longitude = *r.number("lon");
    object.altitude = r.number("alt_ft").value_or(0.0);
    object.heading = r.number("heading_deg").value_or(0.0);
    object.onGround = r.boolean("on_ground").value_or(false);
    return object;
}

// The calls a fault can make fail.
constexpr std::array<std::string_view, 19> kCalls = {
    "SimConnect_Open",
    "SimConnect_Close",
    "SimConnect_CallDispatch",
    "SimConnect_GetLastSentPacketID",
    "SimConnect_AddToDataDefinition",
    "SimConnect_ClearDataDefinition",
    "SimConnect_RequestDataOnSimObject",
    "SimConnect_RequestDataOnSimObjectType",
    "SimConnect_SetDataOnSimObject",
    "SimConnect_AICreateNonATCAircraft",
    "SimConnect_AIRemoveObject",
    "SimConnect_AIReleaseControl",
    "SimConnect_AISetAircraftFlightPlan",
    "SimConnect_MapClientEventToSimEvent",
    "SimConnect_AddClientEventToNotificationGroup",
    "SimConnect_SetNotificationGroupPriority",
    "SimConnect_TransmitClientEvent",
    "SimConnect_SubscribeToSystemEvent",
    "SimConnect_UnsubscribeFromSystemEvent",
};

// A missing "call" becomes an empty name, which is not in kCalls, so it fails with the same
// message as a misspelt one. A count left out means 1, and an exception left out means 0.
CallFault lf_readFault(const Reader& r) {
    r.allow({"call", "count", "exception"});
    CallFault fault;
    fault.call = r.text("call").value_or("");
    if (std::find(kCalls.begin(), kCalls.end(), fault.call) == kCalls.end())
        r.fail("call", "must name a SimConnect_ function");
    fault.count = static_cast<int>(r.integer("count", -1, 1000000).value_or(1));
    fault.exception = static_cast<DWORD>(r.integer("exception", 0, 1000).value_or(0));
    return fault;
}

// An entry is a time and exactly one change, such as {"at": 5, "pause": true}. The change is found
// first, and its value is then read by the rules of its kind.
ScriptChange lf_readChange(const Reader& r) {
    ScriptChange change;
    if (!r.has("at"))
        r.fail("", "needs \"at\"");
    change.at = *r.number("at");
    if (change.at < 0)
        r.fail("at", "must not be negative");
    static const std::initializer_list<std::pair<const char*, ChangeKind>> kinds = {
        {"move", ChangeKind::Move},
        {"teleport", ChangeKind::Teleport},
        {"pause", ChangeKind::Pause},
        {"resume", ChangeKind::Resume},
        {"flight_load", ChangeKind::FlightLoad},
        {"frame_rate", ChangeKind::FrameRate},
        {"exception", ChangeKind::Exception},
        {"fail_call", ChangeKind::FailCall},
        {"refuse_open", ChangeKind::RefuseOpen},
        {"quit", ChangeKind::Quit}};
    const char* found = nullptr;
    // Goes through all kinds even after a hit, so that a second one is noticed: "pause" together
    // with "quit" is refused with an error on "quit" that mentions "pause".
    for (const auto& [name, kind] : kinds) {
        if (!r.has(name))
            continue;
        if (found != nullptr)
            r.fail(name, fmt::format("cannot share an entry with \"{}\"", found));
        found = name;
        change.kind = kind;
    }
    if (found == nullptr)
        r.fail("", "names no change");
    // Only now is the entry's one permitted member known besides "at"; anything else left in it is
    // a misspelling.
    r.allow({"at", found});
    switch (change.kind) {
    case ChangeKind::Move:
    case ChangeKind::Teleport:
        change.user = lf_readUser(r.object(found));
        break;
    case ChangeKind::FlightLoad: {
        // Both members are optional: without "file" the name stays empty, and without "user" the
        // load changes nothing in the user's state.
        const Reader load = r.object(found);
        load.allow({"file", "user"});
        change.file = load.text("file").value_or("");
        if (load.has("user"))
            change.user = lf_readUser(load.object("user"));
        break;
    }
    case ChangeKind::FrameRate: {
        // The member is known to be present, so number() either returns a value or throws, and the
        // dereference has something to read. The two integer cases below rely on the same.
        const double rate = *r.number(found);
        if (rate < 1.0 || rate > 1000.0)
            r.fail(found, "must be from 1 to 1000");
        change.frameRate = static_cast<float>(rate);
        break;
    }
    case ChangeKind::Exception:
        change.code = static_cast<DWORD>(*r.integer(found, 0, 1000));
        break;
    case ChangeKind::FailCall:
        change.fault = lf_readFault(r.object(found));
        break;
    case ChangeKind::RefuseOpen:
        change.count = static_cast<int>(*r.integer(found, 0, 1000000));
        break;
    default:
        // Pause, resume and quit carry no data, so their value must be true. A false would name a
        // change and deny it at once, and is refused.
        if (!r.boolean(found).value_or(false))
            r.fail(found, "must be true");
        break;
    }
    return change;
}

void lf_readTop(const Reader& r, Scenario& s) {
    r.allow({"simulator", "application_name", "version", "frame_rate", "ground_elevation_ft", "packages",
             "titles", "running", "user", "ai", "traffic", "snapshot", "faults", "script"});
    // The range gives the first error for far-off years; the second check refuses 2021 to 2023,
    // which lie within it.
    if (auto simulator = r.integer("simulator", 2020, 2024)) {
        if (*simulator != 2020 && *simulator != 2024)
            r.fail("simulator", "must be 2020 or 2024");
        s.simulator = static_cast<int>(*simulator);
        // Must come before "version" is read, so that a version written in the file replaces this
        // default.
        if (s.simulator == 2024)
            s.version = {12, 1, 282174, 999};
    }
    s.applicationName = r.text("application_name").value_or("");
    if (r.has("version")) {
        const json& version = r.at("version");
        if (!version.is_array() || version.size() != 4)
            r.fail("version", "must be four whole numbers");
        for (std::size_t i = 0; i < 4; ++i) {
            // The JSON library keeps whole numbers without a sign as unsigned, so this one test
            // refuses negative numbers, fractions and texts.
            if (!version[i].is_number_unsigned())
                r.fail("version", "must be four whole numbers");
            s.version[i] = version[i].get<DWORD>();
        }
    }
    if (auto rate = r.number("frame_rate")) {
        if (*rate < 1.0 || *rate > 1000.0)
            r.fail("frame_rate", "must be from 1 to 1000");
        s.frameRate = static_cast<float>(*rate);
    }
    s.groundElevation = r.number("ground_elevation_ft").value_or(0.0);
    if (auto packages = r.text("packages"))
        s.packages = lf_resolve(s.folder, *packages);
    if (r.has("titles")) {
        for (const json& title : r.at("titles")) {
            if (!title.is_string())
                r.fail("titles", "must be a list of texts");
            s.titles.push_back(title.get<std::string>());
        }
    }
    // A scenario that does not say otherwise starts with the simulator running.
    s.running = r.boolean("running").value_or(true);
}

Scenario lf_read(const json& root, const std::filesystem::path& file) {
    Scenario s;
    s.file = file;
    s.folder = file.parent_path();
    // The present time is the default start; "zulu" in the user object replaces it later.
    s.zuluStart = static_cast<std::int64_t>(std::time(nullptr));
    const Reader r(root, file.string(), "");
    lf_readTop(r, s);
    // The same object is read twice: first for its start-only members, then, without them, as an
    // ordinary user change.
    if (r.has("user")) {
        lf_readStartUser(r.object("user"), s);
        s.user = lf_userMembers(r.at("user"), r, "user");
    }
    if (r.has("ai"))
        lf_readAi(r.object("ai"), s);
    if (r.has("traffic")) {
        if (!r.at("traffic").is_array())
            r.fail("traffic", "must be a list");
        // The index goes into the path, so an error in the third object is reported at
        // "traffic[2]".
        for (std::size_t i = 0; i < r.at("traffic").size(); ++i)
            s.traffic.push_back(
                lf_readTraffic(Reader(r.at("traffic")[i], r.file(), fmt::format("traffic[{}]", i))));
    }
    if (r.has("snapshot")) {
        const Reader snapshot = r.object("snapshot");
        snapshot.allow({"path", "interval_s"});
        // The presence of "snapshot" sets the path: an empty object means "world.json" beside the
        // scenario file, with an interval of one second.
        s.snapshotPath = lf_resolve(s.folder, snapshot.text("path").value_or("world.json"));
        s.snapshotInterval = snapshot.number("interval_s").value_or(1.0);
        // Not more often than frames come at the highest rate: closer
        // snapshots (below a microsecond none apart at all) would leave the
        // simulator writing files and doing nothing else.
        if (s.snapshotInterval < 0.001)
            snapshot.fail("interval_s", "must be at least 0.001");
    }
    if (r.has("faults")) {
        const Reader faults = r.object("faults");
        faults.allow({"refuse_open"});
        s.refuseOpen = static_cast<int>(faults.integer("refuse_open", 0, 1000000).value_or(0));
    }
    if (r.has("script")) {
        if (!r.at("script").is_array())
            r.fail("script", "must be a list");
        for (std::size_t i = 0; i < r.at("script").size(); ++i)
            s.script.push_back(
                lf_readChange(Reader(r.at("script")[i], r.file(), fmt::format("script[{}]", i))));
        // The file may list changes in any order; afterwards the earliest comes first. The sort is
        // stable, so two changes with the same "at" keep their order in the file, which matters
        // for a move and a pause at one moment.
        std::stable_sort(s.script.begin(), s.script.end(),
                         [](const ScriptChange& a, const ScriptChange& b) { return a.at < b.at; });
    }
    return s;
}

} // namespace

// A name in the file wins over the simulator's usual one, which depends on the year. The choice is
// made at each call and the stored name stays empty.
std::string Scenario::effectiveApplicationName() const {
    if (!applicationName.empty())
        return applicationName;
    return simulator == 2024 ? "SunRise" : "KittyHawk";
}

Scenario gf_parseScenario(std::string_view text, const std::filesystem::path& file) {
    json root;
    try {
        // The arguments after the text mean no callback, errors by exception, and comments in the
        // file skipped.
        root = json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& error) {
        // This handler has to stand before the general one, since parse_error derives from
        // json::exception and would be caught there without its byte position.
        throw ScenarioError(fmt::format("{}: not valid JSON at byte {}", file.string(), error.byte));
    } catch (const json::exception& error) {
        // A number too large for any number type, for example.
        throw ScenarioError(fmt::format("{}: not valid JSON: {}", file.string(), error.what()));
    }
    // Only the JSON library's exceptions are translated here; a ScenarioError from a Reader
    // already names the file and passes through unchanged.
    try {
        return lf_read(root, file);
    } catch (const json::exception& error) {
        // A value of the wrong type deep inside a list, for example.
        throw ScenarioError(fmt::format("{}: {}", file.string(), error.what()));
    }
}

Scenario gf_loadScenario(const std::filesystem::path& file) {
    // Binary mode keeps line ends as they are, so the byte position in a parse error matches the
    // file on disk.
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw ScenarioError(fmt::format("{}: cannot be read", file.string()));
    std::ostringstream text;
    // An empty file gives an empty text, which the parser then refuses as invalid JSON.
    text << stream.rdbuf();
    return gf_parseScenario(text.str(), file);
}

} // namespace simconnect
