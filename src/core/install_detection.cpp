#include "core/install_detection.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "platform/win32/path_text.h"
#include "platform/win32/shell_folders.h"

#include <fmt/format.h>

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* lf_storePackageName(bool msfs2020) {
    return msfs2020 ? "Microsoft.FlightSimulator_8wekyb3d8bbwe" : "Microsoft.Limitless_8wekyb3d8bbwe";
}

const char* lf_steamFolderName(bool msfs2020) {
    return msfs2020 ? "Microsoft Flight Simulator" : "Microsoft Flight Simulator 2024";
}

// The second Steam place, tried for both simulators.
constexpr const char* kDashboardPackage = "Microsoft.FlightDashboard_8wekyb3d8bbwe";
constexpr const char* kUserCfgName = "UserCfg.opt";

// base joined with the rest; empty when the shell does not know the base, so
// that a missing home folder never turns into a path in the working folder.
fs::path lf_under(const fs::path& base, const fs::path& rest) {
    return base.empty() ? fs::path() : base / rest;
}

// An existence test that never throws: a place that cannot be probed (access
// denied, a broken mount) is logged and counts as absent.
bool lf_exists(const fs::path& path, bool directory = false) {
    if (path.empty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        gf_logLine(fmt::format("MSFS detection, cannot probe {}: {}", path.string(), ec.message()));
        return false;
    }
    return directory ? fs::is_directory(status) : fs::exists(status);
}

bool lf_isValidPackagesPath(const fs::path& path, bool msfs2020) {
    return !path.empty() && lf_exists(path) && lf_exists(path / g_communityName, true) &&
           lf_exists(path / (msfs2020 ? g_officialName : g_official2024Name), true);
}

// The first option file that exists, in the simulator's own order of places;
// each place that has none gets its log line.
fs::path lf_findUserCfgOpt(bool msfs2020) {
    const fs::path roaming = gf_shellFolderPath(win32::CSIDL_APPDATA);
    const fs::path local = gf_shellFolderPath(win32::CSIDL_LOCAL_APPDATA);
    const struct {
        fs::path path;
        const char* missing;
    } places[] = {
        {lf_under(local, fs::path("Packages") / lf_storePackageName(msfs2020) / "LocalCache" / kUserCfgName),
         "MSFS detection, no Store:{}"},
        {lf_under(roaming, fs::path(lf_steamFolderName(msfs2020)) / kUserCfgName),
         "MSFS detection, no Steam1:{}"},
        {lf_under(local, fs::path("Packages") / kDashboardPackage / "LocalCache" / kUserCfgName),
         "MSFS detection, no Steam2:{}"},
        {lf_under(local, fs::path("MSFSPackages") / kUserCfgName), "MSFS detection, no Boxed:{}"},
    };
    for (const auto& place : places) {
        if (lf_exists(place.path))
            return place.path;
        gf_logLine(fmt::format(fmt::runtime(place.missing), place.path.string()));
    }
    return {};
}

// The folder of the first InstalledPackagesPath line, kept only when it
// exists; later lines are not looked at.
fs::path lf_installedPackagesPath(const fs::path& userCfg) {
    FileLines file{userCfg, {}};
    const auto* lines = gf_readFile(file, 32);
    if (!lines)
        return {};
    for (const auto& line : *lines) {
        if (line.find("InstalledPackagesPath") == std::string::npos)
            continue;
        const fs::path folder = win32::pathFromText(gf_quotedText(line));
        return lf_exists(folder) ? folder : fs::path();
    }
    return {};
}

} // namespace

fs::path gf_detectPackagesPath() {
    const bool msfs2020 = MSFS_2020.get();
    const fs::path steamPackages = lf_under(gf_shellFolderPath(win32::CSIDL_APPDATA),
                                            fs::path(lf_steamFolderName(msfs2020)) / "Packages");
    if (lf_exists(steamPackages)) {
        gf_logLine(fmt::format("Steam packages:{}", steamPackages.string()));
        if (lf_isValidPackagesPath(steamPackages, msfs2020))
            return steamPackages;
    }
    const fs::path userCfg = lf_findUserCfgOpt(msfs2020);
    if (userCfg.empty()) {
        gf_logLine("No UserCfg.opt found?");
        return {};
    }
    const fs::path folder = lf_installedPackagesPath(userCfg);
    gf_logLine(
        fmt::format("UserCfg.opt: InstalledPackagesPath={}", folder.empty() ? "???" : folder.string()));
    return lf_isValidPackagesPath(folder, msfs2020) ? folder : fs::path();
}

fs::path gf_simInstallSubPath(const fs::path& relative) {
    const std::string stored = MSFS_2020.get() ? MSFS_INSTALL_PATH.get() : MSFS_2024_INSTALL_PATH.get();
    if (stored.empty())
        return {};
    return win32::pathFromText(stored) / relative;
}
