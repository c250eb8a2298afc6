// Time, weekday and half-hour functions.
//
// The program thinks of traffic in weeks of half-hours: stands and their
// options record on which weekday (1 Monday .. 7 Sunday) and in which
// half-hours of the day (0 = 00:00-00:29 UTC .. 47 = 23:30-23:59) an aircraft
// stood. This file is the one home of the slot, the 48-bit half-hour set and
// its text ("14,15,16"), and of the rule for "now": the computer's UTC clock,
// or, while a professional account replays earlier traffic (time shift above
// 0 minutes), the report time of the newest live entry.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

struct HalfHourSlot {
    std::uint32_t day = 0; // 1..7, Monday 1; 0 when a weekday text was not recognised
    std::int32_t hh = 0;   // 0..47
    bool operator==(const HalfHourSlot&) const = default;
};

using HalfHourSet = std::bitset<48>;

// The slot of the present moment: day in the low 32 bits, half-hour in the
// high 32 bits, so a reader never sees the day of one moment with the
// half-hour of another. Stored by the start-up, the traffic run start and the
// main loop; read by the parking code.
extern std::atomic<std::uint64_t> g_nowSlot;
void gf_storeNowSlot(HalfHourSlot slot);
HalfHourSlot gf_loadNowSlot();

// True while the time shift set in the window is greater than 0 minutes.
// Written by the GUI thread's time-shift handler and the exit thread; read by
// the time source on any thread.
extern std::atomic<bool> g_timeShiftOn;

// The time of the replayed traffic, seconds since 1970, when the account may
// shift time; 0 (or a value outside 2000..2100) otherwise. The traffic client
// owns both facts and installs this once, before any thread starts; the core
// cannot read the client itself. Read by gf_timeNow on any thread.
extern double (*g_replayedTrafficTime)();

// Seconds since 1970 UTC by the program's time source: the replayed
// traffic's time while a time shift is on, else the clock; simulated is set
// when the replayed traffic's time is in use.
std::int64_t gf_timeNow(bool* simulated = nullptr);

// "Mon Dec 14 02:40:09 2026": the C library's calendar text, 24 characters.
std::string gf_utcTimeText(std::int64_t time);
// The same text of the computer's clock now.
std::string gf_utcTimeTextNow();
// Time of day of now, "hh:mm:ss", prefixed "<<< " when now is simulated.
std::string gf_logTimeStamp();
// Time of day of the computer's clock, never prefixed.
std::string gf_utcClockText();
// "Dec 14, 2026" of the computer's clock: the date of data-file meta blocks.
std::string lf_dateText();

int gf_halfHourOf(std::int64_t time);
int gf_currentHalfHour();
// 1..7 for "Mon".."Sun" exactly; anything else is logged and gives 0.
std::uint32_t lf_decodeDay(std::string_view text);
HalfHourSlot gf_currentDaySlot();
// "Monday".."Sunday", "wrong day" outside 1..7.
const std::string& gf_dayName(std::uint32_t day);
std::string gf_halfHourSlotText(HalfHourSlot slot);
// Half-hours between two slots of one week, counted across midnight and
// across the week's end (Monday follows Sunday); symmetric, never negative.
std::uint32_t gf_slotDistance(HalfHourSlot a, HalfHourSlot b);

// "1,2,47" (a trailing comma allowed) -> set. A bad piece is logged and stops
// the reading; the bits before it stay set.
HalfHourSet lf_hours2bitset(std::string_view text);
std::string gf_bitsetToHours(const HalfHourSet& set);
