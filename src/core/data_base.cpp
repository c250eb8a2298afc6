// The data base's containers and its one-container lookups.
#include "core/data_base.h"

#include "core/publishers.h"

// TypeSet compares with std::less<>, so the lookups below can test a string_view without building
// a std::string.
TypeSet g_aircraftTypes;
TypeSet g_highPerfTypes;
TypeSet g_heavyTypes;
TypeSet g_largeTypes;
TypeSet g_buzjetTypes;
TypeSet g_rotorcraftTypes;
TypeSet g_cargoTypes;
std::vector<std::vector<std::string>> g_similarTypeGroups;
TypeSet g_icaoAirlines;
TypeSet g_cargoOperators;
std::vector<std::vector<std::string>> g_publishers;
std::map<std::string, double, std::less<>> g_wingspans;
double g_maxHalfSpan = 0.0;
std::array<double, g_categoryCount> g_categoryWingspans{};
TypeSet g_simaddonAirports;
std::array<std::vector<ThirdpartyEntry>, 2> g_thirdpartyAirports;
RegistrationMap g_registrations;

void gf_clearDataBase() {
    for (TypeSet* set :
         {&g_aircraftTypes, &g_highPerfTypes, &g_heavyTypes, &g_largeTypes, &g_buzjetTypes,
          &g_rotorcraftTypes, &g_cargoTypes, &g_icaoAirlines, &g_cargoOperators, &g_simaddonAirports})
        set->clear();
    g_similarTypeGroups.clear();
    g_publishers.clear();
    gf_compilePublisherPatterns();
    g_wingspans.clear();
    // The reader only ever raises this maximum, so a value left over from an earlier data base
    // would survive the next read.
    g_maxHalfSpan = 0.0;
    g_categoryWingspans.fill(0.0);
    for (auto& list : g_thirdpartyAirports)
        list.clear();
    // A fresh map gives its buckets back too, so the pool's regions go.
    g_registrations = RegistrationMap();
}

// The order of the tests decides for a type listed in several sets: one in both the large and the
// heavy set gives 2. Unlisted types give 0. Results index g_categoryWingspans, so they must stay
// below g_categoryCount.
int gf_typeCategory(std::string_view type) {
    if (g_largeTypes.contains(type))
        return 2;
    if (g_heavyTypes.contains(type))
        return 3;
    if (g_buzjetTypes.contains(type))
        return 1;
    if (g_rotorcraftTypes.contains(type))
        return 5;
    if (g_highPerfTypes.contains(type))
        return 4;
    return 0;
}

// The empty text is refused even if the set should hold an empty entry.
bool gf_isKnownType(std::string_view type) {
    return !type.empty() && g_aircraftTypes.contains(type);
}

bool gf_isIcaoAirline(std::string_view code) {
    return !code.empty() && g_icaoAirlines.contains(code);
}

// With two category 3 types at 0.016 and 0.018, a third one without its own entry gets their
// average, 0.017. An unlisted type falls back to category 0.
double gf_wingspanOf(std::string_view type) {
    const auto found = g_wingspans.find(type);
    if (found != g_wingspans.end())
        return found->second;
    return g_categoryWingspans[static_cast<std::size_t>(gf_typeCategory(type))];
}
