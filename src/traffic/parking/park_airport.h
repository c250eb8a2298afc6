// The traffic manager's current park airport, as other subsystems see it.
//
// The traffic manager chooses at most one park airport at a time and has the
// airport stand data load its file into g_stands. What the load learns about
// the file (its name, publisher and altitude) is kept here in the summary,
// which the window shows and the save of the learned file reads back.
//
// Threads: written on the main-loop thread (the park-airport choice and the
// load); g_parkingChanged also by the GUI thread. The park airport's code is
// read by the simulator link under g_parkAirportMutex, and its place given
// to the Traffic Reader as it is set; the elevation and the flag are atomic
// values.
#pragma once

#include "airport_data/apf_summary.h"

#include <atomic>
#include <mutex>
#include <string>

// The traffic manager's one summary. Main-loop thread only.
extern ApfSummary g_apfSummary;

// ICAO code of the current park airport; empty while there is none (the
// stand file load refuses to run then). Written on the main-loop thread
// under g_parkAirportMutex; read there freely and elsewhere under the lock.
extern std::string g_parkAirportName;
// Guards g_parkAirportName, g_parkAirportIata and the position for readers
// outside the main loop. A leaf lock.
extern std::mutex g_parkAirportMutex;
// The park airport's IATA code (empty when unknown) and position in degrees
// from the airports list; written with g_parkAirportName under
// g_parkAirportMutex, empty and 0 while there is no park airport.
extern std::string g_parkAirportIata;
extern double g_parkAirportLatitude;
extern double g_parkAirportLongitude;

// One consistent copy of the park airport's identity and position.
struct ParkAirportPlace {
    std::string icao; // empty: no park airport
    std::string iata;
    double latitude = 0.0;
    double longitude = 0.0;
};
// Taken under g_parkAirportMutex; any thread.
ParkAirportPlace gf_parkAirportPlace();
// Replaces all four under g_parkAirportMutex (main loop, exit thread), and
// gives the Traffic Reader the place.
void gf_setParkAirportPlace(const ParkAirportPlace& place);
// The frame of a load of the current park airport's file: the elevation it
// reads, the end of the load (the parking parameters count as saved, the
// Traffic Reader is given the elevation) and the automatic range. Main loop.
ApfLoadFrame gf_apfLoadFrame();

// The park airport's elevation in feet: the airports list's when the airport
// is chosen, the file's altitude once it is loaded, 0 when it is given up.
// Written on the main-loop thread; read by the Traffic Reader and the
// traffic manager.
extern std::atomic<double> g_parkAirportElevation;

// The reserved stand of the current park airport (the user's own stand,
// which never receives an AI aircraft); empty when there is none. Set by the
// stand load and the re-read of the park airports. Main-loop thread only; the
// window shows its copy in g_statusWindow.
extern std::string g_reservedStand;

// The parking parameters changed since the learned file was last saved.
// Set by the window (GUI thread) and by the learned-file reader and the
// park-airport load (main loop); cleared at the end of every load.
extern std::atomic<bool> g_parkingChanged;
