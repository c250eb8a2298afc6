// One scanned livery and the scanned-livery store.
//
// Every [fltsim.N] section that the livery scan accepts becomes one
// LiveryData per airline code. A scan fills g_liveries (or reads it back from
// output/LiveriesScanned.xml); the livery index is built from it and the
// store is emptied again (livery_index.h).
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_set>

namespace orv {

struct LiveryData {
    std::string airline; // ICAO airline code; "ZZZ" generic, "PVT" private
    std::string type;    // ICAO type designator
    std::string title;   // the name under which the simulator creates it
    std::string atcId;   // one registration, or empty
    // 1..10: the livery folder the scan found it in; 0 when read back from
    // LiveriesScanned.xml. Takes no part in equality or order.
    std::int32_t folderIndex = 0;
    bool cargo = false;

    LiveryData() = default;
    // With checkTitle set the title is first claimed for this scan
    // (lf_claimScannedTitle); a title claimed before gives an empty record,
    // which the caller recognises by its empty airline.
    LiveryData(std::int32_t folderIndex, const std::string& airline, const std::string& type, bool cargo,
               const std::string& title, const std::string& atcId, bool checkTitle);
};

// All fields but the folder index.
bool operator==(const LiveryData& a, const LiveryData& b);
// Byte-wise over airline, type, atc id and title, then passenger before
// cargo. Cargo is part of the order so that a sort puts records that are
// equal right next to each other and de-duplication drops every repeat.
bool operator<(const LiveryData& a, const LiveryData& b);

} // namespace orv

using orv::LiveryData;

// The scanned-livery store. Unit livery_data; written and read only by the
// start-up thread (the scan driver, the folder walk, the index build).
extern std::list<LiveryData> g_liveries;

// Titles that became a record during the current scan. Unit livery_data;
// written by the start-up thread when it joins the scan tasks' results,
// emptied by lf_clearLiveryScanLists; guarded by g_scannedTitlesMutex.
extern std::unordered_set<std::string> g_scannedTitles;
extern std::mutex g_scannedTitlesMutex;

// Enters the title into g_scannedTitles; false when it was there already.
bool lf_claimScannedTitle(const std::string& title);
// Stable sort by the record order, then drop every record equal to the one
// before it, so the first of equal records in store order stays.
void lf_sortAndDeduplicate(std::list<LiveryData>& store);
