// The airports list: the world's airports by ICAO code, with IATA code,
// position and elevation, read once per process from input/airports_msfs.xml
// on the start-up thread before any worker starts, and only read afterwards
// (any thread, no lock). The airport names of input/airports_msfs_names.xml
// are held only around an add-on airport scan.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct Airport {
    std::string code; // ICAO code
    std::string iata; // may be empty
    double lat = 0.0; // degrees, north positive
    double lon = 0.0; // degrees, east positive
    double alt = 0.0; // elevation in feet, single-precision accuracy
};

// Sorted ascending by code (byte-wise). Written by gf_readAirports on the
// start-up thread; read by every thread afterwards without a lock.
extern std::vector<Airport> g_airports;
// Set once g_airports is complete; the list is read once per process run.
// Written and read on the start-up thread.
extern bool g_airportsLoaded;
// ICAO code -> airport name. Filled on the start-up thread before an add-on
// airport scan, read by the scan's workers, emptied after they have ended.
extern std::unordered_map<std::string, std::string> g_airportNames;

// Reads input/airports_msfs.xml unless already loaded. Any failure throws
// orv::UserErrorException 88 and leaves the list empty.
void gf_readAirports();
// Reads input/airports_msfs_names.xml into g_airportNames (first name of a
// code wins); true when the map holds an entry afterwards. Never throws for a
// missing or broken file.
bool gf_readAirportNames();
// A copy of the first airport whose code equals the text exactly.
std::optional<Airport> gf_findAirport(const std::string& code);
// "EHAM (AMS)", "EHAM", or "?" for an empty code.
std::string gf_airportLabel(const Airport& airport);
