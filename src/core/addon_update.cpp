#include "core/downloader.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/updates.h"
#include "core/write_failure.h"
#include "core/zip_archive.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>

#include <system_error>

namespace fs = std::filesystem;

namespace {

const fs::path kAddonFolder = "airports/my_simaddon2024";
const fs::path kAddonArchive = "my_simaddon2024.zip";
// The new set is unpacked beside the installed one and swapped in whole.
const fs::path kStagingFolder = "airports/my_simaddon2024.orvl-new";
const fs::path kRetiredFolder = "airports/my_simaddon2024.orvl-old";

// One archive entry into the staging folder as <stem>.txt; entries of the
// archive's sub-folders land in the one folder. Folder entries are skipped.
// Throws ZipError when the entry cannot be read; false when not written.
bool lf_unzipAddonEntry(int& counter, const ZipEntry& entry) {
    if (entry.isDirectory())
        return true;
    ++counter;
    // The last name component, cut at either separator, so that a name
    // written on Windows cannot reach outside the folder either.
    const std::string& name = entry.getName();
    const auto slash = name.find_last_of("/\\");
    const fs::path leaf = win32::pathFromText(slash == std::string::npos ? name : name.substr(slash + 1));
    const fs::path target = kStagingFolder / win32::pathFromText(win32::textFromPath(leaf.stem()) + ".txt");
    if (gf_writeFile(entry.readAsText(), target, false))
        return true;
    gf_reportWriteFailure(fmt::format("could not write {}", target.string()));
    return false;
}

// Unpacks every entry into a fresh staging folder; the number of files, or
// -1 when the archive is unusable (the staging folder is then gone again).
int lf_unpackAddonArchive(ZipArchive& archive) {
    fs::remove_all(kStagingFolder);
    fs::create_directory(kStagingFolder);
    int counter = 0;
    bool complete = true;
    try {
        for (const auto& entry : archive.getEntries()) {
            complete = lf_unzipAddonEntry(counter, entry);
            if (!complete)
                break;
        }
    } catch (const ZipError& e) {
        gf_logError(e.what());
        complete = false;
    }
    if (complete && counter == 0)
        gf_logError(fmt::format("{} holds no file", archive.getPath().string()));
    if (!complete || counter == 0) {
        fs::remove_all(kStagingFolder);
        return -1;
    }
    return counter;
}

// Puts the staging folder in the place of the installed set. A failure puts
// the installed set back before it is raised.
void lf_swapInAddonFolder() {
    fs::remove_all(kRetiredFolder);
    const bool installed = fs::exists(kAddonFolder);
    if (installed)
        fs::rename(kAddonFolder, kRetiredFolder);
    try {
        fs::rename(kStagingFolder, kAddonFolder);
    } catch (const fs::filesystem_error&) {
        if (installed)
            fs::rename(kRetiredFolder, kAddonFolder);
        throw;
    }
    fs::remove_all(kRetiredFolder);
}

// Steps 4 to 9 of the update: download, unpack, swap, store the version.
bool lf_installAddonDataSet(const Version& published) {
    {
        CurlHandle handle = gf_newTransferHandle();
        if (!gf_downloadFile(handle.get(), gf_downloadBase() + "zoruvozodo24/" + kAddonArchive.string(),
                             kAddonArchive, true))
            return false;
    }
    ZipArchive archive(kAddonArchive);
    if (!archive.open()) {
        gf_logError(fmt::format("could not open {}", kAddonArchive.string()));
        return false;
    }
    const int counter = lf_unpackAddonArchive(archive);
    archive.close();
    if (counter < 0) {
        gf_logError(fmt::format("unzipping {} failed, the installed files stay", kAddonArchive.string()));
        return false;
    }
    lf_swapInAddonFolder();
    gf_showMessage(fmt::format("{} unzipped {} files", kAddonArchive.string(), counter), true);
    const std::string versionText = gf_formatVersion(published);
    ZORUVOZODO24_VERSION.store(versionText);
    gf_saveStringParameter(ZORUVOZODO24_VERSION);
    gf_showMessage(fmt::format("RuZedodir2024 has been updated to version {}", versionText), true);
    return true;
}

} // namespace

bool gf_addonFolderMissing() {
    return !fs::exists(kAddonFolder);
}

bool gf_updateAddonDataSet() {
    const Version published = gf_publishedVersion("zoruvozodo24/version.json");
    if (published == Version{}) {
        gf_logError("No zoruvozodo version info found at the ORVL server?");
        return false;
    }
    const Version installed = gf_parseVersion(ZORUVOZODO24_VERSION.get());
    bool updated = false;
    if (published > installed || gf_addonFolderMissing())
        updated = lf_installAddonDataSet(published);
    lf_removeIfExists(kAddonArchive);
    return updated;
}
