// The simulation variables the embedded simulator knows, with the units it
// answers them in.
//
// A stand-in knows what the program asks for and no more: each variable has
// its one unit (spelt singular or plural, any case) and no conversions. A
// name or unit outside this table is answered by NAME_UNRECOGNIZED, so a typo
// in a data definition shows up at once rather than as a zero.
#pragma once

#include "platform/simconnect/world.h"

#include <string>
#include <string_view>

namespace simconnect {

struct SimVariable {
    const char* name; // upper case, as looked up
    const char* unit; // upper case; empty for a text
    const char* unitPlural;
    bool text;
    // A control position (spoilers, throttles): kept in SimObject::controls
    // under the variable's name, settable.
    bool control;
    double (*number)(const World& world, const SimObject& object);
    std::string (*textOf)(const World& world, const SimObject& object);
    // Null for a read-only variable.
    void (*set)(SimObject& object, double value);
};

// The variable by name, any case; null when unknown.
const SimVariable* gf_findSimVariable(std::string_view name);
// Whether the unit is the variable's (a text takes none: null or empty).
bool gf_unitFits(const SimVariable& variable, const char* unit);

double gf_readNumber(const SimVariable& variable, const World& world, const SimObject& object);
std::string gf_readText(const SimVariable& variable, const World& world, const SimObject& object);
// False for a read-only variable, which is left as it is.
bool gf_writeNumber(const SimVariable& variable, SimObject& object, double value);

} // namespace simconnect
