// The settings table: every key of parameters.xml as one global object.
//
// Each setting is a global of a class of parameter.h with its default, its
// limits and, for the settings shown in the status window, its control id and
// the y of its row. The objects are constructed before main runs, in the
// order below, and live until the process ends; code refers to them by
// address and reads the value with get() (or the conversion operator).
//
// Threads: values are written by the start-up thread while the file is read
// (before the workers start), then by the GUI thread (window commands and
// edits) and by the main loop (automatic range, airport files); any thread
// reads them. Bool, int and float values are whole atomic words; string
// values are replaced and copied under their own mutex (parameter.h).
//
// Settings that the file reader never sees (they are not in its lists):
// MAX_FIT_FL (derived from MAX_FIT), parking_percentage (30 at every start),
// CALLSIGN_2_OBJECTID and ALL_INSTALL_PATH (filled by the start-up).
#pragma once

#include "core/parameter.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Shown settings, in table order. The row is the y of the control's row in
// the status window's client area.
extern CheckBoxParameter MSFS_2020;                 // 32790, row 119
extern TextBoxStringParameter ALL_INSTALL_PATH;     // 32788, row 119
extern CheckBoxParameter SCAN_LIVERIES;             // 32797, row 147
extern CheckBoxParameter LIG_AUTOMATIC;             // 32798, row 147
extern CheckBoxParameter LIG_PRIORITIZE;            // 32799, row 147
extern CheckBoxParameter SUPPRESS_STUB;             // 32800, row 147
extern CheckBoxParameter LOG;                       // 32779, row 147
extern CheckBoxParameter ALWAYS_ON_TOP;             // 32771, row 147
extern CheckBoxParameter SCAN_AIRPORTS;             // 32802, row 175
extern CheckBoxParameter NAV_LIGHTS_WHILE_PARKED;   // 32778, row 175
extern CheckBoxParameter LEARN_SOFT;                // 32777, row 175
extern TextBoxIntParameter MATCHING_DEPTH;          // 32808, row 203, 1..4
extern CheckBoxParameter LIGHT_AIRCRAFT;            // 32809, row 203
extern CheckBoxParameter HELICOPTERS;               // 32810, row 203
extern CheckBoxParameter HIGH_PERF_AIRCRAFT;        // 32811, row 203
extern CheckBoxParameter CALLSIGN_OBJECTIDS;        // 32822, row 203
extern CheckBoxParameter GUID_CHANGES;              // 32773, row 203
extern TextBoxIntParameter LATERAL_RANGE;           // 32818, row 231, 2..100 nm
extern CheckBoxParameter AUTO_RANGE;                // 32819, row 231
extern TextBoxIntParameter AUTO_RANGE_ABOVE_HEIGHT; // 32820, row 231, 18000..40000 ft
extern CheckBoxParameter SIM_TIME;                  // 32861, row 231
extern TextBoxIntParameter TIME_SHIFT_HOURS;        // 32859, row 231, 0..23
extern TextBoxStringParameter BLOCK_CALLSIGN;       // 32828, row 259
extern TextBoxStringParameter CALLSIGN_2_OBJECTID;  // 32774, row 259
extern TextBoxIntParameter TIME_SHIFT_DAYS;         // 32858, row 259, 0..28
extern CheckBoxParameter COLLISION_USER_GND;        // 32834, row 287
extern CheckBoxParameter COLLISION_USER_AIR;        // 32833, row 287
extern CheckBoxParameter COLLISION_LIVE_PARKED_GND; // 32835, row 287
extern CheckBoxParameter KEEP_SIM_TIME_PAR;         // 32862, row 287
extern TextBoxIntParameter TIME_SHIFT_MINS;         // 32860, row 287, 0..59
extern TextBoxIntParameter CUSTOM_MAX_PARK;         // 32865, row 315, -1..500
extern TextBoxIntParameter MAX_LIVE;                // 32821, row 315, -1..300
extern TextBoxStringParameter DESTINATION;          // 32840, row 343
extern TextBoxIntParameter AIRPORT_RANGE;           // 32841, row 343, 8..30 nm
extern TextBoxIntParameter AIRPORT_HEIGHT;          // 32842, row 343, 2000..45000 ft
extern CheckBoxParameter PARK_FAKE;                 // 32852, row 371
extern CheckBoxParameter WEEK;                      // 32854, row 371
extern CheckBoxParameter PARK_SOFT;                 // 32851, row 371
extern TextBoxIntParameter parking_percentage;      // 32848, row 371, 0..100; never saved
extern CheckBoxParameter INITIAL_LOAD_ONLY;         // 32850, row 371
extern TextBoxFloatParameter MAX_FIT_FL;            // 32855, row 371, 0.5..24.0 hours
extern CheckBoxParameter RT_PARKTRAFFIC_ONLY;       // 32856, row 371
// Half-hours minus one (47 = 24 hours). Keeps its id and row, but has no
// control: the window shows it through MAX_FIT_FL.
extern IntParameter MAX_FIT;
inline constexpr std::uint16_t g_maxFitControlId = 32853;
inline constexpr std::int32_t g_maxFitRow = 371;

