// Quality factors: how much a stand list knows about who parks where.
//
// One factor for the observed (real) options and one for the assumed (soft)
// ones, each 0..100, or -1 when no stand has any option. Both travel in one
// 64-bit word: real in the low half, soft in the high half, each signed.
// Main-loop thread; reads the stand list and changes nothing.
#pragma once

#include "airport_data/stands.h"

#include <cstdint>
#include <string>

using QualityWord = std::int64_t;
// Both factors -1: no stand of the list has any option.
inline constexpr QualityWord g_noQuality = -1;

QualityWord gf_qualityWord(std::int32_t real, std::int32_t soft);
std::int32_t gf_realQuality(QualityWord word);
std::int32_t gf_softQuality(QualityWord word);

// Both factors of the list (g_stands by default).
QualityWord lf_QualityFactor(const std::vector<Stand>& stands = g_stands);

// Two blanks when both factors are negative; "{:2}/{:2}" (real/soft) while
// the real factor is below 45; else "{:2}" with the real factor alone.
std::string lf_qualityFactorText(std::int32_t real, std::int32_t soft);
