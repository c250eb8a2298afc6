// The client API's functions: each finds the connection behind the handle in
// the installed simulator and hands the call to it. They take their C linkage
// from their declarations in simconnect.h.
#include "platform/simconnect/simconnect.h"

#include "platform/simconnect/client_library.h"
#include "platform/simconnect/simulator.h"

#include <cstdint>

using simconnect::gf_currentSimulator;

namespace {

// A handle carries the connection id; it is never dereferenced, so a stale
// handle only fails.
std::uint64_t lf_connection(HANDLE handle) {
    // The id goes through an unsigned integer, so a handle made from id 5 gives 5 back with no
    // sign extension. A null handle becomes 0, which matches no connection because the simulator
    // numbers them from 1.
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// Runs the callable on the current simulator and returns its HRESULT unchanged. With no simulator
// the callable is not run and the caller gets E_FAIL, so the wrappers below need no check of their
// own for that case.
template <class Call>
HRESULT lf_call(Call&& call) {
    const auto simulator = gf_currentSimulator();
    return simulator ? call(*simulator) : E_FAIL;
}

} // namespace

// Opens a connection and turns its id into the caller's handle. The unnamed arguments are ignored,
// so messages are fetched by polling SimConnect_CallDispatch. It does not use lf_call, because it
// asks for the simulator with a different argument and must also check the client library first.
HRESULT SIMCONNECT_CALL SimConnect_Open(HANDLE* phSimConnect, const char* szName, void*, DWORD, HANDLE,
                                        DWORD) {
    if (phSimConnect == nullptr)
        return E_INVALIDARG;
    // Any text here means the client library has a problem, and the open fails before a simulator
    // is asked for.
    if (!simconnect::gf_clientLibraryProblem().empty())
        return E_FAIL;
    const auto simulator = gf_currentSimulator(true);
    if (!simulator)
        return E_FAIL;
    std::uint64_t connection = 0;
    // A null name becomes an empty one, since open takes a string_view and building that from a
    // null pointer is undefined.
    const HRESULT result = simulator->open(szName == nullptr ? "" : szName, connection);
    // The handle is written on success only; after a failed open the caller's variable still holds
    // its old value.
    if (SUCCEEDED(result))
        *phSimConnect = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(connection));
    return result;
}

// Once this succeeds the id is gone from the simulator, so a second close with the same handle
// returns E_FAIL.
HRESULT SIMCONNECT_CALL SimConnect_Close(HANDLE hSimConnect) {
    return lf_call([&](auto& sim) { return sim.close(lf_connection(hSimConnect)); });
}

// The callback runs on the calling thread, before this function returns. A null callback is turned
// down by dispatch with E_INVALIDARG, after it has checked the handle.
HRESULT SIMCONNECT_CALL SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch,
                                                void* pContext) {
    return lf_call(
        [&](auto& sim) { return sim.dispatch(lf_connection(hSimConnect), pfcnDispatch, pContext); });
}

HRESULT SIMCONNECT_CALL SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID) {
    // This check must come first, because lastSentPacket takes a reference and the pointer is
    // dereferenced to make it.
    if (pdwSendID == nullptr)
        return E_INVALIDARG;
    return lf_call([&](auto& sim) { return sim.lastSentPacket(lf_connection(hSimConnect), *pdwSendID); });
}

