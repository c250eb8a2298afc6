// The maker's download server: a folder served below "/downloads/".
//
// GET /downloads/<relative path> answers the file <folder>/<relative path>:
// release/version.json, the installer zip, zoruvozodo24/version.json and its
// zip, dbase.zip, AIG-regcodes.zip, and the archived airport files below
// MSFS/ and MSFS2024/, as the test or demo lays them out. A missing file is
// 404; a path that would leave the folder ("..", absolute) is 403. The folder
// is read on every request, so a test may change it while the server runs.
#pragma once

#include "service_emulator/emulator.h"

#include <filesystem>
#include <string>

namespace emu {

class DownloadRoutes : public RouteModule {
public:
    explicit DownloadRoutes(std::filesystem::path folder, std::string prefix = "/downloads/");
    void install(Router& router) override;

private:
    void answer(const httplib::Request& request, httplib::Response& response) const;

    std::filesystem::path m_folder;
    std::string m_prefix;
};

} // namespace emu
