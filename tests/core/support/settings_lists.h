// The six lists of settings that the loader reads, built from the settings
// table as the program's start-up builds them: every setting but the four
// that the file never holds (MAX_FIT_FL, parking_percentage,
// CALLSIGN_2_OBJECTID, ALL_INSTALL_PATH), split by class.
#pragma once

#include "core/parameter.h"
#include "core/settings_file.h"

#include <vector>

namespace test {

struct SettingsLists {
    std::vector<BoolParameter*> plainBools;
    std::vector<CheckBoxParameter*> shownBools;
    std::vector<IntParameter*> plainInts;
    std::vector<TextBoxIntParameter*> shownInts;
    std::vector<StringParameter*> plainStrings;
    std::vector<TextBoxStringParameter*> shownStrings;

    // The settings in list order (the order of a new file).
    std::vector<Parameter*> inOrder() const;
    void load() const {
        gf_loadParameters(plainBools, shownBools, plainInts, shownInts, plainStrings, shownStrings);
    }
};

SettingsLists settingsLists();

} // namespace test
