// One airport stand file in memory, in the form in which it is written.
//
// The add-on airport scan builds one per scanned airport and writes it as a
// generated file; the traffic manager builds one when it saves what it
// learned at the park airport. It lives only while that file is written.
#pragma once

#include "airport_data/stands.h"

#include <cstdint>
#include <string>
#include <vector>

struct AirportRecord {
    std::string ICAO;         // names the file; not written into it
    std::string airport_name; // may be empty
    std::string BGLpath;      // scenery file the stands came from (the scan)
    std::string publisher;    // "stock", "simaddon", an add-on publisher, or "unknown"
    std::string manufacturer; // from the add-on package's manifest (the scan)
    std::string creator;      // from the add-on package's manifest (the scan)
    std::uint32_t RT_traffic_week = 0;
    std::int32_t Qf_real = -1; // 0..100; -1: no factor
    std::int32_t Qf_soft = -1; // 0..100; -1: no factor
    std::int32_t altitude = 0; // feet
    std::vector<Stand> stands; // in the order they are written
};
