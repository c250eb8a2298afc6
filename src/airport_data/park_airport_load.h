// Loading the park airport's stand file into the stand list.
//
// The traffic manager chooses a park airport, empties g_stands, finds the
// airport's file (airport_locator.h), clears its summary and calls
// gf_readApf with the frame of its park airport (apf_summary.h). The load reads the file (downloading it
// first when it lies on the server), merges the learned file of the airport, numbers the stands, computes
// their neighbours and publishes what the rest of the program needs: name, publisher and elevation, quality
// factors, traffic week, whether a handmade file replaced the stands.
//
// A file that cannot be used (not XML, no meta block, no altitude, a repeated
// stand id, any other failure) leaves an empty stand list and one log line
// naming the file and the fault; a load never leaves stands unnumbered or
// half read.
//
// Threads: main-loop thread only. Changes of the list are made under
// g_standsMutex, never while a file is read or downloaded; the window's
// controls are changed with no lock held.
#pragma once

#include "airport_data/apf_summary.h"
#include "airport_data/quality_factor.h"
#include "airport_data/stands.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The stands come from a handmade learned file. Cleared at the start of
// every load, set by the learned-file reader, cleared when the park airport
// is given up (main loop); read by the window and the airport-file writer.
extern std::atomic<bool> g_apfHandmade;
// RT_traffic_week of the loaded file, 0 when it has none. Main loop writes;
// the window reads.
extern std::atomic<std::uint32_t> g_rtTrafficWeek;
// A park airport's file has been loaded completely (also when it holds no
// stands). Set by the load, cleared by the traffic manager when it gives the
// park airport up; read by the Traffic Reader and the traffic manager.
extern std::atomic<bool> g_parkAirportLoaded;

// Reads the source (a local path beginning with "airports", or an archive
// name to download into airports/park_airport.xml) into stands (g_stands).
// "" when the airport was loaded with at least one stand; "no stands found"
// after a complete load without stands; otherwise the reason. User errors
// (65 no altitude, 94 repeated stand id) are passed on after the stand list
// was emptied.
std::string gf_readApf(const std::string& source, ApfSummary& summary, QualityWord& quality,
                       const ApfLoadFrame& frame, std::vector<Stand>& stands = g_stands);
