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
// The declarations follow the binary interface of the simulator's own client
// library, SimConnect.dll, as its maker documents it, so that one header
// serves the embedded simulator here and the real library, which the Windows
// program loads at run time and calls through pointers of these types
// (simconnect_exports.h). That is why the functions have C linkage and the
// library's calling convention, the records are packed to 1 byte, and each
// record's size and the offsets of its members are checked below where it is
// declared. Numbers the documentation lists without printing them are marked
// as such beside their checks. Message kinds, exception codes and object
// types the program does not use are left out.
//
// Threads: any thread may call; calls on one connection from several threads
// are serialised by the caller (the link's g_simConnectMutex). The embedded
// simulator guards its own state with its own lock and never calls back while
// holding it.
#pragma once

#include <cstddef>
#include <cstdint>

// The library's functions and its dispatch callback are __stdcall. A 64-bit
// Windows compiler accepts the keyword and uses its one convention; on 32-bit
// Windows it would matter. Elsewhere it means nothing.
#ifdef _WIN32
#define SIMCONNECT_CALL __stdcall
#else
#define SIMCONNECT_CALL
#endif

// A program loads a library of its own bitness, and the Windows program is
// built for x64; the calling facts these declarations rely on are x64's.
#ifdef _WIN32
static_assert(sizeof(void*) == 8, "the Windows program is built for x64");
#endif

// The Windows base types. On Windows they are declared as <windows.h>
// declares them (a second declaration of a type alias to the same type is
// allowed), so a file may include this header and <windows.h> in either
// order; elsewhere as the same sizes. The constants and tests are macros in
// <windows.h>: when it came first, its own serve.
#ifdef _WIN32
using DWORD = unsigned long;
using HRESULT = long;
#else
using DWORD = std::uint32_t;
using HRESULT = std::int32_t;
#endif
using BOOL = int;
using HANDLE = void*;

static_assert(sizeof(DWORD) == 4 && sizeof(HRESULT) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(HANDLE) == sizeof(void*));

#ifndef S_OK
inline constexpr HRESULT S_OK = 0;
#endif
#ifndef E_FAIL
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
#endif
#ifndef E_INVALIDARG
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
#endif
#ifndef SUCCEEDED
inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
#endif
#ifndef FAILED
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
#endif

// "No value" for ids and the datum id of a data-definition item. The
// documentation names it without printing the number (its UNKNOWN_GROUP is
// printed as DWORD_MAX); unconfirmed.
inline constexpr DWORD SIMCONNECT_UNUSED = 0xFFFFFFFFu;
// The object id that names the user aircraft in requests. Unconfirmed: the
// documentation's examples pass 0 where it goes.
inline constexpr DWORD SIMCONNECT_OBJECT_ID_USER = 0;
// Priority of a notification group; 1 is the highest.
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST = 1;

// The flags' defaults. The request flag's 0 is printed (the function's
// default); the set and event flags' 0 is what the examples pass, unconfirmed.
inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_DATA_SET_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_EVENT_FLAG_DEFAULT = 0;

static_assert(SIMCONNECT_UNUSED == 0xFFFFFFFFu);
static_assert(SIMCONNECT_OBJECT_ID_USER == 0);
static_assert(SIMCONNECT_GROUP_PRIORITY_HIGHEST == 1);
static_assert(SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT == 0);
static_assert(SIMCONNECT_DATA_SET_FLAG_DEFAULT == 0);
static_assert(SIMCONNECT_EVENT_FLAG_DEFAULT == 0);

