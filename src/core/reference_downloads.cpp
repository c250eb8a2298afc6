#include "core/downloader.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/updates.h"
#include "core/write_failure.h"
#include "core/zip_archive.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

// Writes the text of every file entry to target (a later entry replaces an
// earlier one). False, with the reason logged, when an entry cannot be read
// or written or the archive holds no file at all.
bool lf_unpackToFile(ZipArchive& archive, const fs::path& target) {
    int written = 0;
    try {
        for (const auto& entry : archive.getEntries()) {
            if (entry.isDirectory())
                continue;
            if (!gf_writeFile(entry.readAsText(), target, false)) {
                gf_reportWriteFailure(fmt::format("could not write {}", target.string()));
                return false;
            }
            ++written;
        }
    } catch (const ZipError& e) {
        gf_logError(e.what());
        return false;
    }
    if (written == 0)
        gf_logError(fmt::format("{} holds no file", archive.getPath().string()));
    return written > 0;
}

// The data base and the registration codes: one flow, two sets of names.
// name is the archive's name on the server without ".zip".
bool lf_downloadReferenceZip(const std::string& name, const fs::path& target) {
    const fs::path archivePath = name + ".zip";
    bool unpacked = false;
    {
        CurlHandle handle = gf_newTransferHandle();
        if (!gf_downloadFile(handle.get(), gf_downloadBase() + archivePath.string(), archivePath, true)) {
            gf_logError(gf_withWriteCause(fmt::format("downloading {} failed?", name)));
        } else {
            ZipArchive archive(archivePath);
            unpacked = archive.open() && lf_unpackToFile(archive, target);
            if (!unpacked) {
                // No half-written or stale target may pass for this download.
                lf_removeIfExists(target);
                gf_logError(gf_withWriteCause(fmt::format("unzipping {} failed?", name)));
            }
        }
    }
    lf_removeIfExists(archivePath);
    return unpacked;
}

} // namespace

bool gf_downloadDataBase(const fs::path& targetPath) {
    return lf_downloadReferenceZip("dbase", targetPath);
}

bool gf_downloadRegcodesZip(const fs::path& targetPath) {
    return lf_downloadReferenceZip("AIG-regcodes", targetPath);
}

std::string gf_downloadBaseForSim(bool force2020) {
    return gf_downloadBase() + (MSFS_2020.get() || force2020 ? "MSFS/" : "MSFS2024/");
}
