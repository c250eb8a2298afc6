// Large synthetic registration sets for benchmarks: registrations in the
// usual national forms, with airlines and airliner types drawn from the data.
#include "reference_data.h"

#include <random>
#include <stdexcept>
#include <unordered_set>

namespace refdata {
namespace {

const char* const lf_prefixes[] = {"D-A", "D-B", "G-",  "F-G", "F-H", "PH-", "EI-", "OE-", "HB-", "SE-",
                                   "OY-", "LN-", "EC-", "I-",  "CS-", "SP-", "OK-", "TC-", "C-F", "C-G",
                                   "VH-", "ZK-", "9H-", "A6-", "JA",  "B-",  "HL",  "N"};

// Writes value as four base-26 digits, A standing for 0 and the last letter counting fastest: 27
// gives AABB. Higher digits are dropped, so 26^4 = 456976 gives AAAA again.
std::string lf_suffix(std::size_t value) {
    std::string suffix(4, 'A');
    for (std::size_t i = 4; i-- > 0; value /= 26)
        suffix[i] = static_cast<char>('A' + value % 26);
    return suffix;
}

} // namespace

void addSyntheticRegistrations(ReferenceData& data, std::size_t count, std::uint32_t seed) {
    std::vector<const TypeFact*> types;
    for (const TypeFact& type : data.types) {
        if (type.category == 2 || type.category == 3)
            types.push_back(&type);
    }
    if (types.empty() || data.airlines.empty())
        throw std::runtime_error("synthetic registrations need airliner types and airlines");
    std::unordered_set<std::string> used;
    used.reserve(data.registrations.size() + count);
    for (const auto& r : data.registrations)
        used.insert(r.registration);
    constexpr std::size_t prefixCount = std::size(lf_prefixes);
    // The 28 prefixes and 456976 suffixes make 12795328 names. Asking for at most half leaves the
    // other half for names already in the data; with too few free names the loop below would not
    // end.
    if (count > prefixCount * 26 * 26 * 26 * 26 / 2)
        throw std::runtime_error("too many synthetic registrations asked for");

    // Raw generator output taken modulo a size makes equal data and an equal seed give equal
    // registrations.
    std::mt19937 random(seed);
    data.registrations.reserve(data.registrations.size() + count);
    for (std::size_t index = 0, added = 0; added < count; ++index) {
        // Prefixes turn fastest: index 0 gives D-AAAAA, index 1 D-BAAAA and index 28 D-AAAAB. A
        // name already taken advances index but not added, so count new entries still result.
        std::string registration = lf_prefixes[index % prefixCount] + lf_suffix(index / prefixCount);
        if (!used.insert(registration).second)
            continue;
        const TypeFact& type = *types[random() % types.size()];
        // Braced initialisers are evaluated left to right, which keeps the order of the random
        // draws fixed.
        RegistrationFact fact{std::move(registration), data.airlines[random() % data.airlines.size()].code,
                              type.designator, "", random() % 20 == 0};
        if (random() % 10 == 0)
            fact.operatorCode = data.airlines[random() % data.airlines.size()].code;
        data.registrations.push_back(std::move(fact));
        ++added;
    }
}

} // namespace refdata