// The documentation lists the enumerations mostly without numbers: the values
// are the positions in its listings, counted from 0.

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
    // Unconfirmed: the current listings put PICK at 27 and EVENT_EX1 at 28,
    // but an older copy of the same listing lacks kinds before them, so the
    // numbers above 26 may differ from the library's.
    SIMCONNECT_RECV_ID_PICK = 27,
    SIMCONNECT_RECV_ID_EVENT_EX1 = 28,
};
static_assert(sizeof(SIMCONNECT_RECV_ID) == 4);
static_assert(SIMCONNECT_RECV_ID_NULL == 0);
static_assert(SIMCONNECT_RECV_ID_EXCEPTION == 1);
static_assert(SIMCONNECT_RECV_ID_OPEN == 2);
static_assert(SIMCONNECT_RECV_ID_QUIT == 3);
static_assert(SIMCONNECT_RECV_ID_EVENT == 4);
static_assert(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE == 5);
static_assert(SIMCONNECT_RECV_ID_EVENT_FILENAME == 6);
static_assert(SIMCONNECT_RECV_ID_EVENT_FRAME == 7);
static_assert(SIMCONNECT_RECV_ID_SIMOBJECT_DATA == 8);
static_assert(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE == 9);
static_assert(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID == 12);
static_assert(SIMCONNECT_RECV_ID_CLIENT_DATA == 16);
static_assert(SIMCONNECT_RECV_ID_PICK == 27, "unconfirmed: if the listing's order holds");
static_assert(SIMCONNECT_RECV_ID_EVENT_EX1 == 28, "unconfirmed: if the listing's order holds");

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
static_assert(sizeof(SIMCONNECT_EXCEPTION) == 4);
static_assert(SIMCONNECT_EXCEPTION_NONE == 0);
static_assert(SIMCONNECT_EXCEPTION_ERROR == 1);
static_assert(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID == 3);
static_assert(SIMCONNECT_EXCEPTION_VERSION_MISMATCH == 5);
static_assert(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED == 7);
static_assert(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS == 11);
static_assert(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE == 19);
static_assert(SIMCONNECT_EXCEPTION_DATA_ERROR == 20);
static_assert(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED == 22);
static_assert(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED == 23);
static_assert(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE == 24);

// Object types. MSFS 2024 adds kinds up to 9, which an ADDREMOVE record may
// carry; the fixed underlying type holds them.
enum SIMCONNECT_SIMOBJECT_TYPE : DWORD {
    SIMCONNECT_SIMOBJECT_TYPE_USER = 0,
    SIMCONNECT_SIMOBJECT_TYPE_ALL = 1,
    SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT = 2,
};
static_assert(sizeof(SIMCONNECT_SIMOBJECT_TYPE) == 4);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_USER == 0);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_ALL == 1);
static_assert(SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT == 2);

// 10 is STRING260, which the program does not use.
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
static_assert(sizeof(SIMCONNECT_DATATYPE) == 4);
static_assert(SIMCONNECT_DATATYPE_INVALID == 0);
static_assert(SIMCONNECT_DATATYPE_INT32 == 1);
static_assert(SIMCONNECT_DATATYPE_INT64 == 2);
static_assert(SIMCONNECT_DATATYPE_FLOAT32 == 3);
static_assert(SIMCONNECT_DATATYPE_FLOAT64 == 4);
static_assert(SIMCONNECT_DATATYPE_STRING8 == 5);
static_assert(SIMCONNECT_DATATYPE_STRING32 == 6);
static_assert(SIMCONNECT_DATATYPE_STRING64 == 7);
static_assert(SIMCONNECT_DATATYPE_STRING128 == 8);
static_assert(SIMCONNECT_DATATYPE_STRING256 == 9);
static_assert(SIMCONNECT_DATATYPE_STRINGV == 11);

enum SIMCONNECT_PERIOD : DWORD {
    SIMCONNECT_PERIOD_NEVER = 0,
    SIMCONNECT_PERIOD_ONCE = 1,
    SIMCONNECT_PERIOD_VISUAL_FRAME = 2,
    SIMCONNECT_PERIOD_SIM_FRAME = 3,
    SIMCONNECT_PERIOD_SECOND = 4,
};
static_assert(sizeof(SIMCONNECT_PERIOD) == 4);
static_assert(SIMCONNECT_PERIOD_NEVER == 0);
static_assert(SIMCONNECT_PERIOD_ONCE == 1);
static_assert(SIMCONNECT_PERIOD_VISUAL_FRAME == 2);
static_assert(SIMCONNECT_PERIOD_SIM_FRAME == 3);
static_assert(SIMCONNECT_PERIOD_SECOND == 4);

// The records and the position are laid out as the library lays them out:
// packed to 1 byte, so a record may sit at any address of the library's
// buffer, and a derived record's members follow its base's directly. With
// today's members no offset differs from natural alignment, but the
// alignment (1) does, and the sizes are checked below.
//
// The offsets are checked with offsetof on records that derive from the base
// record, as the library's do; g++ and clang lay the members out as checked,
// and say the use is only conditionally supported.
#pragma pack(push, 1)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The position an AI object is created at, passed by value (on x64 as a
// pointer to the caller's copy, being 56 bytes). Angles in degrees here,
// unlike the radians of the data definitions.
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
static_assert(sizeof(SIMCONNECT_DATA_INITPOSITION) == 56 && alignof(SIMCONNECT_DATA_INITPOSITION) == 1);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, Latitude) == 0);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, Longitude) == 8);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, Altitude) == 16);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, Pitch) == 24);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, Bank) == 32);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, Heading) == 40);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, OnGround) == 48);
static_assert(offsetof(SIMCONNECT_DATA_INITPOSITION, Airspeed) == 52);

