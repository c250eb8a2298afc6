// The traffic intake: from the Traffic Reader's batches to the samples of
// the live aircraft.
//
// This room (traffic/intake/) takes the batches the Traffic Reader stamped
// and handed over (traffic_client/batch_handover.h): the buffered slices
// all at once (gf_matchBufferedSlices), then the regular batches a few
// records per tick. It offers the matching of one record
// (gf_matchTrafficItem) and what the matching knows of an aircraft's
// reported positions on the ground (gf_noteReport and its siblings below).
// The sample gates live in sample_append.cpp, the positions' bookkeeping in
// report_positions.cpp.
//
// Matching finds the live aircraft with the record's hex id and appends the
// record's position as its next sample, after filters against implausible
// reports (repeated time stamps, speed jumps, too-near positions, a stand
// left too early) and an identity update (route and callsign changes, which
// may re-create the AI object); a record of an unknown aircraft makes a new
// live aircraft when its type and category may be shown.
//
// Threads: the main-loop thread (and the traffic run start before it),
// under g_trafficMutex.
#pragma once

#include "traffic/ai_aircraft.h"
#include "traffic_client/batch_handover.h"
#include "traffic_client/traffic_records.h"

#include <cstdint>
#include <string>

// A reported speed on the ground this far from the one the positions show
// is stale, and so are the track and climb rate reported with it; and a
// feed's repeats may hide an aircraft this much faster than it went before
// them (knots).
inline constexpr double g_staleSpeedKt = 20.0;
// The noise of a reported ground position (nm; 10 m): a report this near a
// position says the aircraft is still there.
inline constexpr double g_positionNoiseNm = 0.005399568034557235;
// No aircraft moves faster on the ground (knots).
inline constexpr double g_fastestOnGroundKt = 250.0;
// Below this speed an aircraft last reported on the ground is not flying,
// whatever an altitude says (knots).
inline constexpr double g_flyingKt = 50.0;

// Matches the buffered slices' records handed over so far, oldest first.
// The caller holds g_trafficMutex.
void gf_matchBufferedSlices();
// Matches one record into the live aircraft.
void gf_matchTrafficItem(const LiveTrafficRecord& record);
// Airborne altitudes near the park airport's elevation are not believed.
bool gf_isAltitudePlausible(const LiveTrafficRecord& record);
// Gives a new live aircraft its livery, from the title cache or the
// matcher; true when it has a title afterwards.
bool gf_chooseLiveTitle(LiveAircraft& aircraft);
// The callsign ends in "_" and the aircraft whose callsign it copies
// (without the last character) is alive (not being removed).
bool gf_isGhostModelAlive(const std::string& callsign);

// The sample rule: whether the record belongs to the aircraft (same hex
// id); when it does, the record is consumed, appended or ignored.
bool lf_takeSampleFor(LiveAircraft& aircraft, const LiveTrafficRecord& record);
// What the time and motion filters against the aircraft's last report make
// of a record: new; known (it repeats, or is too soon or too near the last
// report); or a jump of the speed or position. A speed or track the report
// left out, or one its positions contradict, is replaced by the one the
// positions show first (lf_judgeMotion), so the record is changed.
// afterStaleRepeats: the record leaves stale repeats of the last report's
// position (lf_judgeGroundMove). shownByRun: the record is of a run of
// positions beyond the taxiing aircraft's reach that moved on together (its
// first, or the one that showed the move): the run showed how fast the
// aircraft went, and on the ground only a pace no aircraft reaches there is
// a jump.
enum class ReportNews { New, Known, Jump };
ReportNews lf_reportNews(const LiveAircraft& aircraft, LiveTrafficRecord& record, bool afterStaleRepeats,
                         bool shownByRun);
