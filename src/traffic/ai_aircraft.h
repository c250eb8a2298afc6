// The records that stand for AI aircraft in the traffic manager.
//
// AircraftBase is the matched part of an aircraft: its identity
// (AircraftDescriptor), what the data base and the category tables give it,
// and the livery title that the matcher chose. AiAircraft adds what an
// injected aircraft carries in the simulator: object id, parked position,
// stand and state; static parked aircraft are plain AiAircraft. LiveAircraft
// adds the replay of a live aircraft: the position sent every tick, the
// queue of reported positions (TrafficSample) still to be flown to, the
// per-tick steps, the ground curve and the flags of its flight phases.
//
// Threads: the traffic manager owns every record (main-loop thread, and the
// traffic run start before the main loop runs); the livery matcher reads and
// fills the matched part on the same thread.
#pragma once

#include "core/aircraft_descriptor.h"
#include "core/time_utils.h"
#include "sim_link/ai_queues.h"
#include "traffic/ring_queue.h"

#include <cstdint>
#include <limits>
#include <string_view>

struct LiveTrafficRecord;

// Aircraft categories, as the data base gives them.
enum AircraftCategory : std::uint32_t {
    CATEGORY_LIGHT = 0,
    CATEGORY_BUZJET = 1,
    CATEGORY_LARGE = 2,
    CATEGORY_HEAVY = 3,
    CATEGORY_HIGH_PERF = 4,
    CATEGORY_ROTORCRAFT = 5,
};

// Simulator states of an AiAircraft.
enum AiState : std::uint32_t {
    AI_NOT_CREATED = 0, // waiting for its creation decision
    AI_CREATION_QUEUED = 1,
    AI_IN_SIM = 2,        // in the simulator and controlled
    AI_LIVERY_CHANGE = 3, // being removed to be created again with another title
    AI_REMOVING = 4,
};

// Flight phases of a LiveAircraft.
enum FlightPhase : std::uint32_t {
    PHASE_PUSH_BACK = 0,
    PHASE_PUSH_BACK_DONE = 1,
    PHASE_TAXI = 2, // also holding, take-off roll and landing roll
    PHASE_LIFT_OFF = 3,
    PHASE_AIRBORNE = 4,
    PHASE_TAXI_TO_STAND = 5,
    PHASE_PARKED = 6,
    PHASE_NEW = 7,
};

struct AircraftBase : AircraftDescriptor {
    AircraftBase() = default;
    // Copies the descriptor, takes the type's category and half wingspan
    // from the data base and fills the category's rotation and climb pitch
    // (each varied a little at random) and its tick counts. The live values
    // (turn rate, climb step, taxi speed) and the hex id are left to the
    // live-record builder (gf_setLivePerformance).
    explicit AircraftBase(const AircraftDescriptor& descriptor);

    // 0 Light, 1 Buzjets, 2 Large, 3 Heavy, 4 HighPerf, 5 Rotorcraft.
    std::uint32_t category = CATEGORY_LARGE;
    // From the registration record or the stand.
    std::uint8_t cargo = 0;
    // The title contains "FSLTL_" (set by the live matcher); selects the
    // reverse-thrust sign at touchdown.
    std::uint8_t fsltlTitle = 0;
    double halfWingspanNm = 0.0;
    double staticCgHeightFt = 0.0;      // from the simulator; 0 until known
    double staticPitch = 0.0;           // on-ground pitch, radians
    double rotationPitch = 0.0;         // radians; negative is nose up
    double climbPitch = 0.0;            // radians; negative is nose up
    double baseGroundTurnRate = 0.0;    // radians per tick; live aircraft
    double currentGroundTurnRate = 0.0; // radians per tick
    double maxClimbStepFt = 0.0;        // feet per tick; live aircraft
    double taxiSpeedKt = 0.0;           // generated ground legs; live aircraft
    // Live aircraft: the service's hex id (above 10000); static parked
    // aircraft: the program's own numbers.
    std::uint32_t hexId = 0;
    std::uint32_t flareTicks = 0;
    std::uint32_t touchdownTicks = 0;
    std::uint32_t rotationTicks = 0;
    std::uint32_t climbPitchTicks = 0;
    // A view of the livery title stored in the livery index; empty until a
    // livery is chosen. Valid while the index is not cleared.
    std::string_view title;
};

struct AiAircraft : AircraftBase {
    AiAircraft() = default;
    // A new record in state 0 at a stand (stand id 0 and a zero position for
    // an aircraft that is not placed at one).
    AiAircraft(const AircraftBase& base, std::uint32_t standId, double standLatitude, double standLongitude,
               double standHeading, std::uint8_t standCargo);

