/*
 * Defines the settings as global objects, collects their addresses in one table, and keeps the
 * values derived from two of them. Table users reach each object through its Parameter base, so
 * the objects themselves hold the current values and the table only points at them. A new lateral
 * range goes through gf_setLateralRange, which clamps it, stores it and refreshes the two working
 * ranges from the stored result. The maximum fit exists twice, as a whole number and as hours, and
 * the last two functions convert between the forms. Nothing links the forms automatically, so
 * whoever changes one must call the conversion.
 */
#include "core/settings.h"

#include <cmath>
#include <iterator>

// Shown settings: name, default, [minimum, maximum,] control id, row.
CheckBoxParameter MSFS_2020("MSFS_2020", true, 32790, 119);
TextBoxStringParameter ALL_INSTALL_PATH("ALL_INSTALL_PATH", "", 32788, 119);
// Rows are 28 pixels apart, from 119 to 371, and settings with the same row stand side by side;
// their x is chosen when the control is created. Control ids must stay unique, because a click is
// matched to its check box by id alone.
CheckBoxParameter SCAN_LIVERIES("SCAN_LIVERIES", true, 32797, 147);
CheckBoxParameter LIG_AUTOMATIC("LIG_AUTOMATIC", true, 32798, 147);
CheckBoxParameter LIG_PRIORITIZE("LIG_PRIORITIZE", false, 32799, 147);
CheckBoxParameter SUPPRESS_STUB("SUPPRESS_STUB", true, 32800, 147);
CheckBoxParameter LOG("LOG", true, 32779, 147);
CheckBoxParameter ALWAYS_ON_TOP("ALWAYS_ON_TOP", false, 32771, 147);
CheckBoxParameter SCAN_AIRPORTS("SCAN_AIRPORTS", true, 32802, 175);
CheckBoxParameter NAV_LIGHTS_WHILE_PARKED("NAV_LIGHTS_WHILE_PARKED", true, 32778, 175);
CheckBoxParameter LEARN_SOFT("LEARN_SOFT", true, 32777, 175);
TextBoxIntParameter MATCHING_DEPTH("MATCHING_DEPTH", 4, 1, 4, 32808, 203);
CheckBoxParameter LIGHT_AIRCRAFT("LIGHT_AIRCRAFT", true, 32809, 203);
CheckBoxParameter HELICOPTERS("HELICOPTERS", true, 32810, 203);
CheckBoxParameter HIGH_PERF_AIRCRAFT("HIGH_PERF_AIRCRAFT", true, 32811, 203);
CheckBoxParameter CALLSIGN_OBJECTIDS("CALLSIGN_OBJECTIDS", false, 32822, 203);
CheckBoxParameter GUID_CHANGES("GUID_CHANGES", true, 32773, 203);
// The default 40 is repeated in the initial values of g_rangeNm and g_rangeMetres below; change
// all three together, or the working ranges disagree with the setting until gf_setLateralRange
// first runs.
TextBoxIntParameter LATERAL_RANGE("LATERAL_RANGE", 40, 2, 100, 32818, 231);
CheckBoxParameter AUTO_RANGE("AUTO_RANGE", true, 32819, 231);
TextBoxIntParameter AUTO_RANGE_ABOVE_HEIGHT("AUTO_RANGE_ABOVE_HEIGHT", 40000, 18000, 40000, 32820, 231);
CheckBoxParameter SIM_TIME("SIM_TIME", false, 32861, 231);
TextBoxIntParameter TIME_SHIFT_HOURS("TIME_SHIFT_HOURS", 0, 0, 23, 32859, 231);
TextBoxStringParameter BLOCK_CALLSIGN("BLOCK_CALLSIGN", "", 32828, 259);
TextBoxStringParameter CALLSIGN_2_OBJECTID("CALLSIGN_2_OBJECTID", "", 32774, 259);
TextBoxIntParameter TIME_SHIFT_DAYS("TIME_SHIFT_DAYS", 0, 0, 28, 32858, 259);
CheckBoxParameter COLLISION_USER_GND("COLLISION_USER_GND", true, 32834, 287);
CheckBoxParameter COLLISION_USER_AIR("COLLISION_USER_AIR", true, 32833, 287);
CheckBoxParameter COLLISION_LIVE_PARKED_GND("COLLISION_LIVE_PARKED_GND", false, 32835, 287);
CheckBoxParameter KEEP_SIM_TIME_PAR("KEEP_SIM_TIME_PAR", false, 32862, 287);
TextBoxIntParameter TIME_SHIFT_MINS("TIME_SHIFT_MINS", 0, 0, 59, 32860, 287);
// The default -1 is also the minimum, so it stays distinct from an entered 0, and anything lower
// is clamped back to it.
TextBoxIntParameter CUSTOM_MAX_PARK("CUSTOM_MAX_PARK", -1, -1, 500, 32865, 315);
TextBoxIntParameter MAX_LIVE("MAX_LIVE", -1, -1, 300, 32821, 315);
TextBoxStringParameter DESTINATION("DESTINATION", "", 32840, 343);
TextBoxIntParameter AIRPORT_RANGE("AIRPORT_RANGE", 20, 8, 30, 32841, 343);
TextBoxIntParameter AIRPORT_HEIGHT("AIRPORT_HEIGHT", 18000, 2000, 45000, 32842, 343);
CheckBoxParameter PARK_FAKE("PARK_FAKE", false, 32852, 371);
CheckBoxParameter WEEK("WEEK", false, 32854, 371);
CheckBoxParameter PARK_SOFT("PARK_SOFT", true, 32851, 371);
TextBoxIntParameter parking_percentage("parking_percentage", 30, 0, 100, 32848, 371);
CheckBoxParameter INITIAL_LOAD_ONLY("INITIAL_LOAD_ONLY", false, 32850, 371);
// Both limits mirror those of MAX_FIT: 0 gives 0.5 hours and 47 gives 24.0. Changing one pair of
// limits means changing the other.
TextBoxFloatParameter MAX_FIT_FL("MAX_FIT_FL", 24.0f, 0.5f, 24.0f, 32855, 371);
CheckBoxParameter RT_PARKTRAFFIC_ONLY("RT_PARKTRAFFIC_ONLY", false, 32856, 371);
// Each step is half an hour, and the default 47 equals the 24.0 of MAX_FIT_FL, so the two agree
// even before gf_deriveMaxFitHours has run.
IntParameter MAX_FIT("MAX_FIT", 47, 0, 47);

