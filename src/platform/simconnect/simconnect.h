// The simulator's client API, in the shape the simulator link calls it.
//
// The flight simulator is not on this machine. What stands in its place is
// this API and an embedded simulator behind it (simulator.h): the link opens
// a connection, registers data definitions, events and a notification group,
// sends requests and commands, and receives the simulator's answers as
// message records, which are handed to its dispatch callback only inside
// SimConnect_CallDispatch, on the thread that calls it. Every call answers an
// HRESULT: S_OK when the packet was accepted. A packet the simulator accepts
// but cannot carry out is answered later by an EXCEPTION record that names
// the packet by its send id (SimConnect_GetLastSentPacketID).
//
// Declared here from what the program needs of the simulator; the numbers of
// the message kinds, exception codes and object types are the ones the
// program relies on, the rest are this stand-in's own.
//
// Threads: any thread may call; calls on one connection from several threads
// are serialised by the caller (the link's g_simConnectMutex). The embedded
// simulator guards its own state with its own lock and never calls back while
// holding it.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using HANDLE = void*;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// "No value" for ids and the datum id of a data-definition item.
inline constexpr DWORD SIMCONNECT_UNUSED = 0xFFFFFFFFu;
// The object id that names the user aircraft in requests.
inline constexpr DWORD SIMCONNECT_OBJECT_ID_USER = 0;
// Priority of a notification group; 1 is the highest.
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST = 1;

inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_DATA_SET_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_EVENT_FLAG_DEFAULT = 0;

// Message kinds (the record's dwID).
enum SIMCONNECT_RECV_ID : DWORD {
    SIMCONNECT_RECV_ID_NULL = 0,
    SIMCONNECT_RECV_ID_EXCEPTION = 1,
    SIMCONNECT_RECV_ID_OPEN = 2,
    SIMCONNECT_RECV_ID_QUIT = 3,
    SIMCONNECT_RECV_ID_EVENT = 4,
    SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE = 5,
    SIMCONNECT_RECV_ID_EVENT_FILENAME = 6,
    SIMCONNECT_RECV_ID_EVENT_FRAME = 7,
    SIMCONNECT_RECV_ID_SIMOBJECT_DATA = 8,
    SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE = 9,
    SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID = 12,
    SIMCONNECT_RECV_ID_CLIENT_DATA = 16,
};

// Exception codes of an EXCEPTION record.
enum SIMCONNECT_EXCEPTION : DWORD {
    SIMCONNECT_EXCEPTION_NONE = 0,
    SIMCONNECT_EXCEPTION_ERROR = 1,
    SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID = 3,
    SIMCONNECT_EXCEPTION_VERSION_MISMATCH = 5,
    SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED = 7,
    SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS = 11,
    SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE = 19,
    SIMCONNECT_EXCEPTION_DATA_ERROR = 20,
    SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED = 22,
    SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED = 23,
    SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE = 24,
};

enum SIMCONNECT_SIMOBJECT_TYPE : DWORD {
    SIMCONNECT_SIMOBJECT_TYPE_USER = 0,
    SIMCONNECT_SIMOBJECT_TYPE_ALL = 1,
    SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT = 2,
};

enum SIMCONNECT_DATATYPE : DWORD {
    SIMCONNECT_DATATYPE_INVALID = 0,
    SIMCONNECT_DATATYPE_INT32 = 1,
    SIMCONNECT_DATATYPE_INT64 = 2,
    SIMCONNECT_DATATYPE_FLOAT32 = 3,
    SIMCONNECT_DATATYPE_FLOAT64 = 4,
    SIMCONNECT_DATATYPE_STRING8 = 5,
    SIMCONNECT_DATATYPE_STRING32 = 6,
    SIMCONNECT_DATATYPE_STRING64 = 7,
    SIMCONNECT_DATATYPE_STRING128 = 8,
    SIMCONNECT_DATATYPE_STRING256 = 9,
    SIMCONNECT_DATATYPE_STRINGV = 11,
};

enum SIMCONNECT_PERIOD : DWORD {
    SIMCONNECT_PERIOD_NEVER = 0,
    SIMCONNECT_PERIOD_ONCE = 1,
    SIMCONNECT_PERIOD_VISUAL_FRAME = 2,
    SIMCONNECT_PERIOD_SIM_FRAME = 3,
    SIMCONNECT_PERIOD_SECOND = 4,
};

// The position an AI object is created at. Angles in degrees here, unlike the
// radians of the data definitions.
struct SIMCONNECT_DATA_INITPOSITION {
    double Latitude = 0.0;
    double Longitude = 0.0;
    double Altitude = 0.0; // feet
    double Pitch = 0.0;
    double Bank = 0.0;
    double Heading = 0.0;
    DWORD OnGround = 0;
    DWORD Airspeed = 0; // knots
};

// Message records. Every record starts with its size in bytes (the record and
// any data after it), a version and its kind; the dispatch callback receives a
// pointer to this part and casts it by dwID.
struct SIMCONNECT_RECV {
    DWORD dwSize;
    DWORD dwVersion;
    DWORD dwID;
};

// A packet that the simulator could not carry out: the code, the send id of
// the packet (SimConnect_GetLastSentPacketID just after the call) and the
// 1-based index of the argument at fault, the handle not counted (0 when not
// one argument).
struct SIMCONNECT_RECV_EXCEPTION : SIMCONNECT_RECV {
    DWORD dwException;
    DWORD dwSendID;
    DWORD dwIndex;
};

// The answer to SimConnect_Open: the simulator's application name ("KittyHawk"
// for MSFS 2020, "SunRise" for MSFS 2024) and its four version numbers.
struct SIMCONNECT_RECV_OPEN : SIMCONNECT_RECV {
    char szApplicationName[256];
    DWORD dwApplicationVersionMajor;
    DWORD dwApplicationVersionMinor;
    DWORD dwApplicationBuildMajor;
    DWORD dwApplicationBuildMinor;
};