// Message records. Every record starts with its size in bytes (the record and
// any data after it), a version and its kind; the dispatch callback receives a
// pointer to this part and casts it by dwID.
struct SIMCONNECT_RECV {
    DWORD dwSize;
    DWORD dwVersion;
    DWORD dwID;
};
static_assert(sizeof(SIMCONNECT_RECV) == 12 && alignof(SIMCONNECT_RECV) == 1);
static_assert(offsetof(SIMCONNECT_RECV, dwSize) == 0);
static_assert(offsetof(SIMCONNECT_RECV, dwVersion) == 4);
static_assert(offsetof(SIMCONNECT_RECV, dwID) == 8);

// A packet that the simulator could not carry out: the code, the send id of
// the packet (SimConnect_GetLastSentPacketID just after the call) and the
// 1-based index of the argument at fault, the handle not counted (0 when not
// one argument).
struct SIMCONNECT_RECV_EXCEPTION : SIMCONNECT_RECV {
    DWORD dwException;
    DWORD dwSendID;
    DWORD dwIndex;
};
static_assert(sizeof(SIMCONNECT_RECV_EXCEPTION) == 24 && alignof(SIMCONNECT_RECV_EXCEPTION) == 1);
static_assert(offsetof(SIMCONNECT_RECV_EXCEPTION, dwException) == 12);
static_assert(offsetof(SIMCONNECT_RECV_EXCEPTION, dwSendID) == 16);
static_assert(offsetof(SIMCONNECT_RECV_EXCEPTION, dwIndex) == 20);

// The answer to SimConnect_Open: the simulator's application name ("KittyHawk"
// for MSFS 2020, "SunRise" for MSFS 2024), its four version numbers and the
// client library's four. The record is 308 bytes whatever the program reads
// of it; the embedded simulator leaves the library's numbers 0.
struct SIMCONNECT_RECV_OPEN : SIMCONNECT_RECV {
    char szApplicationName[256];
    DWORD dwApplicationVersionMajor;
    DWORD dwApplicationVersionMinor;
    DWORD dwApplicationBuildMajor;
    DWORD dwApplicationBuildMinor;
    DWORD dwSimConnectVersionMajor;
    DWORD dwSimConnectVersionMinor;
    DWORD dwSimConnectBuildMajor;
    DWORD dwSimConnectBuildMinor;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(SIMCONNECT_RECV_OPEN) == 308 && alignof(SIMCONNECT_RECV_OPEN) == 1);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, szApplicationName) == 12);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwApplicationVersionMajor) == 268);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwApplicationVersionMinor) == 272);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwApplicationBuildMajor) == 276);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwApplicationBuildMinor) == 280);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwSimConnectVersionMajor) == 284);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwSimConnectVersionMinor) == 288);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwSimConnectBuildMajor) == 292);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwSimConnectBuildMinor) == 296);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwReserved1) == 300);
static_assert(offsetof(SIMCONNECT_RECV_OPEN, dwReserved2) == 304);

// The simulator is shutting down.
struct SIMCONNECT_RECV_QUIT : SIMCONNECT_RECV {};
static_assert(sizeof(SIMCONNECT_RECV_QUIT) == 12 && alignof(SIMCONNECT_RECV_QUIT) == 1);

// A subscribed system event or a client event: the client's own event id and
// the event's number (for "Sim": 1 running, 0 not running).
struct SIMCONNECT_RECV_EVENT : SIMCONNECT_RECV {
    DWORD uGroupID; // SIMCONNECT_UNUSED for system events
    DWORD uEventID;
    DWORD dwData;
};
static_assert(sizeof(SIMCONNECT_RECV_EVENT) == 24 && alignof(SIMCONNECT_RECV_EVENT) == 1);
static_assert(offsetof(SIMCONNECT_RECV_EVENT, uGroupID) == 12);
static_assert(offsetof(SIMCONNECT_RECV_EVENT, uEventID) == 16);
static_assert(offsetof(SIMCONNECT_RECV_EVENT, dwData) == 20);

