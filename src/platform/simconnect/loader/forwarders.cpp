// The client API's functions in the Windows program: each forwards to the
// same function of SimConnect.dll, which SimConnect_Open loads on its first
// call (and on every later one until it has it). Before the library is
// loaded every call fails as it does while the simulator is not running.
// The default arguments stay those of the declarations in simconnect.h,
// which a pointer cannot carry.
#include "platform/simconnect/client_library.h"
#include "platform/simconnect/loader/library_loader.h"

namespace {

using simconnect::ClientFunctions;

// The program's one loader, looking beside the program's own file. It lets
// the library go with the program's other globals, when no thread calls any
// more (a program that leaves a thread running ends without destroying
// them).
simconnect::LibraryLoader& lf_loader() {
    // Built on the first call that needs it; the language makes that first initialisation happen
    // once even when several threads arrive together. Building the loader only stores the folder:
    // no library is loaded until something calls load().
    static simconnect::LibraryLoader loader(simconnect::gf_programFileFolder());
    return loader;
}

// Runs the callable once, before returning, with the loaded table, and passes its result on. The
// callables below can therefore capture their function's parameters by reference. This path asks
// functions() and not load(), so a call made before a successful open costs no disk search and
// starts no loading; it gives E_FAIL and its output arguments are left unwritten.
template <class Call>
HRESULT lf_forward(Call&& call) {
    // Reads one atomic pointer without taking the loader's lock, so frequent calls do not wait for
    // each other or for another thread's loading attempt. A non-null pointer means that the whole
    // table is filled.
    const ClientFunctions* functions = lf_loader().functions();
    return functions == nullptr ? E_FAIL : call(*functions);
}

} // namespace

namespace simconnect {

// Gives a copy made under the loader's lock, so the text stays good while another thread makes a
// new attempt. It is empty both before the first attempt and after a successful one; an empty text
// alone does not prove that the library is there.
std::string gf_clientLibraryProblem() {
    return lf_loader().problem();
}

// Also a copy. It is set only while a library is held: after a refused library the name is cleared
// again, and the reason is then in gf_clientLibraryProblem().
std::string gf_clientLibraryFile() {
    return lf_loader().file();
}

} // namespace simconnect

// The one function here that goes through load(). A caller that retries opening therefore also
// retries the search for the file, and the calls below begin to work once one attempt has
// succeeded.
HRESULT SIMCONNECT_CALL SimConnect_Open(HANDLE* phSimConnect, const char* szName, void* hWnd,
                                        DWORD UserEventWin32, HANDLE hEventHandle, DWORD ConfigIndex) {
    // Can block on disk access and on another thread's attempt, as attempts are serialised. Once
    // the library is loaded this returns the same table at once.
    const ClientFunctions* functions = lf_loader().load();
    if (functions == nullptr)
        return E_FAIL;
    // Reaching this line says only that the library is there. Its own result can still be a
    // failure, and the library stays loaded then, so the next open does not search again.
    return functions->SimConnect_Open(phSimConnect, szName, hWnd, UserEventWin32, hEventHandle, ConfigIndex);
}

// Ends the connection but leaves the library loaded, so a later open reuses the table and function
// pointers taken earlier stay valid.
HRESULT SIMCONNECT_CALL SimConnect_Close(HANDLE hSimConnect) {
    return lf_forward([&](const ClientFunctions& f) { return f.SimConnect_Close(hSimConnect); });
}

// Goes through the guard and not straight to the table, so that an exception from pfcnDispatch
// does not cross the library's frames. The caller must expect this function to throw that
// exception instead of returning a result.
HRESULT SIMCONNECT_CALL SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch,
                                                void* pContext) {
    return lf_forward([&](const ClientFunctions& f) {
        return simconnect::gf_dispatchGuarded(f, hSimConnect, pfcnDispatch, pContext);
    });
}

// Before the library is loaded pdwSendID is not written, so the caller must look at the result
// before using the number.
HRESULT SIMCONNECT_CALL SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID) {
    return lf_forward(
        [&](const ClientFunctions& f) { return f.SimConnect_GetLastSentPacketID(hSimConnect, pdwSendID); });
}

