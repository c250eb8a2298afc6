// Shared set-up of the airport stand data tests: fresh folders, an open log,
// and small builders for airport stand file texts.
#pragma once

#include "core/numeric.h"
#include "support/download_server.h"
#include "support/test_folders.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

class AirportDataTest : public FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// With the download server on loopback and the 2024 simulator's folders.
class AirportServerTest : public AirportDataTest {
protected:
    void SetUp() override;
    // Nothing but the log and the airports folder may be left in the working
    // folder by a probe or a look-up.
    static void expectNoLeftovers();

    DownloadServer server{folders.root() / "server"};
};

// Degrees of latitude for a distance in metres along a meridian (one
// nautical mile per minute of arc).
inline constexpr double degreesNorth(double metres) {
    return metres / g_metresPerNm / 60.0;
}

// A meta block that passes the check.
std::string metaBlock();
// An airport stand file: the meta block, then <parameters> holding the given
// parameter elements and <parkpositions> holding the given parkpos elements.
std::string airportFile(std::string_view parameters, std::string_view parkpositions);
// <parameter name=".." value=".."/>
std::string parameter(std::string_view name, std::string_view value);

// The fixture file tests/data/airport_data/<name>.
std::filesystem::path airportFixture(std::string_view name);

bool logHas(std::string_view text);

// The emulator records a request after its answer went out, so a test that
// counts requests right after a download waits a moment for the record.
std::size_t requestCount(DownloadServer& server, const std::string& path, std::size_t expected);

} // namespace test
