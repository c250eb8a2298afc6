// The livery index's log summary: generic liveries and what is installed per
// aircraft category. A category of traffic that has no livery at all is
// switched off.
#include "liveries/livery_index.h"

#include "core/aircraft_descriptor.h"
#include "core/data_base.h"
#include "core/log.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/text_utils.h"
#include "liveries/similar_models.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Switches a traffic category without liveries off (saved) and disables its
// check box; the check box stays disabled until the window is made again.
// The box shows the value it now has: a greyed tick would tell the user
// that the category is still on.
void lf_switchOffCategory(CheckBoxParameter& setting, const char* what) {
    if (setting.get()) {
        setting.store(false);
        gf_saveBoolParameter(setting);
        gf_logLine(fmt::format("{} temporary switched off because you do not have {} installed", setting.name,
                               what));
    }
    gf_showCheckBox(setting);
    gf_enableControl(setting, false);
}

// The titles of one category in a title map, and their types.
std::size_t lf_collectCategoryTitles(const ByCode<TitleViews>& titles, int category,
                                     std::vector<std::string>& types) {
    std::size_t count = 0;
    for (const auto& [type, views] : titles) {
        if (gf_typeCategory(type) != category)
            continue;
        count += views.size();
        types.push_back(type);
    }
    return count;
}

} // namespace

void lf_logModelList(const std::vector<std::string>& types, int category) {
    std::vector<std::string>* models = gf_categoryModels(category);
    std::string line = "  ";
    int onLine = 0;
    for (const auto& type : types) {
        if (onLine > 0)
            line += ',';
        line += type;
        ++onLine;
        if (models)
            models->push_back(type);
        if (onLine == 20) {
            gf_logLine(line);
            line = "  ";
            onLine = 0;
        }
    }
    if (onLine > 0)
        gf_logLine(line);
}

void lf_logGenericLiveries() {
    const auto generic = g_airlineLiveries.find("ZZZ");
    if (generic == g_airlineLiveries.end()) {
        gf_logLine("No generic liveries");
        return;
    }
    std::vector<std::string> types;
    for (const auto& [type, entries] : generic->second)
        types.push_back(type);
    std::sort(types.begin(), types.end());
    gf_logLine(fmt::format("{} model{} have a generic livery", types.size(), gf_pluralS(types.size())));
    lf_logModelList(types, -1);
}

void lf_summarizeCategories(int category) {
    std::vector<std::string> types;
    const std::size_t pax = lf_collectCategoryTitles(g_modelTitles[g_paxTitles], category, types);
    const std::size_t cargo = lf_collectCategoryTitles(g_modelTitles[g_cargoTitles], category, types);
    const std::string& name = gf_categoryName(category);
    if (pax == 0 && cargo == 0) {
        gf_logLine(fmt::format("Category {}: No livery found", name));
        if (category == 5)
            lf_switchOffCategory(HELICOPTERS, "Helicopters");
        else if (category == 4)
            lf_switchOffCategory(HIGH_PERF_AIRCRAFT, "High Perf aircraft");
        else if (category == 0)
            lf_switchOffCategory(LIGHT_AIRCRAFT, "light aircraft");
        return;
    }
    std::string line = fmt::format("Category {}: {} pax liverie{}", name, pax, gf_pluralS(pax));
    if (cargo > 0)
        line += fmt::format(" and {} cargo liverie{}", cargo, cargo > 1 ? "s" : "");
    gf_logLine(line);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    lf_logModelList(types, category);
}