// "ObjectAdded" and "ObjectRemoved": dwData is the object id.
struct SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE : SIMCONNECT_RECV_EVENT {
    SIMCONNECT_SIMOBJECT_TYPE eObjType;
};
static_assert(sizeof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE) == 28 &&
              alignof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE) == 1);
static_assert(offsetof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, uEventID) == 16);
static_assert(offsetof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, dwData) == 20);
static_assert(offsetof(SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE, eObjType) == 24);

// "FlightLoaded": the flight file the simulator loaded (MAX_PATH bytes).
struct SIMCONNECT_RECV_EVENT_FILENAME : SIMCONNECT_RECV_EVENT {
    char szFileName[260];
    DWORD dwFlags;
};
static_assert(sizeof(SIMCONNECT_RECV_EVENT_FILENAME) == 288 && alignof(SIMCONNECT_RECV_EVENT_FILENAME) == 1);
static_assert(offsetof(SIMCONNECT_RECV_EVENT_FILENAME, szFileName) == 24);
static_assert(offsetof(SIMCONNECT_RECV_EVENT_FILENAME, dwFlags) == 284);

// "Frame": one per rendered frame, with the current frame rate.
struct SIMCONNECT_RECV_EVENT_FRAME : SIMCONNECT_RECV_EVENT {
    float fFrameRate;
    float fSimSpeed;
};
static_assert(sizeof(SIMCONNECT_RECV_EVENT_FRAME) == 32 && alignof(SIMCONNECT_RECV_EVENT_FRAME) == 1);
static_assert(offsetof(SIMCONNECT_RECV_EVENT_FRAME, fFrameRate) == 24);
static_assert(offsetof(SIMCONNECT_RECV_EVENT_FRAME, fSimSpeed) == 28);

// The answer to a data request: the items of the definition, in its order,
// packed one after the other from dwData on (each number in its own size,
// STRING32 as 32 bytes, STRINGV as its text and a terminating zero). The
// library does not say how its buffer is aligned: the data is copied out with
// memcpy, never read in place, and no further than dwSize.
struct SIMCONNECT_RECV_SIMOBJECT_DATA : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwObjectID;
    DWORD dwDefineID;
    DWORD dwFlags;
    DWORD dwentrynumber; // 1-based; by-type answers number their objects
    DWORD dwoutof;
    DWORD dwDefineCount; // items in the definition
    DWORD dwData;
};
static_assert(sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) == 44 && alignof(SIMCONNECT_RECV_SIMOBJECT_DATA) == 1);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwRequestID) == 12);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwObjectID) == 16);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwDefineID) == 20);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwFlags) == 24);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwentrynumber) == 28);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwoutof) == 32);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwDefineCount) == 36);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA, dwData) == 40);

// One object of an answer to SimConnect_RequestDataOnSimObjectType.
struct SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE : SIMCONNECT_RECV_SIMOBJECT_DATA {};
static_assert(sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE) == 44 &&
              alignof(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE) == 1);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, dwRequestID) == 12);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, dwObjectID) == 16);
static_assert(offsetof(SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE, dwData) == 40);

// The object id the simulator gave an AI object the client created.
struct SIMCONNECT_RECV_ASSIGNED_OBJECT_ID : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwObjectID;
};
static_assert(sizeof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID) == 20 &&
              alignof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID) == 1);
static_assert(offsetof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, dwRequestID) == 12);
static_assert(offsetof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID, dwObjectID) == 16);

#pragma GCC diagnostic pop
#pragma pack(pop)

using DispatchProc = void(SIMCONNECT_CALL*)(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// The library exports these under their plain names. The default arguments
// are the documented ones; a caller through a pointer (simconnect_exports.h)
// has none, so the Windows program keeps them by calling functions of these
// names that forward to the library.
extern "C" {

// Opens a connection under the client's name. Fails while the simulator is not
// running (or refuses, by fault injection). The OPEN record is the first
// message of every connection. The window, user event and event handle are
// accepted and unused: messages are fetched by dispatch only.
HRESULT SIMCONNECT_CALL SimConnect_Open(HANDLE* phSimConnect, const char* szName, void* hWnd,
                                        DWORD UserEventWin32, HANDLE hEventHandle, DWORD ConfigIndex);
// Closes the connection; the AI objects it created leave the simulator.
HRESULT SIMCONNECT_CALL SimConnect_Close(HANDLE hSimConnect);
// Calls the callback once for every message waiting for this connection, in
// order, on the calling thread. E_FAIL once the simulator has quit and every
// message was delivered. An exception thrown by the callback leaves the call;
// the messages after the one being handled wait for the next dispatch.
HRESULT SIMCONNECT_CALL SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch,
                                                void* pContext);
// Sends the last packet's id (the send id an EXCEPTION record would name).
HRESULT SIMCONNECT_CALL SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID);

