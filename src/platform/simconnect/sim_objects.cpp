// AI objects: creation from an installed title, removal, release of AI
// control and flight plans.
#include "platform/simconnect/simulator.h"

#include "platform/simconnect/text.h"
#include "platform/units.h"
#include "platform/win32/path_text.h"

#include <pugixml.hpp>

#include <system_error>

namespace simconnect {

namespace {

// The departure and destination of an AceXML flight plan; false when the
// file cannot be read or holds no flight plan. A plan named without its
// extension is found with ".pln" added, as the simulator does.
bool lf_readFlightPlan(const std::string& path, RecordedFlightPlan& plan) {
    std::filesystem::path file = win32::pathFromText(path);
    // With an error code the check does not throw; a missing file simply counts as not regular.
    // "plan" then becomes "plan.pln", and a missing "plan.txt" becomes "plan.txt.pln", as the
    // ending is appended and not replaced.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        file += ".pln";
    pugi::xml_document document;
    if (!document.load_file(file.c_str()))
        return false;
    // The periods are part of the element names. A missing outer element yields an empty node
    // whose child is empty too, so one test at the end covers both levels.
    const pugi::xml_node flightPlan = document.child("SimBase.Document").child("FlightPlan.FlightPlan");
    if (!flightPlan)
        return false;
    // Keeps the path as the client gave it, without an added ".pln". A missing departure or
    // destination becomes empty text and does not make the plan fail.
    plan.path = path;
    plan.departure = flightPlan.child("DepartureID").text().as_string();
    plan.destination = flightPlan.child("DestinationID").text().as_string();
    return true;
}

} // namespace

// The title is looked up in upper case, so case does not matter, provided that m_titleKeys holds
// its keys in upper case too.
bool Simulator::installed(std::string_view title) const {
    return m_titleKeys.count(gf_upperText(title)) != 0;
}

// Creates an AI object standing on the ground, with the scenario's height and pitch; the caller
// fills in its position. The id comes from a counter that goes up with each object, so one freed
// by a removal is not handed out again here.
SimObject& Simulator::addObject(std::uint64_t owner, const std::string& title, const std::string& tail) {
    const DWORD id = m_nextObjectId++;
    SimObject& object = m_world.objects[id];
    object.id = id;
    object.owner = owner;
    object.title = title;
    object.atcId = tail;
    object.staticCgHeight = m_scenario.aiStaticCg;
    object.staticPitch = m_scenario.aiStaticPitch;
    object.aiControlled = true;
    // Needs staticCgHeight set above. With the ground at 1416 ft and a height of 8 ft the object's
    // altitude is 1424 ft.
    object.altitude = m_world.groundElevation + object.staticCgHeight;
    return object;
}

void Simulator::removeObjectLocked(DWORD objectId) {
    m_world.objects.erase(objectId);
    // Requests of all connections are searched, not just the owner's, since any client may have
    // asked for data on this object. The iterator comes from erase when an entry goes, because the
    // old one is no longer valid.
    for (auto& [id, connection] : m_connections) {
        for (auto it = connection.periodic.begin(); it != connection.periodic.end();)
            it = it->second.objectId == objectId ? connection.periodic.erase(it) : std::next(it);
    }
    broadcast("OBJECTREMOVED",
              [objectId](DWORD eventId) { return gf_objectAddRemoveMessage(eventId, objectId); });
}

// The client learns the new object's id only from the message posted at the end, matched by
// requestId. Each refusal comes before addObject, so it uses up no id and leaves the world
// unchanged.
HRESULT Simulator::createAircraft(std::uint64_t id, const char* title, const char* tail,
                                  const SIMCONNECT_DATA_INITPOSITION& position, DWORD requestId) {
    if (title == nullptr)
        return E_INVALIDARG;
    const std::string titleText(title);
    const std::string tailText(tail == nullptr ? "" : tail);
    return send(id, "SimConnect_AICreateNonATCAircraft", [&](Connection& connection, DWORD packet) {
        // The one subtracted is the user aircraft, which sits in the same map and does not count
        // towards the limit. With a limit of 1000, creation is refused once the map holds 1001.
        // The map must not be empty here, or the unsigned subtraction would wrap round and refuse
        // everything.
        if (m_world.objects.size() - 1 >= m_scenario.maxObjects) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS, packet, 0));
            return;
        }
        if (!installed(titleText)) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, packet, 1));
            return;
        }
        SimObject& object = addObject(connection.id, titleText, tailText);
        object.latitude = position.Latitude;
        object.longitude = position.Longitude;
        // The client gives angles in degrees, the world keeps them in radians. Latitude and
        // longitude stay in degrees.
        object.pitch = position.Pitch * g_radiansPerDegree;
        object.bank = position.Bank * g_radiansPerDegree;
        object.heading = position.Heading * g_radiansPerDegree;
        object.airspeed = position.Airspeed;
        // On the ground the client's altitude is ignored and the one set by addObject stays, so
        // the aircraft neither floats nor sinks.
        if (position.OnGround == 0)
            object.altitude = position.Altitude;
        const DWORD objectId = object.id;
        // The broadcast comes before the assigned id, so a creator that subscribed to OBJECTADDED
        // is told of an id it cannot yet match to its request.
        broadcast("OBJECTADDED",
                  [objectId](DWORD eventId) { return gf_objectAddRemoveMessage(eventId, objectId); });
        connection.post(gf_assignedObjectIdMessage(requestId, objectId));
    });
}

HRESULT Simulator::removeObject(std::uint64_t id, DWORD objectId, DWORD) {
    return send(id, "SimConnect_AIRemoveObject", [&](Connection& connection, DWORD packet) {
        const SimObject* object = m_world.find(objectId);
        if (object == nullptr)
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 1));
        else if (object->user)
            connection.post(
                gf_exceptionMessage(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, packet, 1));
        else
            removeObjectLocked(objectId);
    });
}

// Only clears the flag; the object stays in the world and keeps its owner. Unlike in removeObject,
// the user aircraft is answered like an unknown id.
HRESULT Simulator::releaseControl(std::uint64_t id, DWORD objectId, DWORD) {
    return send(id, "SimConnect_AIReleaseControl", [&](Connection& connection, DWORD packet) {
        SimObject* object = m_world.find(objectId);
        if (object == nullptr || object->user)
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 1));
        else
            object->aiControlled = false;
    });
}

HRESULT Simulator::setFlightPlan(std::uint64_t id, DWORD objectId, const char* path, DWORD) {
    if (path == nullptr)
        return E_INVALIDARG;
    const std::string pathText(path);
    return send(id, "SimConnect_AISetAircraftFlightPlan", [&](Connection& connection, DWORD packet) {
        // The object is checked first, so a wrong id costs no file access.
        SimObject* object = m_world.find(objectId);
        if (object == nullptr || object->user) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, packet, 1));
            return;
        }
        RecordedFlightPlan plan;
        plan.time = m_world.clockSeconds;
        if (!lf_readFlightPlan(pathText, plan)) {
            connection.post(gf_exceptionMessage(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED, packet, 2));
            return;
        }
        // Plans are appended, so earlier ones stay on the object in the order they were set. A
        // file that fails to load adds nothing.
        object->flightPlans.push_back(std::move(plan));
    });
}

} // namespace simconnect
