// TEMPORARY bodies of the functions declared in stand_ins.h; see there.
#include "traffic/stand_ins.h"

bool gf_learnRealOption(std::uint32_t, LiveAircraft&, std::uint8_t, HalfHourSlot, std::uint8_t) {
    return false;
}

Stand* gf_freeStandNear(double, double, const AiAircraft&, double, bool) {
    return nullptr;
}

void gf_prepareNextStatic() {}
void gf_enforceMaxPark(std::uint8_t) {}