    std::uint32_t objectId = 0; // simulator object id; 0 = none yet
    double parkedLatitude = 0.0;
    double parkedLongitude = 0.0;
    double parkedHeading = 0.0; // radians
    HalfHourSlot parkedSince;
    // The reported parked aircraft that a static aircraft stands for; 0 otherwise.
    std::uint32_t parkTrafficHexId = 0;
    std::uint32_t standId = 0;      // Stand::number; 0 = none
    std::uint32_t state = 0;        // AiState
    std::uint32_t throttleStep = 5; // 5 = not yet set
    std::uint32_t flapsStep = 4;    // 4 = not yet set
    std::uint8_t standCargo = 0;    // the cabin light stays off at cargo stands
    std::uint8_t forParkTraffic = 0;
    // Conflict handling met the aircraft while its creation was under way:
    // it is removed as soon as its creation follow-up ends.
    std::uint8_t removeWhenCreated = 0;
    // Dropped by the motion pass at its next sweep.
    std::uint8_t eraseMark = 0;
};

// One position report queued for replay: the position part of a
// LiveTrafficRecord with the tick at which it is to be shown.
struct TrafficSample {
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double roll = 0.0;      // radians
    bool rollValid = false;
    double heading = 0.0; // radians
    bool headingValid = false;
    double altitude = 0.0;     // feet; 0 on the ground
    double groundSpeed = 0.0;  // knots
    double track = 0.0;        // degrees
    double verticalRate = 0.0; // feet per minute
    double tas = 0.0;          // knots, true airspeed
    std::int32_t dueTick = 0;  // the g_tick value at which it is shown
    bool airborne = false;
    bool stationary = false;
    bool trueHeading = false;
    // False only while a report's speed (track) is unknown: the service left
    // it out and the positions could not tell it yet (a first report).
    bool groundSpeedKnown = true;
    bool trackKnown = true;
    // The speed is the mean speed of the positions since the report before:
    // the leg to this sample is flown at it.
    bool speedFromPositions = false;
};

// Oldest first; the front sample is the one being flown to.
using SampleQueue = RingQueue<TrafficSample>;

// The position part of a traffic record; the due tick is the record's.
TrafficSample gf_sampleOf(const LiveTrafficRecord& record);

// A quadratic ground curve in metres around an origin. Active while neither
// control offset is NaN.
struct CurveSegment {
    double originLatitude = 0.0; // degrees
    double originLongitude = 0.0;
    double startParameter = 0.0;
    double endNorth = 0.0; // metres from the origin
    double endEast = 0.0;
    double endParameter = 0.0;
    double controlEast = std::numeric_limits<double>::quiet_NaN(); // metres
    double controlNorth = std::numeric_limits<double>::quiet_NaN();
};

struct LiveAircraft : AiAircraft {
    LiveAircraft() = default;
    // A new live aircraft in state 0 and phase 7 with its first sample.
    LiveAircraft(const TrafficSample& first, const AircraftBase& base, double timeStamp);

    // Sent to the simulator every tick while the aircraft is in state 2.
    AiPosition position;
    SampleQueue samples;
    double lastTime = 0.0; // service time of the last accepted sample, seconds
    // The last accepted report: its position as reported, and its speed and
    // track as the intake judged them (gf_noteReport); the next report's
    // progress is measured from it.
    double lastReportLatitude = 0.0;
    double lastReportLongitude = 0.0;
    double lastReportSpeed = 0.0; // knots
    double lastReportTrack = 0.0; // degrees
    bool lastReportSpeedKnown = false;
    bool lastReportTrackKnown = false;
    bool lastReportAirborne = false;
    // Feeds repeat a ground position until they have a newer one, so an
    // aircraft seems to stand and then to jump ahead, and on an apron its
    // positions hop about (report_positions.cpp). The last accepted report's
    // position: when it was first reported (and the due tick of that
    // report) and the speed it was reached with. The latest reported
    // position the aircraft can have reached (accepted or not): the same,
    // when it was last reported, and the aircraft's pace and way to it from
    // the position before (and to that one). The latest position the feed
    // repeated (the stop; the same, and when last repeated), while it is
    // current: the latest seen, or the one before it (a feed's position
    // between it and the next). The run of positions beyond that reach: its
    // first (with its time and due tick), its farthest from where the
    // aircraft stood (and when), and the counts of its reports and of its
    // steps (reports farther on than the farthest).
    double positionSince = 0.0;
    std::int32_t positionDueTick = 0;
    double speedBeforeRepeats = 0.0;
    double seenLatitude = 0.0;
    double seenLongitude = 0.0;
    double seenSince = 0.0;
    std::int32_t seenDueTick = 0;
    double repeatedUntil = 0.0; // its latest repeat, or report within the noise
    double seenSpeed = 0.0;     // knots
    bool seenSpeedKnown = false;
    double seenSpeedBefore = 0.0; // to the position before, knots
    bool seenSpeedBeforeKnown = false;
    double seenBearing = 0.0; // from the position before, radians
    double seenBearingBefore = 0.0;
    bool stopCurrent = false;
    int stopCatchUps = 0; // reports after the repeats judged from the stop
    double stopLatitude = 0.0;
    double stopLongitude = 0.0;
    double stopSince = 0.0;
    double stopUntil = 0.0;
    std::int32_t stopDueTick = 0;
    double stopSpeed = 0.0; // knots
    bool stopSpeedKnown = false;
    double stopBearing = 0.0; // radians
    bool runOpen = false;
    double runLatitude = 0.0;
    double runLongitude = 0.0;
    double runSince = 0.0;
    std::uint32_t runDueTick = 0;
    double runLastLatitude = 0.0;
    double runLastLongitude = 0.0;
    double runLastSince = 0.0;
    int runReports = 0;
    int runSteps = 0;
    // The due tick of the last report of the latest run that moved on.
    bool runTaken = false;
    std::int64_t runTakenDueTick = 0;
    // Runs of hops that came to nothing and paces that leapt, none a minute
    // after the one before, and the time of the latest.
    int hops = 0;
    double lastHopTime = 0.0;
    std::int64_t standArrivalTime = 0; // system clock, 100-ns ticks
    std::int32_t extrapolation = 0;    // 0 none, n > 0 invented samples left, < 0 exhausted
    std::uint32_t phase = PHASE_NEW;   // FlightPhase
    std::uint32_t previousPhase = PHASE_NEW;
    bool standApproach = false; // samples arrive in phases 5 and 6
    bool onGround = false;
    bool flightPlanWritten = false;
    bool creationDeferred = false; // held back near the user aircraft
    bool recreated = false;        // created again after a livery change