// The simulator is shutting down.
struct SIMCONNECT_RECV_QUIT : SIMCONNECT_RECV {};

// A subscribed system event or a client event: the client's own event id and
// the event's number (for "Sim": 1 running, 0 not running).
struct SIMCONNECT_RECV_EVENT : SIMCONNECT_RECV {
    DWORD uGroupID; // SIMCONNECT_UNUSED for system events
    DWORD uEventID;
    DWORD dwData;
};

// "ObjectAdded" and "ObjectRemoved": dwData is the object id.
struct SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE : SIMCONNECT_RECV_EVENT {
    SIMCONNECT_SIMOBJECT_TYPE eObjType;
};

// "FlightLoaded": the flight file the simulator loaded.
struct SIMCONNECT_RECV_EVENT_FILENAME : SIMCONNECT_RECV_EVENT {
    char szFileName[260];
    DWORD dwFlags;
};

// "Frame": one per rendered frame, with the current frame rate.
struct SIMCONNECT_RECV_EVENT_FRAME : SIMCONNECT_RECV_EVENT {
    float fFrameRate;
    float fSimSpeed;
};

// The answer to a data request: the items of the definition, in its order,
// packed one after the other from dwData on (each number in its own size,
// STRING32 as 32 bytes, STRINGV as its text and a terminating zero). The
// data starts 8-byte aligned, so a block of doubles can be read in place.
struct SIMCONNECT_RECV_SIMOBJECT_DATA : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwObjectID;
    DWORD dwDefineID;
    DWORD dwFlags;
    DWORD dwentrynumber; // 1-based; by-type answers number their objects
    DWORD dwoutof;
    DWORD dwDefineCount; // items in the definition
    alignas(8) DWORD dwData;
};

// One object of an answer to SimConnect_RequestDataOnSimObjectType.
struct SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE : SIMCONNECT_RECV_SIMOBJECT_DATA {};

// The object id the simulator gave an AI object the client created.
struct SIMCONNECT_RECV_ASSIGNED_OBJECT_ID : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwObjectID;
};

using DispatchProc = void (*)(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// Opens a connection under the client's name. Fails while the simulator is not
// running (or refuses, by fault injection). The OPEN record is the first
// message of every connection. The window, user event and event handle are
// accepted and unused: messages are fetched by dispatch only.
HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, void* hWnd, DWORD UserEventWin32,
                        HANDLE hEventHandle, DWORD ConfigIndex);
// Closes the connection; the AI objects it created leave the simulator.
HRESULT SimConnect_Close(HANDLE hSimConnect);
// Calls the callback once for every message waiting for this connection, in
// order, on the calling thread. E_FAIL once the simulator has quit and every
// message was delivered. An exception thrown by the callback leaves the call;
// the messages after the one being handled wait for the next dispatch.
HRESULT SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch, void* pContext);
// Sends the last packet's id (the send id an EXCEPTION record would name).
HRESULT SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID);

HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect, DWORD DefineID, const char* DatumName,
                                       const char* UnitsName,
                                       SIMCONNECT_DATATYPE DatumType = SIMCONNECT_DATATYPE_FLOAT64,
                                       float fEpsilon = 0.0f, DWORD DatumID = SIMCONNECT_UNUSED);
HRESULT SimConnect_ClearDataDefinition(HANDLE hSimConnect, DWORD DefineID);
// ObjectID SIMCONNECT_OBJECT_ID_USER names the user aircraft. ONCE answers
// once, SECOND every second from now on, NEVER ends the request.
HRESULT SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, DWORD RequestID, DWORD DefineID, DWORD ObjectID,
                                          SIMCONNECT_PERIOD Period, DWORD Flags = 0, DWORD origin = 0,
                                          DWORD interval = 0, DWORD limit = 0);
// One BYTYPE record per object of the type within the radius (metres) of the
// user aircraft, the user aircraft included.
HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, DWORD RequestID, DWORD DefineID,
                                              DWORD dwRadiusMeters, SIMCONNECT_SIMOBJECT_TYPE type);
// cbUnitSize must be the definition's size; ArrayCount 0 or 1 (one unit).
HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect, DWORD DefineID, DWORD ObjectID, DWORD Flags,
                                      DWORD ArrayCount, DWORD cbUnitSize, void* pDataSet);

// Creates an AI aircraft of an installed title with the tail number as its ATC
// id. An unknown title is answered by CREATE_OBJECT_FAILED; a created object is
// announced by ASSIGNED_OBJECT_ID and "ObjectAdded".
HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                          const char* szTailNumber, SIMCONNECT_DATA_INITPOSITION InitPos,
                                          DWORD RequestID);
HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID);
// Takes the object away from the simulator's AI; the client moves it.
HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID);
// A flight plan file the simulator cannot load is answered by
// LOAD_FLIGHTPLAN_FAILED.
HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, DWORD ObjectID, const char* szFlightPlanPath,
                                           DWORD RequestID);

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, DWORD EventID, const char* EventName = "");
HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect, DWORD GroupID, DWORD EventID,
                                                     bool bMaskable = false);
HRESULT SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, DWORD GroupID, DWORD uPriority);
HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, DWORD ObjectID, DWORD EventID, DWORD dwData,
                                       DWORD GroupID, DWORD Flags);
// "Sim", "ObjectAdded", "ObjectRemoved", "FlightLoaded", "Frame". A
// subscription to "Sim" is answered at once with the current state.
HRESULT SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, DWORD EventID, const char* SystemEventName);
HRESULT SimConnect_UnsubscribeFromSystemEvent(HANDLE hSimConnect, DWORD EventID);
