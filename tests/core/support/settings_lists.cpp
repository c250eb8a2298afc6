/*
 * Sorts the settings table into the six lists that a load takes and can join them again into one
 * sequence. Within a list the table's order is kept.
 */
#include "settings_lists.h"

#include "core/settings.h"

namespace test {

SettingsLists settingsLists() {
    SettingsLists lists;
    for (Parameter* p : gf_allSettings()) {
        // Compared by address, so these four are left out whatever their class.
        if (p == &MAX_FIT_FL || p == &parking_percentage || p == &CALLSIGN_2_OBJECTID ||
            p == &ALL_INSTALL_PATH)
            continue;
        // The shown class is tried before the plain one, so a setting that passes both casts lands
        // in the shown list alone. One that passes none of the casts is left out.
        if (auto* s = dynamic_cast<CheckBoxParameter*>(p))
            lists.shownBools.push_back(s);
        else if (auto* s = dynamic_cast<BoolParameter*>(p))
            lists.plainBools.push_back(s);
        else if (auto* s = dynamic_cast<TextBoxIntParameter*>(p))
            lists.shownInts.push_back(s);
        else if (auto* s = dynamic_cast<IntParameter*>(p))
            lists.plainInts.push_back(s);
        else if (auto* s = dynamic_cast<TextBoxStringParameter*>(p))
            lists.shownStrings.push_back(s);
        else if (auto* s = dynamic_cast<StringParameter*>(p))
            lists.plainStrings.push_back(s);
    }
    return lists;
}

// Bools, ints, then strings, with plain before shown in each pair, matching the argument order in
// load.
std::vector<Parameter*> SettingsLists::inOrder() const {
    std::vector<Parameter*> all;
    all.insert(all.end(), plainBools.begin(), plainBools.end());
    all.insert(all.end(), shownBools.begin(), shownBools.end());
    all.insert(all.end(), plainInts.begin(), plainInts.end());
    all.insert(all.end(), shownInts.begin(), shownInts.end());
    all.insert(all.end(), plainStrings.begin(), plainStrings.end());
    all.insert(all.end(), shownStrings.begin(), shownStrings.end());
    return all;
}

} // namespace test