    // Per-tick steps.
    double latitudeStep = 0.0;  // degrees
    double longitudeStep = 0.0; // degrees
    double pitchStep = 0.0;     // radians
    double bankStep = 0.0;      // radians
    double headingStep = 0.0;   // radians
    double altitudeStep = 0.0;  // feet
    // Of the sample being flown to.
    double verticalRate = 0.0; // feet per minute
    double speed = 0.0;        // knots

    CurveSegment curve;
    double curveParameter = 0.0;
    double curveParameterStep = 0.0; // per tick
    double curveTurnAngle = 0.0;     // degrees
    // The alternative push-back leg.
    TrafficSample spareSample;

    // How far the due tick of the next sample may be moved earlier or later.
    std::int32_t maxAdvance = 1000; // ticks
    std::int32_t maxDelay = 1000;   // ticks
    std::uint32_t pushBackCountdown = 0;
    std::int32_t takeOffCountdown = 1;
    std::uint32_t standArrivalCount = 0; // samples moving away from the stand

    double targetHeading = 0.0;        // radians
    double heightAboveGround = 2500.0; // feet; from the simulator's ground data
    double heightOverAirport = 0.0;    // feet
    double touchdownHeading = 0.0;     // radians
    double pushBackDistance = 0.0;     // nm
    // Distances of the samples reported at the stand; -1 until the first
    // (gf_resetStandDistances).
    double firstStandDistance = -1.0; // nm
    double lastStandDistance = -1.0;  // nm
    double groundTurnAngle = 0.0;     // degrees

    double keptHeading = 0.0; // radians, kept through a livery change
    bool keptHeadingValid = false;
    bool pushBackRight = false; // the aircraft turns right after its push-back
    bool pushBackSideKnown = false;
    double groundAltitude = 0.0; // feet
    bool groundAltitudeKnown = false;

    std::uint32_t landingStage = 0; // 0..4
    bool approach = false;
    bool landed = false;
    bool towed = false;
    bool goAroundDone = false;
    bool takeOffRoll = false;
    bool lightsAbove10000 = false;
    bool lightsBelow10000 = false;
    bool derotation = false;
    bool landingRoll = false;
    bool movedWhileParked = false; // parked, and a moving sample was seen
    bool groundTurn = false;

    // The position last examined for conflicts with static parked aircraft
    // on the ground, and the last one a stand was searched from; 0 at first.
    double conflictCheckLatitude = 0.0;
    double conflictCheckLongitude = 0.0;
    double standTryLatitude = 0.0;
    double standTryLongitude = 0.0;
};

// The aircraft arrives at or is placed on its stand: the next sample
// reported there starts the distances of the stand-arrival test again.
inline void gf_resetStandDistances(LiveAircraft& aircraft) {
    aircraft.firstStandDistance = -1.0;
    aircraft.lastStandDistance = -1.0;
    aircraft.standArrivalCount = 0;
}

// The category tables. Rotation and climb pitch in degrees (negative is
// nose up), the live values per tick, the tick counts. A category outside
// 0..5 throws std::out_of_range ("invalid unordered_map<K, T> key").
double gf_rotationPitchDegrees(std::uint32_t category);
double gf_climbPitchDegrees(std::uint32_t category);
double gf_baseTurnRateDegrees(std::uint32_t category); // degrees per tick
double gf_maxClimbStep(std::uint32_t category);        // feet per tick
double gf_taxiSpeed(std::uint32_t category);           // knots
std::uint32_t gf_flareTicks(std::uint32_t category);
std::uint32_t gf_touchdownTicks(std::uint32_t category);
std::uint32_t gf_rotationTicks(std::uint32_t category);
std::uint32_t gf_climbPitchTicks(std::uint32_t category);

// The live aircraft's own values: ground turn rate (base and current),
// maximum climb step and taxi speed of its category.
void gf_setLivePerformance(AircraftBase& base);

// The stand's name for the log lines about an aircraft at a stand:
// "sid==0?" for id 0, "unknown" when no stand of g_stands has the id.
std::string gf_standText(std::uint32_t standId);
