// The traffic tick: the traffic manager's 10 ms step on the main loop, and
// the creation pacing it drives.
//
// Every tick drains the simulator's events, moves the aircraft, matches two
// pending traffic records and turns one waiting aircraft into a creation
// request; every 10th tick one removal goes to the simulator link, every
// 50th one creation (live before static), every 20th the request for the
// aircraft in range and every 100th the user aircraft's state. The creation
// decision holds a new live aircraft back until its first sample is nearly
// due, keeps it away from the user aircraft and within MAX_LIVE, and
// prepares its livery, phase, stand and first position.
//
// Threads: main-loop thread only.
#pragma once

#include "traffic/ai_aircraft.h"

#include <cstdint>

// One creation request goes to the simulator link every this many ticks.
inline constexpr std::uint32_t g_creationHandOverTicks = 50;

// One step of 1/100 s; main loop, while a flight runs.
void gf_trafficTick();
// The creation decision for a live aircraft in state 0 (from the motion
// pass, every tick).
void gf_decideCreation(LiveAircraft& aircraft);
// Livery, phase, stand and position of an aircraft about to be created;
// state 1 and its hex id queued unless it was given the erase mark.
void gf_prepareCreation(LiveAircraft& aircraft);
// An aircraft that will move from entryTick on, later than its first sample
// is due, starts where its reports put it then (first sample and position
// payload).
void gf_startWhereReported(LiveAircraft& aircraft, std::int32_t entryTick);
// True when no live aircraft in the simulator is farther from the user
// aircraft than distanceNm by more than 0.1 nm; else removes the farthest
// and answers false.
bool gf_removeFarthestBeyond(double distanceNm);
// Removes the farthest live aircraft until at most MAX_LIVE are in the
// simulator (nothing while MAX_LIVE is -1).
void gf_trimLiveToMax();
