// A SimConnect.dll that lacks most of the functions the program calls, as an
// old or unrelated library of that name would: it exports two.
#include "platform/simconnect/simconnect.h"

HRESULT SIMCONNECT_CALL SimConnect_Open(HANDLE*, const char*, void*, DWORD, HANDLE, DWORD) {
    return E_FAIL;
}

HRESULT SIMCONNECT_CALL SimConnect_Close(HANDLE) {
    return E_FAIL;
}
