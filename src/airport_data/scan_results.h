// What the add-on airport scan records for each airport it finds.
//
// A link file, airports/my_simaddon[2024]/ICAO.txt or
// airports/my_thirdparty[2024]/ICAO.txt, names the archived stand file on
// the maker's server when the server holds one for the airport's publisher
// (the simulator's own add-on airports, "simaddon", or an add-on publisher
// of the data base's lists). A generated file, ICAO.xml in the same folders,
// holds the stands read from the scenery when there is no archived file or
// the scenery has more stands than it. At the end of the scan, generated
// files of add-on publishers that the maker could learn offline are copied
// into the TBLO[2024] folder for the user to send in.
//
// Threads: the link step and the generation step run on the scan's task
// threads, side by side: they read only lists that do not change during a
// scan, and the publisher lookup guards its own cache. What two tasks can
// share is an airport's files (two scenery files of one airport), so each
// write of a link or generated file holds that airport's lock; the writes
// take turns and the file written last stays. The offline-learning step runs
// on the scan's thread after the last task.
#pragma once

#include "airport_data/airport_record.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The lock of an airport's link and generated files, held for each write of
// one of them (task threads). One of a fixed set, chosen by the ICAO code.
// Taken before g_scanLogMutex and g_logMutex, never after them.
std::mutex& gf_airportFileMutex(std::string_view icao);
// Airport files copied for offline learning by the last scan. Unit
// scan_results; written by the scan's thread while no task runs (0 at the
// start, the count at the end); the status window shows its own copy.
extern std::atomic<std::int32_t> g_tbloCount;
// The address the user mails the offline-learning folder to.
extern const std::string g_makerSupportAddress;

struct LinkResult {
    bool linked = false;             // a link file was written
    std::int32_t archivedStands = 0; // stands of the archived file; 0 when the lists give none
};

// The link step of one airport record: fills the record's
// BGLpath, publisher, manufacturer and creator, and writes the link file when
// the archive holds the airport for that publisher. A link file that cannot
// be written is logged and does not count as linked.
LinkResult lf_linkAirport(AirportRecord& record, const std::string& sceneryPath);

// "archive/simaddon/ICAO.xml" when the simulator's own add-on list holds the
// airport; else a scan-log line and nothing.
std::optional<std::string> lf_simaddonArchiveName(const std::string& icao);
bool lf_linkSimaddon(const std::string& icao);
// "archive/thirdparty/<publisher, blanks as %20>/ICAO.xml" when the selected
// simulator's list of that publisher holds the airport; archivedStands then
// receives the number of its entry. Else a scan-log line and nothing.
std::optional<std::string> lf_thirdpartyArchiveName(const std::string& publisher, const std::string& icao,
                                                    std::int32_t& archivedStands);
bool lf_linkThirdparty(const std::string& publisher, const std::string& icao, std::int32_t& archivedStands);

// Writes the record as a generated airport stand file, stands sorted by
// name. Nothing happens for a record without stands. A failed write is a
// scan-log error line and not a change; a folder that cannot be created
// throws std::filesystem::filesystem_error.
void lf_generateAirportFile(AirportRecord& record);

// The end of the scan: copies the generated files of my_thirdparty[2024] that
// the maker can learn offline into the selected simulator's TBLO folder and
// tells the user. File-system errors throw.
void lf_copyForOfflineLearning();