// Nothing is queued for later: a definition sent before a successful open is lost with E_FAIL, and
// the caller has to send it again afterwards.
HRESULT SIMCONNECT_CALL SimConnect_AddToDataDefinition(HANDLE hSimConnect, DWORD DefineID,
                                                       const char* DatumName, const char* UnitsName,
                                                       SIMCONNECT_DATATYPE DatumType, float fEpsilon,
                                                       DWORD DatumID) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_AddToDataDefinition(hSimConnect, DefineID, DatumName, UnitsName, DatumType,
                                                fEpsilon, DatumID);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_ClearDataDefinition(HANDLE hSimConnect, DWORD DefineID) {
    return lf_forward(
        [&](const ClientFunctions& f) { return f.SimConnect_ClearDataDefinition(hSimConnect, DefineID); });
}

// Most of these parameters are plain DWORDs, so two of them swapped in the call below would still
// compile. Their order must follow the signature exactly.
HRESULT SIMCONNECT_CALL SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, DWORD RequestID, DWORD DefineID,
                                                          DWORD ObjectID, SIMCONNECT_PERIOD Period,
                                                          DWORD Flags, DWORD origin, DWORD interval,
                                                          DWORD limit) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_RequestDataOnSimObject(hSimConnect, RequestID, DefineID, ObjectID, Period, Flags,
                                                   origin, interval, limit);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, DWORD RequestID,
                                                              DWORD DefineID, DWORD dwRadiusMeters,
                                                              SIMCONNECT_SIMOBJECT_TYPE type) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_RequestDataOnSimObjectType(hSimConnect, RequestID, DefineID, dwRadiusMeters,
                                                       type);
    });
}

// The buffer stays the caller's. ArrayCount, cbUnitSize and pDataSet go on as given, with no check
// here that the sizes fit the buffer.
HRESULT SIMCONNECT_CALL SimConnect_SetDataOnSimObject(HANDLE hSimConnect, DWORD DefineID, DWORD ObjectID,
                                                      DWORD Flags, DWORD ArrayCount, DWORD cbUnitSize,
                                                      void* pDataSet) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_SetDataOnSimObject(hSimConnect, DefineID, ObjectID, Flags, ArrayCount, cbUnitSize,
                                               pDataSet);
    });
}

// InitPos arrives by value and the lambda refers to that copy, which lives until the library's
// call has returned.
HRESULT SIMCONNECT_CALL SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                                          const char* szTailNumber,
                                                          SIMCONNECT_DATA_INITPOSITION InitPos,
                                                          DWORD RequestID) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_AICreateNonATCAircraft(hSimConnect, szContainerTitle, szTailNumber, InitPos,
                                                   RequestID);
    });
}

// ObjectID comes before RequestID here and in the next two functions, while the creating call
// above ends with RequestID and has no object yet.
HRESULT SIMCONNECT_CALL SimConnect_AIRemoveObject(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_AIRemoveObject(hSimConnect, ObjectID, RequestID);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_AIReleaseControl(HANDLE hSimConnect, DWORD ObjectID, DWORD RequestID) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_AIReleaseControl(hSimConnect, ObjectID, RequestID);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, DWORD ObjectID,
                                                           const char* szFlightPlanPath, DWORD RequestID) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_AISetAircraftFlightPlan(hSimConnect, ObjectID, szFlightPlanPath, RequestID);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, DWORD EventID,
                                                            const char* EventName) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_MapClientEventToSimEvent(hSimConnect, EventID, EventName);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect, DWORD GroupID,
                                                                     DWORD EventID, BOOL bMaskable) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_AddClientEventToNotificationGroup(hSimConnect, GroupID, EventID, bMaskable);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, DWORD GroupID,
                                                                DWORD uPriority) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_SetNotificationGroupPriority(hSimConnect, GroupID, uPriority);
    });
}

// Five DWORDs in a row: the event's data stands between the event and the group, and the compiler
// cannot notice an exchange.
HRESULT SIMCONNECT_CALL SimConnect_TransmitClientEvent(HANDLE hSimConnect, DWORD ObjectID, DWORD EventID,
                                                       DWORD dwData, DWORD GroupID, DWORD Flags) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_TransmitClientEvent(hSimConnect, ObjectID, EventID, dwData, GroupID, Flags);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, DWORD EventID,
                                                          const char* SystemEventName) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_SubscribeToSystemEvent(hSimConnect, EventID, SystemEventName);
    });
}

HRESULT SIMCONNECT_CALL SimConnect_UnsubscribeFromSystemEvent(HANDLE hSimConnect, DWORD EventID) {
    return lf_forward([&](const ClientFunctions& f) {
        return f.SimConnect_UnsubscribeFromSystemEvent(hSimConnect, EventID);
    });
}