// Settings without a control.
StringParameter PROGRAM_INSTALL_PATH("PROGRAM_INSTALL_PATH", "");
StringParameter ZORUVOZODO24_VERSION("ZORUVOZODO24_VERSION", "");
StringParameter MSFS_INSTALL_PATH("MSFS_INSTALL_PATH", "");
StringParameter MSFS_2024_INSTALL_PATH("MSFS_2024_INSTALL_PATH", "");
StringParameter PROGRAM_VERSION("PROGRAM_VERSION", "");
IntParameter CUSTOM_PARKING_PERCENTAGE("CUSTOM_PARKING_PERCENTAGE", -1, -1, 100);
// The maximum is the largest signed 32-bit number, so clamping only ever alters negative values,
// which become 0.
IntParameter LAST_EPOCH_TIME("LAST_EPOCH_TIME", 0, 0, 2147483647);
// The text "lfolder" inside the key matters: the settings file code searches for it to recognise a
// livery folder, which it leaves out of a new file and removes when empty. A renamed key would be
// treated as an ordinary string, and another plain string key containing that text would be
// treated as a folder.
StringParameter lfolder0("lfolder0", "");
StringParameter lfolder1("lfolder1", "");
StringParameter lfolder2("lfolder2", "");
StringParameter lfolder3("lfolder3", "");
StringParameter lfolder4("lfolder4", "");
StringParameter lfolder5("lfolder5", "");
StringParameter lfolder6("lfolder6", "");
StringParameter lfolder7("lfolder7", "");
StringParameter lfolder8("lfolder8", "");
StringParameter lfolder9("lfolder9", "");
IntParameter MAIN_WINDOW_X("MAIN_WINDOW_X", 400, -30000, 30000);
IntParameter MAIN_WINDOW_Y("MAIN_WINDOW_Y", 20, -30000, 30000);

// Button rows lie 2 pixels above their neighbours' row because a button is 20 high and an edit box
// 16: 257 + 10 and 259 + 8 both put the middle at 267. The buttons hold no saved value and are not
// in gf_allSettings.
ButtonParameter g_unblockButton("Unblock", 32829, 257);
ButtonParameter g_reReadButton("Re-read", 32838, 341);
ButtonParameter g_flushStaticButton("Flush static", 32857, 369);

// Holds only addresses of globals, so it is filled in before any constructor runs and can be used
// by gf_allSettings at any time.
StringParameter* const g_liveryFolders[10] = {&lfolder0, &lfolder1, &lfolder2, &lfolder3, &lfolder4,
                                              &lfolder5, &lfolder6, &lfolder7, &lfolder8, &lfolder9};

