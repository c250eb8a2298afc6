// Shared set-up of the add-on airport scan tests: the folders the start-up
// prepares, a packages folder for the selected simulator, the data base's
// publisher and add-on airport lists, airport names, and the download server
// for the offline-learning step's questions.
#pragma once

#include "airport_test.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test {

class ScanTest : public AirportServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Selects the simulator and points its install path at packages().
    void selectSimulator(bool msfs2020);
    const std::filesystem::path& packages() const { return m_packages; }

    // The lines of output/info/AirportsScanLog.txt.
    static std::vector<std::string> scanLogLines();
    static bool scanLogHas(std::string_view text);
    // The stock archive file of an airport that the maker learns offline.
    void serveLearnedStockFile(const std::string& icao);

private:
    std::filesystem::path m_packages;
};

} // namespace test
