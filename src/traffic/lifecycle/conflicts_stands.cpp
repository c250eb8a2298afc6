// Two aircraft claiming one stand, or neighbouring stands too close for
// both their wings.
#include "core/data_base.h"
#include "core/geodesy.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "traffic/lifecycle/conflicts.h"
#include "traffic/lifecycle/lifecycle.h"
#include "traffic/parking/stand_arrival.h"
#include "traffic/traffic.h"

#include <fmt/format.h>

namespace {

// Great-circle style lookup between the two stand centres, in nautical miles. The span sum it is
// compared with must therefore be in nautical miles too.
double lf_standDistance(const Stand& a, const Stand& b) {
    return gf_distanceNm(a.latitude, a.longitude, b.latitude, b.longitude);
}

// The wings of two types fit at stands this far apart.
bool lf_wingsOverlap(double distanceNm, const std::string& typeA, const std::string& typeB) {
    // True means the wings would touch. If the two lookups give 0.010 and 0.012, stands 0.020
    // apart overlap (0.020 < 0.022) and stands 0.025 apart fit; a distance equal to the sum counts
    // as fitting.
    return distanceNm < gf_wingspanOf(typeA) + gf_wingspanOf(typeB);
}

// Drops the last character whatever it is: "ABC12_" gives "ABC12". An empty text stays empty.
std::string lf_withoutLast(const std::string& text) {
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// The trailing "_" is what marks a ghost callsign. The empty test must come first, since back() on
// an empty string is undefined.
bool lf_endsInUnderscore(const std::string& text) {
    return !text.empty() && text.back() == '_';
}

// An aircraft holds a stand only while it is parked and in the simulator. One that an earlier rule
// has just removed has left AI_IN_SIM, so later rules no longer count it.
bool lf_parkedLiveAt(const LiveAircraft& aircraft, std::uint32_t standId) {
    return aircraft.phase == PHASE_PARKED && aircraft.state == AI_IN_SIM && aircraft.standId == standId;
}

// The static aircraft at the stand itself: removed, or its queued creation
// cancelled.
void lf_staticMakesPlace(const LiveAircraft& live, const Stand& stand) {
    for (AiAircraft& parked : g_parkedAircraft) {
        if (parked.standId != stand.number)
            continue;
        // Affects only the wording of the log line; the static aircraft gives way in either case.
        const bool sameAircraft = (!live.callsign.empty() && parked.coupledCallsign1 == live.callsign) ||
                                  (!live.registration.empty() && parked.registration == live.registration);
        // Built before anything is removed, because a successful cancel erases the record these
        // fields come from.
        const std::string line =
            fmt::format("{:8}: {:8} {} makes place for{} {} {} {}", stand.id, parked.callsign,
                        parked.registration, sameAircraft ? " the same live version" : "", live.callsign,
                        live.registration, gf_logTimeStamp());
        if (parked.state == AI_IN_SIM) {
            lf_conflictLog(line);
            gf_removeAiAircraft(parked);
        } else if (parked.state == AI_CREATION_QUEUED) {
            // A cancel erases the record; it is only touched when none was
            // cancelled.
            const std::string callsign = parked.callsign;
            if (gf_cancelQueuedParkedCreation(callsign))
                lf_conflictLog("queued " + line);
            else
                parked.removeWhenCreated = 1;
        }
        // Only the first static aircraft with this stand number is handled, whatever its state.
        // Leaving here also matters after a cancel, which erases an element of the list being
        // walked.
        return;
    }
}

} // namespace

// The setting is read on each call, so switching it takes effect at once. Callers format their
// text beforehand, even when nothing is written.
void lf_conflictLog(const std::string& text) {
    if (LOG.get())
        gf_log(text);
}

// The stand itself is cleared without a wing test, since two aircraft cannot share it. Neighbours
// lose their static aircraft only when the spans overlap. The live aircraft always wins here.
void gf_makePlaceAtStand(LiveAircraft& live, Stand& stand) {
    lf_staticMakesPlace(live, stand);
    for (std::uint32_t neighbourId : stand.neighbours) {
        const Stand* neighbour = gf_standWithId(neighbourId);
        if (neighbour == nullptr)
            continue;
        for (AiAircraft& parked : g_parkedAircraft) {
            // Static aircraft still waiting for creation are passed over at neighbour stands; only
            // the stand itself also deals with queued ones.
            if (parked.standId != neighbourId || parked.state != AI_IN_SIM)
                continue;
            if (lf_wingsOverlap(lf_standDistance(*neighbour, stand), live.type, parked.type)) {
                lf_conflictLog(fmt::format("{:8}: {:8} removed by adjacent parking {} at {}", neighbour->id,
                                           parked.callsign, live.callsign, stand.number));
                gf_removeAiAircraft(parked);
            }
            // One static aircraft in the simulator is tested per neighbour stand, whether or not
            // it had to go.
            break;
        }
    }
}

// The first live aircraft parked at the stand decides, and the order of the cases matters: equal
// callsigns, then the ghost rules, then whether the holder still reports there. Either the
// newcomer gets the erase mark or the holder is removed, never both.
bool lf_resolveSameStand(LiveAircraft& newcomer, Stand& stand) {
    const std::string& a = newcomer.callsign;
    for (LiveAircraft& existing : g_liveAircraft) {
        if (&existing == &newcomer || !lf_parkedLiveAt(existing, stand.number))
            continue;
        const std::string& b = existing.callsign;
        bool refused = false;
        if (a == b) {
            lf_conflictLog(fmt::format("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ",
                                       stand.id, b, a));
        } else if (lf_withoutLast(a) == b) {
            // Newcomer "ABC12_" meets holder "ABC12": the holder stays.
            lf_conflictLog(fmt::format("{:8}: {:8} ghost {} wants it, but don't do it ... ", stand.id, b, a));
            refused = true;
        } else if (a == lf_withoutLast(b) || (lf_endsInUnderscore(b) && !lf_endsInUnderscore(a))) {
            // Holder "ABC12_" gives way to "ABC12", and also to an unrelated "XYZ7", because a
            // callsign without "_" wins over one with it.
            lf_conflictLog(fmt::format("{:8}: {:8} ghost, replace by {}", stand.id, b, a));
        } else if (lf_endsInUnderscore(a) && !lf_endsInUnderscore(b)) {
            // Newcomer "XYZ7_" meets holder "ABC12": unrelated callsigns, but the one with "_"
            // loses again.
            lf_conflictLog(fmt::format("{:8}: {:8} ghost {} wants it, refused ", stand.id, b, a));
            refused = true;
        } else if (existing.standApproach) {
            // The holder still reports at the stand.
            lf_conflictLog(
                fmt::format("{:8}: {:8} other live {} wants it? {} ", stand.id, b, a, gf_logTimeStamp()));
            refused = true;
        } else {
            // Reached when neither or both callsigns end in "_" and standApproach is not set, as
            // with "ABC12_" and "XYZ7_".
            lf_conflictLog(fmt::format("{:8}: {:8} removed because of new {}", stand.id, b, a));
        }
        if (refused)
            newcomer.eraseMark = 1;
        else
            gf_removeAiAircraft(existing);
        return refused;
    }
    return false;
}

// Here the aircraft already parked wins: the newcomer is refused and no neighbour is removed.
// lf_placeOnGround calls this only when lf_resolveSameStand left the newcomer unmarked, and parks
// it only if it is still unmarked afterwards.
bool lf_checkAdjacentLive(LiveAircraft& newcomer, Stand& stand) {
    for (std::uint32_t neighbourId : stand.neighbours) {
        const Stand* neighbour = gf_standWithId(neighbourId);
        if (neighbour == nullptr)
            continue;
        for (const LiveAircraft& existing : g_liveAircraft) {
            if (&existing == &newcomer || !lf_parkedLiveAt(existing, neighbourId) ||
                existing.callsign == newcomer.callsign)
                continue;
            if (lf_wingsOverlap(lf_standDistance(*neighbour, stand), newcomer.type, existing.type)) {
                lf_conflictLog(fmt::format("{:8}: {:8} at adjacent and colliding, {} blocks live {} parking",
                                           neighbour->id, existing.callsign, stand.id, newcomer.callsign));
                newcomer.eraseMark = 1;
                return true;
            }
            // A fitting neighbour settles nothing yet; the search goes on, as another one may
            // still refuse the newcomer.
            lf_conflictLog(fmt::format(
                "{:8}: {:8} stays, while live {} at adjacent, and possibly colliding {}, is "
                "parking, but wingspans fit {}",
                neighbour->id, existing.callsign, newcomer.callsign, stand.id, gf_logTimeStamp()));
        }
    }
    return false;
}

// Unlike lf_resolveSameStand, this compares no callsigns and never refuses: the taxiing aircraft
// gets the stand and the first live aircraft parked there goes.
void lf_clearStandLive(LiveAircraft& taxiing, Stand& stand) {
    for (LiveAircraft& existing : g_liveAircraft) {
        if (&existing == &taxiing || !lf_parkedLiveAt(existing, stand.number))
            continue;
        lf_conflictLog(fmt::format("{:8}: {:8} removed {}", stand.id, existing.callsign, gf_logTimeStamp()));
        gf_removeAiAircraft(existing);
        return;
    }
}

// The same wing test as lf_checkAdjacentLive with the opposite loser: the parked neighbour goes
// and the arriving aircraft stays. An equal callsign is no exemption here.
void lf_clearAdjacentLive(LiveAircraft& taxiing, Stand& stand) {
    for (std::uint32_t neighbourId : stand.neighbours) {
        const Stand* neighbour = gf_standWithId(neighbourId);
        if (neighbour == nullptr)
            continue;
        for (LiveAircraft& existing : g_liveAircraft) {
            if (&existing == &taxiing || !lf_parkedLiveAt(existing, neighbourId))
                continue;
            if (lf_wingsOverlap(lf_standDistance(*neighbour, stand), existing.type, taxiing.type)) {
                lf_conflictLog(fmt::format("{:8}: {:8} removed by adjacent parking {} {}", neighbour->id,
                                           existing.callsign, taxiing.callsign, gf_utcClockText()));
                // The loop may go on after this, because removing an aircraft that is in the
                // simulator changes its state and queues its object id; several neighbours can go
                // in one call.
                gf_removeAiAircraft(existing);
            } else {
                lf_conflictLog(
                    fmt::format("{:8}: {:8} stays, while live {} at adjacent, and possibly colliding {}, "
                                "is parking, but wingspans fit",
                                neighbour->id, existing.callsign, taxiing.callsign, stand.id));
            }
        }
    }
}
