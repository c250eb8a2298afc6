// AI flight plans: each live AI aircraft with an origin and a destination
// gets a small AceXML flight plan "{object id}.pln" in the folder orig_dest
// of the program's data folder, so the simulator knows where it comes from
// and where it goes. Under MSFS 2020 the simulator is told to use the file;
// under MSFS 2024 it is only written. A plan is removed with its aircraft,
// the folder when the program exits or restarts.
//
// Threads: plans are written, sent and removed on the main-loop thread (the
// send under g_simConnectMutex); the folder is created on the start-up
// thread and removed by FinalExit while no plan is written.
#pragma once

#include "traffic/ai_aircraft.h"

#include <cstdint>
#include <filesystem>

// g_dataFolder / "orig_dest"; set by gf_createFlightPlanFolder (start-up
// thread), read by the main loop and FinalExit.
extern std::filesystem::path g_planFolder;

// Sets g_planFolder and creates it (and the data folder) when missing; true
// when it exists. File-system errors are thrown
// (std::filesystem::filesystem_error).
bool gf_createFlightPlanFolder();
// Removes the folder with every plan in it; a failure is logged, never
// thrown. True when the folder no longer exists.
bool gf_removeFlightPlanFolder();
// "{object id}.pln".
std::filesystem::path gf_planFileName(std::uint32_t objectId);
// Writes the eight lines of the aircraft's plan (CR LF); false when the file
// cannot be written.
bool lf_writePln(const std::filesystem::path& path, const AiAircraft& aircraft);
// Writes and, under MSFS 2020, sends the plan of a live AI whose object id
// has become known; sets its flight-plan-written flag to the success. An
// aircraft without origin or destination gets no plan.
void lf_sendFlightPlan(LiveAircraft& aircraft);
// Deletes the plan of a removed object when it exists. File-system errors
// are thrown.
void gf_removeFlightPlanFile(std::uint32_t objectId);