const std::vector<Parameter*>& gf_allSettings() {
    // Built on the first call; the language makes other threads calling at that moment wait until
    // it is complete. The lambda lets the vector be filled in several steps and still be const
    // afterwards. The pointers are not owned.
    static const std::vector<Parameter*> all = [] {
        std::vector<Parameter*> settings = {&MSFS_2020,
                                            &ALL_INSTALL_PATH,
                                            &SCAN_LIVERIES,
                                            &LIG_AUTOMATIC,
                                            &LIG_PRIORITIZE,
                                            &SUPPRESS_STUB,
                                            &LOG,
                                            &ALWAYS_ON_TOP,
                                            &SCAN_AIRPORTS,
                                            &NAV_LIGHTS_WHILE_PARKED,
                                            &LEARN_SOFT,
                                            &MATCHING_DEPTH,
                                            &LIGHT_AIRCRAFT,
                                            &HELICOPTERS,
                                            &HIGH_PERF_AIRCRAFT,
                                            &CALLSIGN_OBJECTIDS,
                                            &GUID_CHANGES,
                                            &LATERAL_RANGE,
                                            &AUTO_RANGE,
                                            &AUTO_RANGE_ABOVE_HEIGHT,
                                            &SIM_TIME,
                                            &TIME_SHIFT_HOURS,
                                            &BLOCK_CALLSIGN,
                                            &CALLSIGN_2_OBJECTID,
                                            &TIME_SHIFT_DAYS,
                                            &COLLISION_USER_GND,
                                            &COLLISION_USER_AIR,
                                            &COLLISION_LIVE_PARKED_GND,
                                            &KEEP_SIM_TIME_PAR,
                                            &TIME_SHIFT_MINS,
                                            &CUSTOM_MAX_PARK,
                                            &MAX_LIVE,
                                            &DESTINATION,
                                            &AIRPORT_RANGE,
                                            &AIRPORT_HEIGHT,
                                            &PARK_FAKE,
                                            &WEEK,
                                            &PARK_SOFT,
                                            &parking_percentage,
                                            &INITIAL_LOAD_ONLY,
                                            &MAX_FIT_FL,
                                            &RT_PARKTRAFFIC_ONLY,
                                            &MAX_FIT,
                                            &PROGRAM_INSTALL_PATH,
                                            &ZORUVOZODO24_VERSION,
                                            &MSFS_INSTALL_PATH,
                                            &MSFS_2024_INSTALL_PATH,
                                            &PROGRAM_VERSION,
                                            &CUSTOM_PARKING_PERCENTAGE,
                                            &LAST_EPOCH_TIME};
        // The folders come from g_liveryFolders rather than being listed again, which keeps their
        // order the same in both places. They go in before the window position to follow the order
        // of the definitions: 50 + 10 + 2 entries.
        settings.insert(settings.end(), std::begin(g_liveryFolders), std::end(g_liveryFolders));
        settings.insert(settings.end(), {&MAIN_WINDOW_X, &MAIN_WINDOW_Y});
        return settings;
    }();
    return all;
}

namespace {

// The limits of LATERAL_RANGE give 13704 metres for 2 and 195200 for 100, far inside 32 bits.
constexpr std::int32_t lf_metresForRange(std::int32_t nm) {
    return nm * 1852 + 10000;
}

} // namespace

std::atomic<double> g_rangeNm{40.0};
// Starts at 0, which is outside the 2..100 of LATERAL_RANGE, so it is no usable range until it has
// been set. gf_setLateralRange changes neither this nor g_autoRangeAtAirport; its callers must
// keep them up to date.
std::atomic<std::int32_t> g_manualLateralRange{0};
std::atomic<bool> g_autoRangeAtAirport{false};
std::atomic<std::int32_t> g_rangeMetres{lf_metresForRange(40)};

void gf_setLateralRange(int nm) {
    // Both working ranges are derived from the value actually stored, not from nm, so an argument
    // outside the limits cannot separate them from the setting: 150 is stored as 100 and gives
    // 100.0 and 195200.
    const std::int32_t stored = LATERAL_RANGE.setClamped(nm);
    g_rangeNm.store(static_cast<double>(stored));
    g_rangeMetres.store(lf_metresForRange(stored));
}

void gf_deriveMaxFitHours() {
    // For example, 0 gives 0.5, 2 gives 1.5 and 47 gives 24.0. Halves are exact in a float, so
    // gf_maxFitForHours turns the result back into the same MAX_FIT.
    MAX_FIT_FL.store(MAX_FIT_FL.clamp(static_cast<float>(MAX_FIT.get()) * 0.5f + 0.5f));
}

std::int32_t gf_maxFitForHours(float hours) {
    const float clamped = MAX_FIT_FL.clamp(hours);
    // A NaN passes the float clamp unchanged; take it as the longest fit.
    // std::lround rounds halves away from zero.
    if (std::isnan(clamped))
        return MAX_FIT.maximum;
    // Hours between two steps go to the nearest one: 1.3 doubles to 2.6, rounds to 3 and gives 2,
    // which reads back as 1.5 hours. A tie goes up, so 1.25 also gives 2. The clamped hours
    // already yield 0..47; the outer clamp keeps the result valid if the two pairs of limits ever
    // differ.
    return MAX_FIT.clamp(static_cast<std::int32_t>(std::lround(2.0f * clamped)) - 1);
}
