// Stand-in bodies of the parking functions that the motion calls and the
// program does not define yet (traffic/stand_ins.h). Weak, so that the real
// ones win as soon as they are linked in. The stand search by name is the
// plain one; the learning does nothing.
#include "traffic/stand_ins.h"

#include "traffic/traffic.h"

#include <algorithm>

__attribute__((weak)) std::string g_reservedStand;

__attribute__((weak)) void lf_learnSoftOnDisappear(LiveAircraft&) {}

__attribute__((weak)) std::vector<Stand>::iterator gf_findStandByName(const std::string& name) {
    return std::find_if(g_stands.begin(), g_stands.end(),
                        [&](const Stand& stand) { return stand.id == name; });
}