// The last two arguments are not passed on and have no effect on the definition. The two strings
// go through unchecked, null included.
HRESULT SIMCONNECT_CALL SimConnect_AddToDataDefinition(HANDLE hSimConnect, DWORD DefineID,
                                                       const char* DatumName, const char* UnitsName,
                                                       SIMCONNECT_DATATYPE DatumType, float, DWORD) {
    return lf_call([&](auto& sim) {
        return sim.addToDataDefinition(lf_connection(hSimConnect), DefineID, DatumName, UnitsName, DatumType);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_ClearDataDefinition(HANDLE hSimConnect, DWORD DefineID) {
    return lf_call([&](auto& sim) { return sim.clearDataDefinition(lf_connection(hSimConnect), DefineID); });
}

// The four trailing arguments are dropped, so a request is described by its ids, its object and
// its period alone.
HRESULT SIMCONNECT_CALL SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, DWORD RequestID, DWORD DefineID,
                                                          DWORD ObjectID, SIMCONNECT_PERIOD Period, DWORD,
                                                          DWORD, DWORD, DWORD) {
    return lf_call([&](auto& sim) {
        return sim.requestData(lf_connection(hSimConnect), RequestID, DefineID, ObjectID, Period);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, DWORD RequestID,
                                                              DWORD DefineID, DWORD dwRadiusMeters,
                                                              SIMCONNECT_SIMOBJECT_TYPE type) {
    return lf_call([&](auto& sim) {
        return sim.requestDataByType(lf_connection(hSimConnect), RequestID, DefineID, dwRadiusMeters, type);
    });
}

// The unnamed argument between ObjectID and ArrayCount is dropped. The data pointer is handed over
// with its element count and element size, and nothing is checked here.
HRESULT SIMCONNECT_CALL SimConnect_SetDataOnSimObject(HANDLE hSimConnect, DWORD DefineID, DWORD ObjectID,
                                                      DWORD, DWORD ArrayCount, DWORD cbUnitSize,
                                                      void* pDataSet) {
    return lf_call([&](auto& sim) {
        return sim.setData(lf_connection(hSimConnect), DefineID, ObjectID, ArrayCount, cbUnitSize, pDataSet);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                                          const char* szTailNumber,
                                                          SIMCONNECT_DATA_INITPOSITION InitPos,
                                                          DWORD RequestID) {
    return lf_call([&](auto& sim) {
        return sim.createAircraft(lf_connection(hSimConnect), szContainerTitle, szTailNumber, InitPos,
                                  RequestID);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_AIRemoveObject(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID) {
    return lf_call(
        [&](auto& sim) { return sim.removeObject(lf_connection(hSimConnect), ObjectID, RequestID); });
}

HRESULT SIMCONNECT_CALL SimConnect_AIReleaseControl(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID) {
    return lf_call(
        [&](auto& sim) { return sim.releaseControl(lf_connection(hSimConnect), ObjectID, RequestID); });
}

HRESULT SIMCONNECT_CALL SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, DWORD ObjectID,
                                                           const char* szFlightPlanPath, DWORD RequestID) {
    return lf_call([&](auto& sim) {
        return sim.setFlightPlan(lf_connection(hSimConnect), ObjectID, szFlightPlanPath, RequestID);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, DWORD EventID,
                                                            const char* EventName) {
    return lf_call(
        [&](auto& sim) { return sim.mapClientEvent(lf_connection(hSimConnect), EventID, EventName); });
}

HRESULT SIMCONNECT_CALL SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect, DWORD GroupID,
                                                                     DWORD EventID, BOOL bMaskable) {
    return lf_call([&](auto& sim) {
        // BOOL is an integer type, so the comparison turns every nonzero value, 2 as well as 1,
        // into true.
        return sim.addToGroup(lf_connection(hSimConnect), GroupID, EventID, bMaskable != 0);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, DWORD GroupID,
                                                                DWORD uPriority) {
    return lf_call(
        [&](auto& sim) { return sim.setGroupPriority(lf_connection(hSimConnect), GroupID, uPriority); });
}

// The trailing flags are not passed on, so the simulator receives GroupID as a bare number.
HRESULT SIMCONNECT_CALL SimConnect_TransmitClientEvent(HANDLE hSimConnect, DWORD ObjectID, DWORD EventID,
                                                       DWORD dwData, DWORD GroupID, DWORD) {
    return lf_call([&](auto& sim) {
        return sim.transmitEvent(lf_connection(hSimConnect), ObjectID, EventID, dwData, GroupID);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, DWORD EventID,
                                                          const char* SystemEventName) {
    return lf_call(
        [&](auto& sim) { return sim.subscribe(lf_connection(hSimConnect), EventID, SystemEventName); });
}

// The event id alone picks the subscription to end; the system event's name is not needed again.
HRESULT SIMCONNECT_CALL SimConnect_UnsubscribeFromSystemEvent(HANDLE hSimConnect, DWORD EventID) {
    return lf_call([&](auto& sim) { return sim.unsubscribe(lf_connection(hSimConnect), EventID); });
}
