// Learned airport files: what the program learned at a park airport before.
//
// The traffic manager saves, when it leaves a park airport, the parking
// settings in force, the stands whose radius or cargo use it corrected, the
// stands created by hand and the options it observed, under
// airports/learned[2024]. A user may edit such a file: a parkpos marked
// manual adds a stand, and a file with the parameter handmade replaces the
// airport's stands altogether. The reader runs inside the park-airport load,
// after the airport file's stands are in the list and before they are
// numbered: it applies the settings, then replaces or merges the stands.
//
// A learned file that cannot be loaded or has no valid meta block is copied
// beside itself with "0" before its extension (EHAM.xml -> EHAM0.xml) before
// anything could overwrite it. A handmade file with a repeated stand id is
// refused whole: the airport file's stands stay.
//
// Threads: main-loop thread. Membership changes of the list are made under
// g_standsMutex; settings and their controls are changed with no lock held.
#pragma once

#include "airport_data/apf_summary.h"
#include "airport_data/stands.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

// Reads the learned file into stands and the settings; handmade receives
// whether the file replaced the stands; the frame computes the automatic
// range. Catches every error (logged).
void lf_readLearned(const std::filesystem::path& path, const ApfSummary& summary, std::vector<Stand>& stands,
                    std::atomic<bool>& handmade, const ApfLoadFrame& frame);

// Merges one learned parkpos into the stand when the ids are equal: radius
// and cargo changes, and the options that do not repeat existing ones.
// False, with nothing changed, for another id.
bool lf_mergeLearnedStand(const std::string& id, const pugi::xml_node& parkpos, Stand& stand);

// Same weekday, soft flag, registration, airline and type, and at least one
// common half-hour.
bool lf_optionsOverlap(const StandOption& added, const StandOption& existing);

// False for a position near (0,0) that the simulator gives before a real
// one: latitude 0..0.0009 and longitude 0..0.05, bounds included.
bool gf_isValidPosition(double latitude, double longitude);

// The copy name of an unreadable file: "0" before the last "." of the
// file name (EHAM.xml -> EHAM0.xml); empty when the name has no ".".
std::filesystem::path gf_zeroCopyPath(const std::filesystem::path& path);
