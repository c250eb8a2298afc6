// The live-traffic service client: the state other subsystems read.
//
// The full client (login, request frame, readers) builds on this header;
// for now it holds what the program's time source needs: whether the account
// is professional and the report time of the newest live entry.
#pragma once

#include <atomic>

class RtTrafficClient {
public:
    // Report time (seconds since 1970, UTC) of the newest converted live
    // entry; 0 before the first and after a reset. Written by the Traffic
    // Reader thread, read by the time source on any thread.
    std::atomic<double> timeStamp{0.0};
    // Elevation of the park airport in feet, with its valid flag. Set by the
    // park-airport load, cleared when the park airport is given up and by the
    // exit; both on the main-loop or exit thread. The Traffic Reader compares
    // live altitudes with it. The value is stored before the flag is set
    // (release) and read only after the flag was seen set (acquire).
    std::atomic<double> parkElevation{0.0};
    std::atomic<bool> parkElevationValid{false};
};

// The traffic client. Program lifetime.
extern RtTrafficClient g_rtTrafficClient;
// The service reports a professional account (type 2). Written by the login
// (start-up thread) and the exit thread; read by the time source, the
// simulator link and the window.
extern std::atomic<bool> g_rtProfessional;