HRESULT SIMCONNECT_CALL SimConnect_AddToDataDefinition(
    HANDLE hSimConnect, DWORD DefineID, const char* DatumName, const char* UnitsName,
    SIMCONNECT_DATATYPE DatumType = SIMCONNECT_DATATYPE_FLOAT64, float fEpsilon = 0.0f,
    DWORD DatumID = SIMCONNECT_UNUSED);
HRESULT SIMCONNECT_CALL SimConnect_ClearDataDefinition(HANDLE hSimConnect, DWORD DefineID);
// ObjectID SIMCONNECT_OBJECT_ID_USER names the user aircraft. ONCE answers
// once, SECOND every second from now on, NEVER ends the request.
HRESULT SIMCONNECT_CALL SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, DWORD RequestID, DWORD DefineID,
                                                          DWORD ObjectID, SIMCONNECT_PERIOD Period,
                                                          DWORD Flags = 0, DWORD origin = 0,
                                                          DWORD interval = 0, DWORD limit = 0);
// One BYTYPE record per object of the type within the radius (metres) of the
// user aircraft, the user aircraft included.
HRESULT SIMCONNECT_CALL SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, DWORD RequestID,
                                                              DWORD DefineID, DWORD dwRadiusMeters,
                                                              SIMCONNECT_SIMOBJECT_TYPE type);
// cbUnitSize must be the definition's size; ArrayCount 0 or 1 (one unit).
HRESULT SIMCONNECT_CALL SimConnect_SetDataOnSimObject(HANDLE hSimConnect, DWORD DefineID, DWORD ObjectID,
                                                      DWORD Flags, DWORD ArrayCount, DWORD cbUnitSize,
                                                      void* pDataSet);

// Creates an AI aircraft of an installed title with the tail number as its ATC
// id. An unknown title is answered by CREATE_OBJECT_FAILED; a created object is
// announced by ASSIGNED_OBJECT_ID and "ObjectAdded".
HRESULT SIMCONNECT_CALL SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                                          const char* szTailNumber,
                                                          SIMCONNECT_DATA_INITPOSITION InitPos,
                                                          DWORD RequestID);
HRESULT SIMCONNECT_CALL SimConnect_AIRemoveObject(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID);
// Takes the object away from the simulator's AI; the client moves it.
HRESULT SIMCONNECT_CALL SimConnect_AIReleaseControl(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID);
// A flight plan file the simulator cannot load is answered by
// LOAD_FLIGHTPLAN_FAILED.
HRESULT SIMCONNECT_CALL SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, DWORD ObjectID,
                                                           const char* szFlightPlanPath, DWORD RequestID);

HRESULT SIMCONNECT_CALL SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, DWORD EventID,
                                                            const char* EventName = "");
// bMaskable is a 4-byte BOOL: the library reads the whole of its argument,
// not the one byte a bool would define.
HRESULT SIMCONNECT_CALL SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect, DWORD GroupID,
                                                                     DWORD EventID, BOOL bMaskable = 0);
HRESULT SIMCONNECT_CALL SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, DWORD GroupID,
                                                                DWORD uPriority);
HRESULT SIMCONNECT_CALL SimConnect_TransmitClientEvent(HANDLE hSimConnect, DWORD ObjectID, DWORD EventID,
                                                       DWORD dwData, DWORD GroupID, DWORD Flags);
// "Sim", "ObjectAdded", "ObjectRemoved", "FlightLoaded", "Frame". A
// subscription to "Sim" is answered at once with the current state.
HRESULT SIMCONNECT_CALL SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, DWORD EventID,
                                                          const char* SystemEventName);
HRESULT SIMCONNECT_CALL SimConnect_UnsubscribeFromSystemEvent(HANDLE hSimConnect, DWORD EventID);

} // extern "C"
