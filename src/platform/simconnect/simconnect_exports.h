// The client library's functions as a table, for a loader that finds them in
// SimConnect.dll by name.
//
// SIMCONNECT_EXPORTS(X) names every function the program calls, once, by the
// name the library exports it under (X(SimConnect_Open) gives the string
// "SimConnect_Open" with #name). A pointer type per function follows from its
// declaration in simconnect.h, so the table and the declarations cannot drift
// apart: a misspelt name does not compile. Default arguments are not part of
// a pointer's type.
#pragma once

#include "platform/simconnect/simconnect.h"

#include <cstddef>
#include <iterator>

#define SIMCONNECT_EXPORTS(X)                                                                                \
    X(SimConnect_Open)                                                                                       \
    X(SimConnect_Close)                                                                                      \
    X(SimConnect_CallDispatch)                                                                               \
    X(SimConnect_GetLastSentPacketID)                                                                        \
    X(SimConnect_AddToDataDefinition)                                                                        \
    X(SimConnect_ClearDataDefinition)                                                                        \
    X(SimConnect_RequestDataOnSimObject)                                                                     \
    X(SimConnect_RequestDataOnSimObjectType)                                                                 \
    X(SimConnect_SetDataOnSimObject)                                                                         \
    X(SimConnect_AICreateNonATCAircraft)                                                                     \
    X(SimConnect_AIRemoveObject)                                                                             \
    X(SimConnect_AIReleaseControl)                                                                           \
    X(SimConnect_AISetAircraftFlightPlan)                                                                    \
    X(SimConnect_MapClientEventToSimEvent)                                                                   \
    X(SimConnect_AddClientEventToNotificationGroup)                                                          \
    X(SimConnect_SetNotificationGroupPriority)                                                               \
    X(SimConnect_TransmitClientEvent)                                                                        \
    X(SimConnect_SubscribeToSystemEvent)                                                                     \
    X(SimConnect_UnsubscribeFromSystemEvent)

namespace simconnect {

// simconnect::SimConnect_OpenFn and so on: the pointer to each function,
// with its calling convention.
#define SIMCONNECT_POINTER_TYPE(name) using name##Fn = decltype(&::name);
SIMCONNECT_EXPORTS(SIMCONNECT_POINTER_TYPE)
#undef SIMCONNECT_POINTER_TYPE

// The exported names, in the table's order.
#define SIMCONNECT_EXPORT_NAME(name) #name,
inline constexpr const char* kExportNames[] = {SIMCONNECT_EXPORTS(SIMCONNECT_EXPORT_NAME)};
#undef SIMCONNECT_EXPORT_NAME

inline constexpr std::size_t kExportCount = std::size(kExportNames);
static_assert(kExportCount == 19, "every function the program calls");

} // namespace simconnect
