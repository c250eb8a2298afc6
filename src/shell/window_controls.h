// The controls of the status window's parameter panel and the rules that
// enable them.
//
// One control per shown setting plus three push buttons, created in a fixed
// order with the window (ids and rows from the settings table). Check boxes
// start enabled; push buttons and edit boxes start disabled and empty and
// become usable through gf_enableControls and the start-up. The rules here
// decide which controls are usable at start-up, when RT_PARKTRAFFIC_ONLY or
// SIM_TIME changes, and by the traffic-service account.
//
// Threads: creation on the GUI thread; the enabling rules also on the
// start-up thread and the main loop. The window layer takes control calls
// from any thread without waiting for the GUI thread.
#pragma once

#include <cstdint>

// The window's create handler: creates the 45 controls in order and
// invalidates the parameter panel.
void lf_createControls();
// Start-up: the enabled state and shown values of the settings controls
// after the settings are loaded.
void gf_enableControls();
// The three time-shift boxes and the SIM_TIME and KEEP_SIM_TIME_PAR check
// boxes, by whether the account may shift time.
void gf_timeShiftControls(bool enabled);
// SIM_TIME on: the time shift follows the simulator's clock, the boxes are
// disabled. Off: the time shift goes back to 0 and the boxes are enabled.
void gf_simTimeControls();
// Sets the three time-shift settings to 0 and saves them; the boxes are not
// touched.
void gf_clearTimeShift();
// Stores the window's live and parked counts, invalidating a band only when
// one of its counts changed. The main loop counts (its aircraft lists) and
// calls this once a second.
void gf_showStatusCounters(std::uint32_t liveCount, std::uint32_t parkedLive, std::uint32_t parkedStatic);
