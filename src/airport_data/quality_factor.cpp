/*
 * Rates a stand list by a weighted mean of scores, once for real and once for soft options. Each
 * stand's options are tallied by kind, scored, and weighted by the stand's radius; the two means
 * are scaled to factors and packed into one word. The getters unpack that word and the text
 * function formats the halves.
 */
#include "airport_data/quality_factor.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

struct KindCount {
    std::uint32_t options = 0;
    std::uint32_t halfHours = 0; // counted per option, so shared half-hours count twice
    std::uint8_t days = 0;       // bit d-1 for weekday d in 1..7
};

double lf_standWeight(double radiusNm) {
    // The single-precision 0.3 is part of the published factors.
    if (radiusNm <= 7.0)
        return static_cast<double>(0.3f);
    if (radiusNm <= 10.0)
        return 1.5;
    return 1.0;
}

// The caps limit a score to 10000 + 4000 + 700 + 1200 = 15900, which scales to 99; a single option
// without day or hours gives 10020, so 63.
double lf_score(const KindCount& count) {
    const int days = std::popcount(count.days);
    return 10000.0 + std::min(20.0 * count.options, 4000.0) + 100.0 * days +
           2.0 * std::min<double>(count.halfHours, 600.0);
}

// weightSum must not be zero; the caller's early return covers the empty list.
std::int32_t lf_factor(double scoreSum, double weightSum) {
    const double factor = std::min(std::round(scoreSum / weightSum * 0.00625), 100.0);
    return factor < 1.0 ? 0 : static_cast<std::int32_t>(factor);
}

} // namespace

// Going through unsigned keeps a negative real from spreading its sign into the soft half.
QualityWord gf_qualityWord(std::int32_t real, std::int32_t soft) {
    const std::uint64_t low = static_cast<std::uint32_t>(real);
    const std::uint64_t high = static_cast<std::uint32_t>(soft);
    return static_cast<QualityWord>(low | (high << 32));
}

std::int32_t gf_realQuality(QualityWord word) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(word)));
}

std::int32_t gf_softQuality(QualityWord word) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(word) >> 32));
}

QualityWord lf_QualityFactor(const std::vector<Stand>& stands) {
    // Removed options (number 0) still count as "the list has options" here.
    if (std::all_of(stands.begin(), stands.end(), [](const Stand& stand) { return stand.options.empty(); }))
        return g_noQuality;

    double realSum = 0.0, softSum = 0.0, weightSum = 0.0;
    for (const Stand& stand : stands) {
        const double weight = lf_standWeight(stand.radius);
        // Stands without options add weight too, so they lower both factors.
        weightSum += weight;
        KindCount kinds[2];
        for (const StandOption& option : stand.options) {
            if (!option.inUse())
                continue;
            KindCount& kind = kinds[option.soft ? 1 : 0];
            ++kind.options;
            kind.halfHours += static_cast<std::uint32_t>(option.hours.count());
            // Other day values still count as options and half-hours, but must not reach the
            // shift.
            if (option.day >= 1 && option.day <= 7)
                kind.days |= static_cast<std::uint8_t>(1u << (option.day - 1));
        }
        if (kinds[0].options > 0)
            realSum += weight * lf_score(kinds[0]);
        if (kinds[1].options > 0)
            softSum += weight * lf_score(kinds[1]);
    }
    return gf_qualityWord(lf_factor(realSum, weightSum), lf_factor(softSum, weightSum));
}

// Factors of 0 and 0 print as " 0/ 0", distinct from the blanks.
std::string lf_qualityFactorText(std::int32_t real, std::int32_t soft) {
    if (real < 0 && soft < 0)
        return "  ";
    if (real < 45)
        return fmt::format("{:2}/{:2}", real, soft);
    return fmt::format("{:2}", real);
}
