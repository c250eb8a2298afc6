// Client events (mapped, grouped, transmitted to an object and recorded on
// it) and system-event subscriptions.
#include "platform/simconnect/simulator.h"

#include "platform/simconnect/text.h"

#include <algorithm>
#include <array>

namespace simconnect {

namespace {

// Ties a light event's name to the bit it sets or clears in the object's lights.
struct LightEvent {
    const char* name;
    std::uint64_t bit;
};

// Names here and in the two tables below must be in upper case: the client's text is converted to
// upper case and then compared exactly. A new light also needs its bit in allLights in
// lf_applyEvent, or the toggle will pass it over.
constexpr std::array<LightEvent, 7> kLightEvents = {{
    {"NAV_LIGHTS_SET", kLightNav},
    {"BEACON_LIGHTS_SET", kLightBeacon},
    {"LANDING_LIGHTS_SET", kLightLanding},
    {"TAXI_LIGHTS_SET", kLightTaxi},
    {"STROBES_SET", kLightStrobe},
    {"LOGO_LIGHTS_SET", kLightLogo},
    {"CABIN_LIGHTS_SET", kLightCabin},
}};

// The first four have a branch of their own in lf_applyEvent; the rest just store their value in
// the object's controls.
constexpr std::array<const char*, 10> kOtherEvents = {"ALL_LIGHTS_TOGGLE",
                                                      "FREEZE_LATITUDE_LONGITUDE_SET",
                                                      "FREEZE_ALTITUDE_SET",
                                                      "FREEZE_ATTITUDE_SET",
                                                      "FLAPS_SET",
                                                      "SPOILERS_SET",
                                                      "GEAR_SET",
                                                      "ENGINE_AUTO_START",
                                                      "ENGINE_AUTO_SHUTDOWN",
                                                      "THROTTLE_SET"};

// These names are also the keys that broadcast is given, such as OBJECTADDED in createAircraft, so
// the spelling has to stay the same in both places.
constexpr std::array<const char*, 5> kSystemEvents = {"SIM", "OBJECTADDED", "OBJECTREMOVED", "FLIGHTLOADED",
                                                      "FRAME"};

// A simulator event the stand-in knows, or a client's own (a name with a
// period, or "#" and a number), which it accepts and only records.
bool lf_knownSimEvent(const std::string& name) {
    for (const LightEvent& light : kLightEvents)
        if (name == light.name)
            return true;
    for (const char* other : kOtherEvents)
        if (name == other)
            return true;
    // The length test refuses a lone "#", while "#5" passes.
    return name.find('.') != std::string::npos || (name.size() > 1 && name[0] == '#');
}

// What an event does to the object; every event is also recorded.
void lf_applyEvent(SimObject& object, const std::string& name, DWORD data) {
    // The lights the toggle covers; other bits in the object's lights stay as they are.
    constexpr std::uint64_t allLights =
        kLightNav | kLightBeacon | kLightLanding | kLightTaxi | kLightStrobe | kLightLogo | kLightCabin;
    for (const LightEvent& light : kLightEvents) {
        if (name == light.name) {
            // Any value other than 0 switches the light on. With lights 0101 and bit 0100, data 0
            // gives 0001 and data 1 leaves 0101.
            object.lights = data != 0 ? object.lights | light.bit : object.lights & ~light.bit;
            return;
        }
    }
    // Each covered bit flips by itself: with only the nav light on, the toggle puts it out and
    // lights the other six.
    if (name == "ALL_LIGHTS_TOGGLE")
        object.lights ^= allLights;
    else if (name == "FREEZE_LATITUDE_LONGITUDE_SET")
        object.frozenLatLon = data != 0;
    else if (name == "FREEZE_ALTITUDE_SET")
        object.frozenAltitude = data != 0;
    else if (name == "FREEZE_ATTITUDE_SET")
        object.frozenAttitude = data != 0;
    else
        object.controls[name] = data;
}

} // namespace

// A null name is not turned away with E_INVALIDARG; it goes on to the name check inside the
// request. Mapping an id again replaces its earlier name.
HRESULT Simulator::mapClientEvent(std::uint64_t id, DWORD eventId, const char* name) {
    const std::string eventName = gf_upperText(name == nullptr ? "" : name);
    return send(id, "SimConnect_MapClientEventToSimEvent", [&](Connection& connection, DWORD packet) {
        if (!lf_knownSimEvent(eventName)) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, packet, 2));
            return;
        }
        connection.clientEvents[eventId] = eventName;
    });
}

HRESULT Simulator::addToGroup(std::uint64_t id, DWORD groupId, DWORD eventId, bool maskable) {
    // The group comes into being on first use, here or in setGroupPriority, so the two may be
    // called in either order. The event id is not checked against the mapped ones, and adding it
    // twice makes two entries.
    return send(id, "SimConnect_AddClientEventToNotificationGroup", [&](Connection& connection, DWORD) {
        connection.groups[groupId].events.emplace_back(eventId, maskable);
    });
}

HRESULT Simulator::setGroupPriority(std::uint64_t id, DWORD groupId, DWORD priority) {
    return send(id, "SimConnect_SetNotificationGroupPriority",
                [&](Connection& connection, DWORD) { connection.groups[groupId].priority = priority; });
}

// Applies a mapped event to one object and records it there. The unnamed last argument has no
// effect.
HRESULT Simulator::transmitEvent(std::uint64_t id, DWORD objectId, DWORD eventId, DWORD data, DWORD) {
    return send(id, "SimConnect_TransmitClientEvent", [&](Connection& connection, DWORD packet) {
        // The event is checked before the object, so when both are unknown the client hears only
        // of the event, argument 2.
        auto mapped = connection.clientEvents.find(eventId);
        if (mapped == connection.clientEvents.end()) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 2));
            return;
        }
        SimObject* object = m_world.resolve(objectId);
        if (object == nullptr) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 1));
            return;
        }
        lf_applyEvent(*object, mapped->second, data);
        // The record holds the simulator event's name, not the client's id, so mapping the id to
        // something else later does not alter what was recorded.
        object->recordEvent({m_world.clockSeconds, mapped->second, data});
    });
}

HRESULT Simulator::subscribe(std::uint64_t id, DWORD eventId, const char* name) {
    const std::string eventName = gf_upperText(name == nullptr ? "" : name);
    return send(id, "SimConnect_SubscribeToSystemEvent", [&](Connection& connection, DWORD packet) {
        if (std::find(kSystemEvents.begin(), kSystemEvents.end(), eventName) == kSystemEvents.end()) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, packet, 2));
            return;
        }
        // Subscriptions are kept by the client's event id: using an id again replaces its event,
        // while two ids may subscribe to the same one.
        connection.systemEvents[eventId] = eventName;
        // A new subscriber learns at once whether a flight runs.
        if (eventName == "SIM")
            connection.post(gf_eventMessage(eventId, m_world.running ? 1 : 0));
    });
}

// An id without a subscription is ignored and raises no exception.
HRESULT Simulator::unsubscribe(std::uint64_t id, DWORD eventId) {
    return send(id, "SimConnect_UnsubscribeFromSystemEvent",
                [&](Connection& connection, DWORD) { connection.systemEvents.erase(eventId); });
}

} // namespace simconnect