// Takes an airborne reading back to the ground where the aircraft was last
// reported on the ground and its positions show it not fast enough to fly.
void lf_groundAltitudeGlitch(const LiveAircraft& aircraft, LiveTrafficRecord& record);
// Fills in the record's speed and track from the progress since the given
// service time (the last accepted report, or the first report of a
// position the feed then repeated) where they are missing or stale (true
// then). progressKt: the speed the positions show.
bool lf_judgeMotion(const LiveAircraft& aircraft, LiveTrafficRecord& record, double since,
                    double& progressKt);
// Feeds repeat a ground position until they have a newer one. Whether the
// record, on the ground, leaves the position the feed kept repeating (the
// stop: the latest seen, or the one before it) after the aircraft taxied
// there, farther than an aircraft that stood there could have gone since
// the latest repeat, on its way and at about the pace it came at since the
// position was first reported: then the repeats were stale, and the
// aircraft moved on all along.
bool lf_leavesStaleRepeats(const LiveAircraft& aircraft, const LiveTrafficRecord& record);
// What a ground report shows of the aircraft's move (report_positions.cpp):
// a position it can have reached; one after stale repeats
// (lf_leavesStaleRepeats), whose progress counts from the time the stop was
// first reported and which drops what was queued after that; one it cannot
// have reached from where it stands, which is not flown to; or the end of a
// run of such positions that moved on together or stayed at a new place:
// the run's first report (gf_runFirstRecord) is taken, then this one.
enum class GroundMove { Reached, Stale, Hop, RunMovedOn };
// Judges the record before it is taken and notes a run beyond reach.
GroundMove lf_judgeGroundMove(LiveAircraft& aircraft, const LiveTrafficRecord& record);
// Whether the aircraft's runs of ground positions beyond its reach come to
// nothing again and again (it is seen through reflections): its positions
// tell no speed.
bool gf_hopsAgainAndAgain(const LiveAircraft& aircraft);
// The first report of the run that moved on: the record at the run's first
// position, time and due tick.
LiveTrafficRecord gf_runFirstRecord(const LiveAircraft& aircraft, const LiveTrafficRecord& record);
// The first report of the position the feed repeated (while current: the
// latest seen, or the one before it; else the last report's): the record
// there, at that report's time and due tick, with the pace it was reached
// at.
LiveTrafficRecord gf_stopRecord(const LiveAircraft& aircraft, const LiveTrafficRecord& record);
// The first report of the latest position seen, as gf_stopRecord.
LiveTrafficRecord gf_seenRecord(const LiveAircraft& aircraft, const LiveTrafficRecord& record);
// After stale repeats the aircraft goes on from the repeated position: it is
// the latest seen again (a position seen after it was the feed's between it
// and the next).
void gf_backToStop(LiveAircraft& aircraft);
// Notes the position of every report but a hop or a jump, taken or not:
// when it was first reported, repeated and last reported within the noise,
// and the speed it was reached with.
void gf_noteReportedPosition(LiveAircraft& aircraft, const LiveTrafficRecord& record);
// Drops the samples queued after dueTick when later reports show they are
// not what the aircraft did: the stale repeats of a stop and a feed's
// position between it and the next, or the standing samples of hops. The
// one the aircraft is flying to, or standing at, is due no later than then
// (it was there, and went on).
void lf_dropQueuedAfter(LiveAircraft& aircraft, std::int32_t dueTick);
// The record was accepted: its time, position, speed and track become the
// aircraft's last report.
void gf_noteReport(LiveAircraft& aircraft, const LiveTrafficRecord& record);
// Appends the record's position to the aircraft's samples through the gates
// of its phase.
void lf_appendSample(LiveAircraft& aircraft, TrafficSample sample);
// The aircraft leaves its stand: a running extrapolation ends (towed after
// a short turnaround), the stand's occupancy is learned and it is no longer
// occupied.
void lf_leaveStand(LiveAircraft& aircraft);
// A real sample after invented ones: counter 0, margins 3000 ticks (the
// delay 5000 during the take-off roll).
void gf_endExtrapolation(LiveAircraft& aircraft);
