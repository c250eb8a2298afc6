/*
 * Answers airline, type and operator queries by turning a registration into candidate keys and
 * looking them up in g_registrations until one is held. The three field queries share
 * lf_firstRecord and copy one field out of the record found, while gf_findRegcodeRecord tries its
 * key exactly as given. Nothing here locks or changes the map.
 */
#include "core/regcode_lookup.h"

namespace {

// The result points into g_registrations, so it is good only while that record stays in the map.
const RegcodeRecord* lf_firstRecord(std::string_view registration) {
    if (registration.empty())
        return nullptr;
    for (const std::string& key : gf_regcodeCandidates(registration)) {
        const auto found = g_registrations.find(key);
        if (found != g_registrations.end())
            return &found->second;
    }
    return nullptr;
}

} // namespace

std::vector<std::string> gf_regcodeCandidates(std::string_view registration) {
    std::vector<std::string> candidates;
    candidates.reserve(4);
    candidates.emplace_back(registration);
    // GABCD yields GABCD, GA-BCD and G-ABCD; N123A and GABC yield only themselves. The length test
    // comes first because front() needs a non-empty text.
    if (registration.size() >= 5 && registration.front() != 'N' &&
        registration.find('-') == std::string_view::npos) {
        std::string twoFirst(registration.substr(0, 2));
        twoFirst += '-';
        twoFirst += registration.substr(2);
        candidates.push_back(std::move(twoFirst));
        std::string oneFirst(registration.substr(0, 1));
        oneFirst += '-';
        oneFirst += registration.substr(1);
        candidates.push_back(std::move(oneFirst));
    }
    return candidates;
}

bool gf_findRegcodeRecord(std::optional<RegcodeRecord>& out, const std::string& key) {
    const auto found = g_registrations.find(key);
    if (found == g_registrations.end())
        return false;
    out = found->second;
    return true;
}

std::string gf_airlineOfRegistration(std::string_view registration) {
    const RegcodeRecord* record = lf_firstRecord(registration);
    return record != nullptr ? record->airl : std::string();
}

std::string gf_typeOfRegistration(std::string_view registration) {
    const RegcodeRecord* record = lf_firstRecord(registration);
    return record != nullptr ? record->type : std::string();
}

std::string gf_operatorOfRegistration(std::string_view registration) {
    const RegcodeRecord* record = lf_firstRecord(registration);
    return record != nullptr ? record->opr : std::string();
}
