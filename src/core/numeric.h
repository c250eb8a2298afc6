// Small numeric helpers and the per-thread random generator.
#pragma once

#include "platform/units.h"

#include <random>

// The calling thread's MT19937, seeded once from std::random_device at the
// thread's first draw. The similar-type queries and the livery matcher draw
// from it too.
std::mt19937& gf_randomEngine();
// value +/- value * percent / 100, the sign from one draw; percent <= 0
// returns the value (still taking the draw).
double gf_plusMinusPercent(double value, double percent);
// b - a for angles in radians, wrapped once into -pi..pi.
double gf_angleDifference(double a, double b);