// Settings without a control.
extern StringParameter PROGRAM_INSTALL_PATH;
extern StringParameter ZORUVOZODO24_VERSION;   // installed add-on airport data set
extern StringParameter MSFS_INSTALL_PATH;      // package folder of the 2020 simulator
extern StringParameter MSFS_2024_INSTALL_PATH; // package folder of the 2024 simulator
extern StringParameter PROGRAM_VERSION;        // empty in a new file: first run
extern IntParameter CUSTOM_PARKING_PERCENTAGE; // -1..100
extern IntParameter LAST_EPOCH_TIME;           // 0..2147483647
// Livery folders 1 to 10 of the livery scan; empty entries are removed from
// the file by the loader.
extern StringParameter lfolder0, lfolder1, lfolder2, lfolder3, lfolder4;
extern StringParameter lfolder5, lfolder6, lfolder7, lfolder8, lfolder9;
// Window position (outer top-left corner, screen pixels), -30000..30000.
extern IntParameter MAIN_WINDOW_X;
extern IntParameter MAIN_WINDOW_Y;

// The three push buttons of the parameter panel; the name is the caption.
extern ButtonParameter g_unblockButton;     // "Unblock", 32829, row 257
extern ButtonParameter g_reReadButton;      // "Re-read", 32838, row 341
extern ButtonParameter g_flushStaticButton; // "Flush static", 32857, row 369

// The ten livery-folder settings in folder order.
extern StringParameter* const g_liveryFolders[10];
// Every setting of the table (62), in table order. Built during static
// initialisation of this unit; read-only afterwards.
const std::vector<Parameter*>& gf_allSettings();

// The working ranges derived from LATERAL_RANGE. Written by whoever applies
// a new lateral range (settings load, automatic range, window edit, learned
// airport file, restart); read by the traffic client and the traffic manager.
extern std::atomic<double> g_rangeNm;
// Nautical miles x 1852 + 10000, for the simulator's range requests.
extern std::atomic<std::int32_t> g_rangeMetres;

// The lateral range chosen by hand, nautical miles: with AUTO_RANGE on the
// range follows the user's situation, and this keeps the typed one aside so
// that switching the automatic range off puts it back. Set by the start-up
// from LATERAL_RANGE and by the window when AUTO_RANGE is switched on; read by
// the window and the learned-airport-file reader (main loop).
extern std::atomic<std::int32_t> g_manualLateralRange;
// AUTO_RANGE is on and the range is exactly 10 nm (the airport value).
// Written by the automatic range, the window and the learned-airport-file
// reader; read by the Traffic Reader and the traffic manager.
extern std::atomic<bool> g_autoRangeAtAirport;

// Stores nm clamped to 2..100 in LATERAL_RANGE and derives g_rangeNm and
// g_rangeMetres from the stored value. Does not save the file.
void gf_setLateralRange(int nm);
// Derives MAX_FIT_FL (hours) from MAX_FIT: MAX_FIT x 0.5 + 0.5.
void gf_deriveMaxFitHours();
// MAX_FIT for a number of hours: the hours clamped to 0.5..24, doubled and
// rounded (halves away from zero), minus one, clamped to 0..47.
std::int32_t gf_maxFitForHours(float hours);
