/*
 * Keeps one fixed table of variables and answers name, unit, read and write queries from it. A
 * caller looks a variable up by name, checks the unit it was given, then passes the found entry to
 * the read or write functions. Most entries carry their own callbacks, which work straight on the
 * world and the object. Control positions carry none and live in a map on the object, so reads and
 * writes branch on the control flag before they touch a callback.
 */
#include "platform/simconnect/sim_variables.h"

#include "platform/simconnect/text.h"

#include <vector>

namespace simconnect {

namespace {

using Number = double (*)(const World&, const SimObject&);
using Setter = void (*)(SimObject&, double);

// Before a flight exists the simulator reports the user aircraft at the
// origin; the program waits for a position away from it.
bool lf_atOrigin(const World& world, const SimObject& object) {
    // Only the user aircraft is masked, and only on reading: a position written before the flight
    // starts is stored in the object and shows once flightStarted is set.
    return object.user && !world.flightStarted;
}

// Leaving out the setter makes the variable read-only, because gf_writeNumber takes a null set as
// a refusal.
SimVariable lf_number(const char* name, const char* unit, const char* plural, Number get,
                      Setter set = nullptr) {
    return SimVariable{name, unit, plural, false, false, get, nullptr, set};
}

// All three callbacks stay null, so the control flag must be tested before number or set is used.
SimVariable lf_control(const char* name) {
    return SimVariable{name, "PERCENT", "PERCENT", false, true, nullptr, nullptr, nullptr};
}

// With number and set null, a text can be read through gf_readText only and is never writable.
SimVariable lf_text(const char* name, std::string (*get)(const World&, const SimObject&)) {
    return SimVariable{name, "", "", true, false, nullptr, get, nullptr};
}

// The member pointer picks which part of the date is returned, so one helper serves three
// variables. At 01:00:00 zulu, secondsOfDay gives 3600.
double lf_zulu(const World& world, std::int64_t ZuluDate::*field) {
    return static_cast<double>(gf_zuluDate(world.zuluNow()).*field);
}

const std::vector<SimVariable>& lf_variables() {
    // Built once on first use and never changed afterwards, so pointers to its entries stay valid
    // while the program runs. Names and units must be entered in upper case, since lookups compare
    // them with upper-cased input.
    static const std::vector<SimVariable> variables = {
        lf_number(
            "PLANE LATITUDE", "DEGREE", "DEGREES",
            [](const World& w, const SimObject& o) { return lf_atOrigin(w, o) ? 0.0 : o.latitude; },
            [](SimObject& o, double v) { o.latitude = v; }),
        lf_number(
            "PLANE LONGITUDE", "DEGREE", "DEGREES",
            [](const World& w, const SimObject& o) { return lf_atOrigin(w, o) ? 0.0 : o.longitude; },
            [](SimObject& o, double v) { o.longitude = v; }),
        lf_number(
            "PLANE PITCH DEGREES", "RADIAN", "RADIANS",
            [](const World&, const SimObject& o) { return o.pitch; },
            [](SimObject& o, double v) { o.pitch = v; }),
        lf_number(
            "PLANE BANK DEGREES", "RADIAN", "RADIANS",
            [](const World&, const SimObject& o) { return o.bank; },
            [](SimObject& o, double v) { o.bank = v; }),
        lf_number(
            "PLANE HEADING DEGREES TRUE", "RADIAN", "RADIANS",
            [](const World&, const SimObject& o) { return o.heading; },
            [](SimObject& o, double v) { o.heading = v; }),
        lf_number(
            "PLANE ALTITUDE", "FOOT", "FEET",
            [](const World& w, const SimObject& o) { return lf_atOrigin(w, o) ? 0.0 : o.altitude; },
            [](SimObject& o, double v) { o.altitude = v; }),
        lf_number("PLANE ALT ABOVE GROUND", "FOOT", "FEET",
                  [](const World& w, const SimObject& o) { return w.heightAboveGround(o); }),
        lf_number("GROUND ALTITUDE", "FOOT", "FEET",
                  [](const World& w, const SimObject&) { return w.groundElevation; }),
        lf_number(
            "GROUND VELOCITY", "KNOT", "KNOTS",
            [](const World&, const SimObject& o) { return o.groundSpeed; },
            [](SimObject& o, double v) { o.groundSpeed = v; }),
        lf_number(
            "VERTICAL SPEED", "FOOT PER SECOND", "FEET PER SECOND",
            [](const World&, const SimObject& o) { return o.verticalSpeed; },
            [](SimObject& o, double v) { o.verticalSpeed = v; }),
        lf_number(
            "AIRSPEED TRUE", "KNOT", "KNOTS", [](const World&, const SimObject& o) { return o.airspeed; },
            [](SimObject& o, double v) { o.airspeed = v; }),
        lf_number("SIM ON GROUND", "BOOL", "BOOL",
                  [](const World& w, const SimObject& o) { return w.onGround(o) ? 1.0 : 0.0; }),
        lf_number("ZULU TIME", "SECOND", "SECONDS",
                  [](const World& w, const SimObject&) { return lf_zulu(w, &ZuluDate::secondsOfDay); }),
        lf_number("ZULU DAY OF YEAR", "NUMBER", "NUMBER",
                  [](const World& w, const SimObject&) { return lf_zulu(w, &ZuluDate::dayOfYear); }),
        lf_number("ZULU YEAR", "NUMBER", "NUMBER",
                  [](const World& w, const SimObject&) { return lf_zulu(w, &ZuluDate::year); }),
        lf_number(
            "LIGHT STATES", "MASK", "MASK",
            [](const World&, const SimObject& o) { return static_cast<double>(o.lights); },
            [](SimObject& o, double v) { o.lights = static_cast<std::uint64_t>(v); }),
        lf_number("STATIC CG TO GROUND", "FOOT", "FEET",
                  [](const World&, const SimObject& o) { return o.staticCgHeight; }),
        lf_number("STATIC PITCH", "RADIAN", "RADIANS",
                  [](const World&, const SimObject& o) { return o.staticPitch; }),
        lf_control("SPOILERS HANDLE POSITION"),
        lf_control("GENERAL ENG THROTTLE LEVER POSITION:1"),
        lf_control("GENERAL ENG THROTTLE LEVER POSITION:2"),
        lf_control("GENERAL ENG THROTTLE LEVER POSITION:3"),
        lf_control("GENERAL ENG THROTTLE LEVER POSITION:4"),
        lf_text("TITLE", [](const World&, const SimObject& o) { return o.title; }),
        lf_text("ATC MODEL", [](const World&, const SimObject& o) { return o.atcModel; }),
        lf_text("ATC ID", [](const World&, const SimObject& o) { return o.atcId; }),
    };
    return variables;
}

} // namespace

// The whole name must match, index included: "plane altitude" is found, while "GENERAL ENG
// THROTTLE LEVER POSITION:5" gives null.
const SimVariable* gf_findSimVariable(std::string_view name) {
    const std::string wanted = gf_upperText(name);
    for (const SimVariable& variable : lf_variables())
        if (wanted == variable.name)
            return &variable;
    return nullptr;
}

// For PLANE ALTITUDE both "foot" and "Feet" fit, but "meters" does not. A null or empty unit fails
// for a number, as each number in the table has a unit.
bool gf_unitFits(const SimVariable& variable, const char* unit) {
    const std::string given = gf_upperText(unit == nullptr ? "" : unit);
    if (variable.text)
        return given.empty();
    return given == variable.unit || given == variable.unitPlural;
}

// Must not be called for a text, whose number callback is null.
double gf_readNumber(const SimVariable& variable, const World& world, const SimObject& object) {
    if (variable.control) {
        // A control nobody has set yet reads as 0; find is used so that reading adds no entry.
        auto it = object.controls.find(variable.name);
        return it == object.controls.end() ? 0.0 : it->second;
    }
    return variable.number(world, object);
}

// Valid for text variables only; the others have a null textOf.
std::string gf_readText(const SimVariable& variable, const World& world, const SimObject& object) {
    return variable.textOf(world, object);
}

bool gf_writeNumber(const SimVariable& variable, SimObject& object, double value) {
    // Controls have a null set as well, so testing that first would report them as read-only.
    if (variable.control) {
        // Creates the entry or overwrites it, under the same key that gf_readNumber looks up. The
        // value is stored without a range check.
        object.controls[variable.name] = value;
        return true;
    }
    if (variable.set == nullptr)
        return false;
    variable.set(object, value);
    return true;
}

} // namespace simconnect
