// The table of the client library's functions, used the way a loader uses
// it: every function reached through a pointer of its table type, here the
// embedded simulator's own.
#include "platform/simconnect/simconnect_exports.h"
#include "support/sim_client.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace simtest;

namespace {

// One pointer per exported name, as a loader fills it from the library.
struct Functions {
#define SIMCONNECT_TABLE_ENTRY(name) simconnect::name##Fn name = &::name;
    SIMCONNECT_EXPORTS(SIMCONNECT_TABLE_ENTRY)
#undef SIMCONNECT_TABLE_ENTRY
};

void lf_collectKinds(SIMCONNECT_RECV* record, DWORD, void* context) {
    static_cast<std::vector<DWORD>*>(context)->push_back(record->dwID);
}

class ExportsTest : public SimTest {};

TEST_F(ExportsTest, NamesAreDistinctExportNames) {
    std::set<std::string> names;
    for (const char* name : simconnect::kExportNames) {
        EXPECT_EQ(std::string(name).rfind("SimConnect_", 0), 0u) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), simconnect::kExportCount);
}

TEST_F(ExportsTest, ConnectionRunsThroughThePointers) {
    start(R"({"simulator": 2024})");
    const Functions functions;
    HANDLE handle = nullptr;
    ASSERT_EQ(functions.SimConnect_Open(&handle, "ORVL", nullptr, 0, nullptr, 0), S_OK);
    ASSERT_EQ(functions.SimConnect_SubscribeToSystemEvent(handle, kEvSim, "Sim"), S_OK);
    ASSERT_EQ(functions.SimConnect_AddClientEventToNotificationGroup(handle, kGroup, kEvBeacon, 1), S_OK);
    DWORD sendId = 0;
    ASSERT_EQ(functions.SimConnect_GetLastSentPacketID(handle, &sendId), S_OK);
    EXPECT_EQ(sendId, 2u);
    std::vector<DWORD> kinds;
    ASSERT_EQ(functions.SimConnect_CallDispatch(handle, lf_collectKinds, &kinds), S_OK);
    EXPECT_EQ(kinds, (std::vector<DWORD>{SIMCONNECT_RECV_ID_OPEN, SIMCONNECT_RECV_ID_EVENT}));
    EXPECT_EQ(functions.SimConnect_Close(handle), S_OK);
}

} // namespace
