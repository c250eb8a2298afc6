// Ground paths of live aircraft: the per-tick integration of position and
// heading, quadratic curves through corners, the timing of ground legs so
// that turns can be flown, and the push-back or pull-out of a parked
// aircraft that starts to move.
//
// Reported ground positions are sparse and noisy: a straight line from
// sample to sample would slide aircraft sideways through turns, drive them
// forwards out of their stands and stop them short of their gates. At each
// ground sample the preparation (lf_groundPrepare) looks at the next two
// legs: a sharp slow corner gets a midpoint, a turn of 3 to 160 degrees a
// curve through the next sample to the one after it, a speed change a
// midpoint; a parked aircraft whose reports move away leaves forwards (pull
// out) or backwards (push-back legs with a 90-degree turn at their end).
//
// Curves are quadratic Bezier curves in metres east and north of an origin
// (the position where the curve starts); a curve is active while its control
// point is not NaN and lasts until the next sample is reached.
//
// Threads: main-loop thread only.
#pragma once

#include "traffic/ai_aircraft.h"

// Metres per degree of latitude (and of longitude at the equator).
inline constexpr double g_metresPerDegree = 111132.95;

// The point and the direction of travel (radians 0..2 pi) at parameter t;
// false when the curve is not active or t lies outside it.
bool gf_positionOnCurve(const CurveSegment& curve, double& latitude, double& longitude, double& heading,
                        double t);

// One tick of an aircraft in the simulator whose front sample moves.
void lf_integrateTick(LiveAircraft& aircraft);
// At each sample of an aircraft on the ground, before its steps are worked
// out.
void lf_groundPrepare(LiveAircraft& aircraft);
// Due tick of the next sample of an aircraft on the ground, and the turn rate
// that flies its turn in time.
void lf_groundTiming(LiveAircraft& aircraft);

// A curve from the present position through the next sample to the one
// after it; the next sample is taken out of the queue.
void lf_buildCurve(LiveAircraft& aircraft);
// The aircraft leaves its stand backwards / forwards.
void lf_pushBack(LiveAircraft& aircraft);
void lf_pullOut(LiveAircraft& aircraft);
// A sample halfway between the current and the next one.
void lf_insertMidSample(LiveAircraft& aircraft);
// A midpoint where the speed changes by more than 5 kt over 100 m or more.
void lf_smoothSpeedChange(LiveAircraft& aircraft);
// The turn at the next sample: the bearing from it to the sample after it
// minus the heading, radians in -pi..pi; 0 with fewer than three samples.
double lf_turnToNextLeg(const LiveAircraft& aircraft);

bool lf_curveActive(const LiveAircraft& aircraft);
void lf_dropCurve(LiveAircraft& aircraft);
// Turns the heading by the current ground turn rate towards the wanted
// heading, the shorter way, unless it is within half a degree.
void lf_turnHeadingTowards(LiveAircraft& aircraft, double wanted);
