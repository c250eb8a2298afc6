/*
 * Fetches a newer release: the published version is compared with the running one, the matching
 * archive is downloaded, its installer unpacked, and the archive removed whether or not that
 * worked. The inner steps report trouble themselves and hand back only true or false. Success
 * leaves by an exception that tells the user which installer to run; a normal return means that no
 * new installer is ready.
 */
#include "core/downloader.h"
#include "core/exceptions.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/updates.h"
#include "core/write_failure.h"
#include "core/zip_archive.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Streams one archive entry into install_new_version.exe. The entry goes to a
// temporary file first, so a failed entry never leaves a broken installer
// and never destroys one unpacked from an earlier entry.
bool lf_unzipInstallerEntry(const fs::path& archivePath, const ZipEntry& entry) {
    FileReplacement file(g_installerPath);
    if (file.failed()) {
        gf_reportWriteFailure(fmt::format("could not create {}", g_installerPath.string()));
        return false;
    }
    const int error = entry.readContent([&file](std::string_view chunk) { return file.write(chunk); });
    // Asked before the unzip error, so that a failed write is reported as a write failure and not
    // as a bad archive, even when readContent answers an error too.
    if (file.failed()) {
        gf_reportWriteFailure(fmt::format("unzipping error code : {}", error));
        return false;
    }
    if (error != 0) {
        gf_logError(fmt::format("unzipping error code : {}", error));
        return false;
    }
    if (!file.commit()) {
        gf_reportWriteFailure(fmt::format("could not write {}", g_installerPath.string()));
        return false;
    }
    gf_logLine(fmt::format("{} unzipped to {}", archivePath.string(), g_installerPath.string()));
    return true;
}

bool lf_unpackInstaller(const fs::path& archivePath) {
    ZipArchive archive(archivePath);
    if (!archive.open()) {
        gf_logError(fmt::format("could not open {}", archivePath.string()));
        return false;
    }
    // One good entry is enough: if the first unpacks and the second fails, the result is still
    // true. An archive without file entries gives false.
    bool unpacked = false;
    // A later entry replaces an earlier one; a folder entry is no installer.
    for (const auto& entry : archive.getEntries())
        if (!entry.isDirectory() && lf_unzipInstallerEntry(archivePath, entry))
            unpacked = true;
    archive.close();
    return unpacked;
}

} // namespace

bool gf_downloadInstaller(const Version& version) {
    const std::string versionText = gf_formatVersion(version);
    // Serves both as the local file name, relative to the working folder, and as the last part of
    // the download address.
    const fs::path archivePath = fmt::format("setup_{}_d_v{}.zip", g_shortName, versionText);
    bool unpacked = false;
    {
        // The block ends the handle's life before the archive is removed.
        CurlHandle handle = gf_newTransferHandle();
        if (!gf_downloadFile(handle.get(), gf_downloadBase() + "release/" + archivePath.string(), archivePath,
                             true)) {
            gf_showMessage(fmt::format("Downloading program installer file version {} failed", versionText),
                           true);
        } else {
            gf_logLine(fmt::format("downloaded {}", archivePath.string()));
            unpacked = lf_unpackInstaller(archivePath);
        }
    }
    lf_removeIfExists(archivePath);
    return unpacked;
}

void gf_checkProgramVersion() {
    const Version published = gf_publishedVersion("release/version.json");
    // A default Version means that none could be read; it is logged as an error rather than passed
    // over as up to date.
    if (published == Version{}) {
        gf_logError("Program Version file not found?");
        return;
    }
    if (!(published > g_programVersion))
        return;
    if (gf_downloadInstaller(published)) {
        const fs::path installer = win32::pathFromText(PROGRAM_INSTALL_PATH.get()) / g_installerPath;
        throw orv::UserErrorException(
            99, fmt::format("New version {} available. Exit here, and run as administrator:   \"{}\"",
                            gf_formatVersion(published), installer.string()));
    }
    gf_showMessage("The downloading/unzipping of the new version failed? Try manually via vendelko website",
                   true);
}
