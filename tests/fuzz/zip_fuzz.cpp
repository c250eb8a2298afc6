// Fuzzes the zip archives the program unpacks: the data base, the
// registration codes, the add-on airport data set and the program update.
// Whatever the archive holds, no file is written outside the flow's own
// target, nothing is left behind, a flow that fails leaves the installed
// files as they were, and one that succeeds installs what the archive held.
//
// The first byte chooses the flow, the rest is the archive, which the
// flow downloads from a loopback server as it downloads the real one.
#include "core/folders.h"
#include "core/settings.h"
#include "core/updates.h"
#include "core/version.h"
#include "core/zip_archive.h"
#include "support/download_server.h"
#include "support/fuzz_support.h"
#include "support/temp_folders.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using fuzz::check;

std::unique_ptr<test::DownloadServer> s_server;

const fs::path kAddonFolder = "airports/my_simaddon2024";
const Version kPublished{9, 9, 9};

struct Flow {
    std::string archive;   // the server path of the archive
    std::string target;    // what the flow writes, relative to the working folder
    bool (*run)();         // the flow
    bool removesOnFailure; // a failure leaves no target (else the installed one)
};

const Flow kFlows[] = {
    {"dbase.zip", "input/temp2.xml", [] { return gf_downloadDataBase(g_dataBasePath); }, true},
    {"AIG-regcodes.zip", "input/temp.xml", [] { return gf_downloadRegcodesZip(g_regcodesXmlPath); }, true},
    {"zoruvozodo24/my_simaddon2024.zip", "airports/my_simaddon2024", gf_updateAddonDataSet, false},
    {"release/setup_ORVL_d_v9.9.9.zip", "install_new_version.exe",
     [] { return gf_downloadInstaller(kPublished); }, false},
};

// What the program folder holds before each run: a data base, codes, an
// add-on data set of an earlier version and an installer.
void lf_install() {
    test::writeFile(g_dataBasePath, "installed data base");
    test::writeFile(g_regcodesXmlPath, "installed codes");
    fs::remove_all(kAddonFolder);
    test::writeFile(kAddonFolder / "EHAM.txt", "installed EHAM");
    test::writeFile(kAddonFolder / "EGLL.txt", "installed EGLL");
    test::writeFile(g_installerPath, "installed installer");
    ZORUVOZODO24_VERSION.store("1.0.0");
}

// Everything below the folder that holds the program folder (the check gives
// each target a temporary folder of its own), so that a file written one or
// two levels above the working folder is seen too; left out are the served
// files, the log and the settings file, which every flow may write.
fuzz::FolderContents lf_snapshot(const std::string& target) {
    const fs::path above = fuzz::programRoot().parent_path();
    const std::string root = fuzz::programRoot().lexically_relative(above).generic_string();
    const std::string work = fuzz::workFolder().lexically_relative(above).generic_string();
    return fuzz::folderContents(above, [&](const std::string& path) {
        return path == root + "/server/" || path == work + "/" + target ||
               path == work + "/" + target + "/" || path == work + "/Log.txt" ||
               path.starts_with(root + "/roaming/ORVL/parameters.xml");
    });
}

fuzz::FolderContents lf_installedSet() {
    return fuzz::folderContents(kAddonFolder, [](const std::string&) { return false; });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    fs::create_directories(g_dataFolder);
    s_server = std::make_unique<test::DownloadServer>(fuzz::programRoot() / "server");
    s_server->put("zoruvozodo24/version.json", gf_formatVersion(kPublished) + "\n");
    static test::QuickTransferLimits quick;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Flow& flow = kFlows[data[0] % 4];
    s_server->put(flow.archive, fuzz::text(data + 1, size - 1));
    lf_install();
    const fuzz::FolderContents installed = lf_installedSet();
    const std::string installedTarget = fs::is_regular_file(flow.target) ? test::readFile(flow.target) : "";
    const fuzz::FolderContents before = lf_snapshot(flow.target);

    const bool unpacked = flow.run();

    check(lf_snapshot(flow.target) == before,
          "a flow writes nothing but its target and leaves nothing behind");
    if (!unpacked) {
        if (flow.removesOnFailure)
            check(!fs::exists(flow.target), "a failed unpack leaves no stale target");
        else if (fs::is_directory(flow.target))
            check(lf_installedSet() == installed, "a failed update leaves the installed data set as it was");
        else
            check(test::readFile(flow.target) == installedTarget,
                  "a failed update leaves the installer as it was");
        check(ZORUVOZODO24_VERSION.get() == "1.0.0", "a failed update keeps the installed version");
        return 0;
    }
    check(fs::exists(flow.target), "a successful unpack leaves its target");
    if (data[0] % 4 == 2) {
        check(ZORUVOZODO24_VERSION.get() == gf_formatVersion(kPublished), "an update records its version");
        const fuzz::FolderContents set = lf_installedSet();
        for (const auto& [name, bytes] : set)
            check(name.ends_with(".txt") && name.find('/') == std::string::npos,
                  "the data set holds text files only, all in its one folder");
        ZipArchive archive(s_server->folder() / flow.archive);
        check(archive.open(), "an archive that was unpacked opens");
        std::size_t files = 0;
        for (const ZipEntry& entry : archive.getEntries())
            files += entry.isDirectory() ? 0 : 1;
        check(!set.empty() && set.size() <= files, "the data set holds a file for each entry of the archive");
    }
    return 0;
}
