// The identifiers the program registers with the simulator.
//
// Every data definition, request, system event, client event and the one
// notification group has a fixed number; the simulator names them in its
// answers and exceptions, and the traffic manager uses them for the requests
// and control events it sends. What each definition holds is registered by
// lf_defineSimData (sim_definitions.cpp).
#pragma once

#include "platform/simconnect/simconnect.h"

// Data definitions.
enum SimDefinitionId : DWORD {
    DEF_AI_CONTROLS = 401,    // spoilers and two throttles, set on AI objects (24 bytes)
    DEF_AI_POSITION = 402,    // AiPosition, set on AI objects every frame (64 bytes)
    DEF_USER_STATE = 403,     // UserState of the user aircraft
    DEF_OTHER_AIRCRAFT = 404, // height, ground altitude, on ground, ATC ID of aircraft in range
    DEF_STATIC_CG = 405,      // static CG height and static pitch of a new AI object
    DEF_USER_TITLE = 407,     // TITLE of the user aircraft
    DEF_USER_MODEL = 408,     // ATC MODEL of the user aircraft
    DEF_USER_ON_GROUND = 409, // SIM ON GROUND of the user aircraft
};

// Requests (and the request ids of AI commands).
enum SimRequestId : DWORD {
    REQ_AIRCRAFT_IN_RANGE = 101,
    REQ_STATIC_CG = 102,
    REQ_RELEASE_CONTROL = 103,
    REQ_CREATE_AI = 104,
    REQ_REMOVE_AI = 105,
    REQ_USER_TITLE = 106,
    REQ_USER_MODEL = 107,
    REQ_USER_ON_GROUND = 108,
    REQ_USER_STATE = 109,
    REQ_FLIGHT_PLAN = 110,
};

// Subscribed system events.
enum SimSystemEventId : DWORD {
    SYSTEM_EVENT_SIM = 201,
    SYSTEM_EVENT_OBJECT_ADDED = 202,
    SYSTEM_EVENT_OBJECT_REMOVED = 203,
    SYSTEM_EVENT_FRAME = 204,
    SYSTEM_EVENT_FLIGHT_LOADED = 205,
};

// Client events, mapped to the simulator's events of the same name.
enum SimClientEventId : DWORD {
    CLIENT_EVENT_BEACON_LIGHTS_SET = 206,
    CLIENT_EVENT_NAV_LIGHTS_SET = 207,
    CLIENT_EVENT_TAXI_LIGHTS_SET = 208,
    CLIENT_EVENT_STROBES_SET = 209,
    CLIENT_EVENT_LANDING_LIGHTS_SET = 210,
    CLIENT_EVENT_CABIN_LIGHTS_SET = 211,
    CLIENT_EVENT_LOGO_LIGHTS_SET = 212,
    CLIENT_EVENT_ALL_LIGHTS_TOGGLE = 213,
    CLIENT_EVENT_FREEZE_LATITUDE_LONGITUDE_SET = 214,
    CLIENT_EVENT_FREEZE_ALTITUDE_SET = 215,
    CLIENT_EVENT_FREEZE_ATTITUDE_SET = 216,
    CLIENT_EVENT_FLAPS_SET = 217,
    CLIENT_EVENT_SPOILERS_SET = 218,
    CLIENT_EVENT_GEAR_SET = 219,
    CLIENT_EVENT_ENGINE_AUTO_START = 220,
    CLIENT_EVENT_ENGINE_AUTO_SHUTDOWN = 221,
    CLIENT_EVENT_THROTTLE_SET = 222,
};

// The notification group every client event is sent with; priority highest.
inline constexpr DWORD g_aiEventGroup = 301;
