// The simulator checks every name, unit and type and answers a wrong one
// with an exception, so the items below are written exactly as the simulator
// spells them; the order of the items of a definition is the order of the
// fields of the record that carries them (UserState, AiPosition, the by-type
// reply).
#include "sim_link/sim_definitions.h"
#include "sim_link/link_handlers.h"
#include "sim_link/sim_link.h"

#include <array>

namespace {

// One value of a data definition. An entry that gives only a name and a unit travels as an 8-byte
// double; text entries set their own type and leave the unit null.
struct DataItem {
    const char* name;
    const char* unit; // null: none
    SIMCONNECT_DATATYPE type = SIMCONNECT_DATATYPE_FLOAT64;
};

struct Definition {
    DWORD id;
    std::vector<DataItem> items;
};

// Built on the first call and kept for the program's life, so each new connection registers the
// same list. The values arrive packed, so sizes add up: DEF_USER_STATE is eight doubles and four
// 64-bit integers, 12 x 8 = 96 bytes; DEF_OTHER_AIRCRAFT is 8 + 8 + 8 + 32 = 56 bytes. Adding,
// dropping or retyping an item shifts the fields behind it. TITLE has variable length, so its
// reply has no fixed size.
const std::vector<Definition>& lf_definitions() {
    // In registration order; 401 comes after the client events.
    static const std::vector<Definition> definitions = {
        {DEF_USER_TITLE, {{"TITLE", nullptr, SIMCONNECT_DATATYPE_STRINGV}}},
        {DEF_USER_MODEL, {{"ATC MODEL", nullptr, SIMCONNECT_DATATYPE_STRING32}}},
        {DEF_USER_ON_GROUND, {{"SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64}}},
        {DEF_AI_POSITION,
         {{"Plane Latitude", "degree"},
          {"Plane Longitude", "degree"},
          {"Plane Pitch degrees", "radians"},
          {"Plane Bank degrees", "radians"},
          {"Plane Heading degrees true", "radians"},
          {"Plane Altitude", "feet"},
          {"Vertical Speed", "feet per second"},
          {"Airspeed True", "knots"}}},
        {DEF_USER_STATE,
         {{"Plane Latitude", "degree"},
          {"Plane Longitude", "degree"},
          {"Plane Pitch degrees", "radians"},
          {"Plane Bank degrees", "radians"},
          {"Plane Heading degrees true", "radians"},
          {"Plane Altitude", "feet"},
          {"Plane Alt Above Ground", "feet"},
          {"Ground Velocity", "knots"},
          {"ZULU TIME", "Seconds", SIMCONNECT_DATATYPE_INT64},
          {"ZULU DAY OF YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
          {"ZULU YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
          {"LIGHT STATES", "Mask", SIMCONNECT_DATATYPE_INT64}}},
        {DEF_STATIC_CG, {{"Static CG to Ground", "feet"}, {"Static Pitch", "radians"}}},
        {DEF_OTHER_AIRCRAFT,
         {{"Plane Alt Above Ground", "feet"},
          {"Ground Altitude", "feet"},
          {"SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64},
          {"ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32}}},
    };
    return definitions;
}

// Held apart from lf_definitions because gf_registerSimData adds it in a later step. Its values
// are three doubles, 24 bytes; the suffixes :1 and :2 select the engine, counted from 1.
const Definition kAiControls = {DEF_AI_CONTROLS,
                                {{"SPOILERS HANDLE POSITION", "percent"},
                                 {"GENERAL ENG THROTTLE LEVER POSITION:1", "percent"},
                                 {"GENERAL ENG THROTTLE LEVER POSITION:2", "percent"}}};

// Pairs an id chosen by this program with the simulator's own spelling of the event; after
// registration only the id is used.
struct NamedEvent {
    DWORD id;
    const char* name;
};

// The ids come back in uEventID, where lf_onEvent and lf_onObjectAddRemove tell the events apart.
constexpr std::array<NamedEvent, 5> kSystemEvents = {{
    {SYSTEM_EVENT_SIM, "Sim"},
    {SYSTEM_EVENT_OBJECT_ADDED, "ObjectAdded"},
    {SYSTEM_EVENT_OBJECT_REMOVED, "ObjectRemoved"},
    {SYSTEM_EVENT_FLIGHT_LOADED, "FlightLoaded"},
    {SYSTEM_EVENT_FRAME, "Frame"},
}};

constexpr std::array<NamedEvent, 17> kClientEvents = {{
    {CLIENT_EVENT_GEAR_SET, "GEAR_SET"},
    {CLIENT_EVENT_ENGINE_AUTO_START, "ENGINE_AUTO_START"},
    {CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN, "ENGINE_AUTO_SHUTDOWN"},
    {CLIENT_EVENT_THROTTLE_SET, "THROTTLE_SET"},
    {CLIENT_EVENT_FLAPS_SET, "FLAPS_SET"},
    {CLIENT_EVENT_SPOILERS_SET, "SPOILERS_SET"},
    {CLIENT_EVENT_NAV_LIGHTS_SET, "NAV_LIGHTS_SET"},
    {CLIENT_EVENT_BEACON_LIGHTS_SET, "BEACON_LIGHTS_SET"},
    {CLIENT_EVENT_LANDING_LIGHTS_SET, "LANDING_LIGHTS_SET"},
    {CLIENT_EVENT_TAXI_LIGHTS_SET, "TAXI_LIGHTS_SET"},
    {CLIENT_EVENT_STROBES_SET, "STROBES_SET"},
    {CLIENT_EVENT_LOGO_LIGHTS_SET, "LOGO_LIGHTS_SET"},
    {CLIENT_EVENT_CABIN_LIGHTS_SET, "CABIN_LIGHTS_SET"},
    {CLIENT_EVENT_ALL_LIGHTS_TOGGLE, "ALL_LIGHTS_TOGGLE"},
    {CLIENT_EVENT_FREEZE_LATITUDE_LONGITUDE_SET, "FREEZE_LATITUDE_LONGITUDE_SET"},
    {CLIENT_EVENT_FREEZE_ALTITUDE_SET, "FREEZE_ALTITUDE_SET"},
    {CLIENT_EVENT_FREEZE_ATTITUDE_SET, "FREEZE_ATTITUDE_SET"},
}};

// The group's members, maskable: every client event but ENGINE_AUTO_START.
constexpr std::array<DWORD, 16> kGroupMembers = {
    CLIENT_EVENT_NAV_LIGHTS_SET,
    CLIENT_EVENT_BEACON_LIGHTS_SET,
    CLIENT_EVENT_LANDING_LIGHTS_SET,
    CLIENT_EVENT_TAXI_LIGHTS_SET,
    CLIENT_EVENT_STROBES_SET,
    CLIENT_EVENT_LOGO_LIGHTS_SET,
    CLIENT_EVENT_CABIN_LIGHTS_SET,
    CLIENT_EVENT_ALL_LIGHTS_TOGGLE,
    CLIENT_EVENT_FLAPS_SET,
    CLIENT_EVENT_SPOILERS_SET,
    CLIENT_EVENT_GEAR_SET,
    CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN,
    CLIENT_EVENT_THROTTLE_SET,
    CLIENT_EVENT_FREEZE_LATITUDE_LONGITUDE_SET,
    CLIENT_EVENT_FREEZE_ALTITUDE_SET,
    CLIENT_EVENT_FREEZE_ATTITUDE_SET,
};

// The order in which the definitions are cleared before the connection
// closes.
constexpr std::array<DWORD, 8> kClearOrder = {DEF_USER_TITLE,     DEF_USER_MODEL, DEF_USER_ON_GROUND,
                                              DEF_AI_POSITION,    DEF_USER_STATE, DEF_AI_CONTROLS,
                                              DEF_OTHER_AIRCRAFT, DEF_STATIC_CG};

// Each call appends one item to the definition, so the loop order fixes the data layout. A name or
// unit the simulator rejects is reported later, as an exception message that reaches
// lf_onException through the dispatch.
void lf_addDefinition(HANDLE simConnect, const Definition& definition) {
    for (const DataItem& item : definition.items)
        SimConnect_AddToDataDefinition(simConnect, definition.id, item.name, item.unit, item.type);
}

} // namespace

// Works on the handle it is given, which must be open. Definitions, mappings and subscriptions
// belong to one connection, so every newly opened one needs this call.
void gf_registerSimData(HANDLE simConnect) {
    for (const NamedEvent& event : kSystemEvents)
        SimConnect_SubscribeToSystemEvent(simConnect, event.id, event.name);
    for (const Definition& definition : lf_definitions())
        lf_addDefinition(simConnect, definition);
    // Mapping comes before the group is filled, because a group member must be an event id the
    // simulator already knows.
    for (const NamedEvent& event : kClientEvents)
        SimConnect_MapClientEventToSimEvent(simConnect, event.id, event.name);
    lf_addDefinition(simConnect, kAiControls);
    for (DWORD member : kGroupMembers)
        SimConnect_AddClientEventToNotificationGroup(simConnect, g_aiEventGroup, member, true);
    // The group exists once it has a member, so its priority is set last.
    SimConnect_SetNotificationGroupPriority(simConnect, g_aiEventGroup, SIMCONNECT_GROUP_PRIORITY_HIGHEST);
}

// Runs on the link thread after lf_runConnection has stored the handle and before the first
// dispatch. It reads g_simConnect without the lock, which is sound because no other thread writes
// it while the link runs.
void lf_defineSimData() {
    gf_registerSimData(g_simConnect);
}

// Called by lf_closeConnection with g_simConnectMutex held and the handle not null, before
// SimConnect_Close makes the handle unusable. kClearOrder names the seven entries of
// lf_definitions plus DEF_AI_CONTROLS, so a new definition needs an entry there too.
void lf_clearSimData() {
    for (DWORD id : kClearOrder)
        SimConnect_ClearDataDefinition(g_simConnect, id);
    // Walks the ids by number, both ends included, so it depends on the numeric values of the
    // constants and not on the order of kSystemEvents.
    for (DWORD id = SYSTEM_EVENT_SIM; id <= SYSTEM_EVENT_FLIGHT_LOADED; ++id)
        SimConnect_UnsubscribeFromSystemEvent(g_simConnect, id);
}
