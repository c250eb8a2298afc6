// The working folders of a traffic run: made when missing, obsolete ones of
// earlier versions removed, and the install path cut back to the packages
// folder when the user typed the Community folder itself.
#include "core/exceptions.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/settings_file.h"
#include "shell/start_up.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

void lf_createWhenMissing(const fs::path& folder) {
    if (!fs::exists(folder))
        fs::create_directory(folder);
}

void lf_removeFolderWithFiles(const fs::path& folder) {
    if (!fs::exists(folder))
        return;
    gf_removeFilesInFolder(folder);
    fs::remove(folder);
}

// One removal of the walk; a leftover is logged and the walk goes on.
void lf_removeEntry(const fs::path& entry) {
    if (!fs::remove(entry))
        gf_logLine(entry.string() + " could not be removed");
}

} // namespace

void lf_emptyArchiveThirdparty() {
    const fs::path folder = g_airportsFolder / g_archiveName / "thirdparty";
    try {
        if (!fs::is_directory(folder))
            return;
        // Files first, at every depth; then the emptied folders, deepest
        // first, so that a folder holding only empty folders goes too.
        std::vector<fs::path> files;
        std::vector<fs::path> subFolders;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            (entry.is_directory() ? subFolders : files).push_back(entry.path());
        for (const auto& file : files)
            lf_removeEntry(file);
        std::sort(subFolders.begin(), subFolders.end(), [](const fs::path& a, const fs::path& b) {
            return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
        });
        for (const auto& subFolder : subFolders)
            lf_removeEntry(subFolder);
    } catch (const fs::filesystem_error& e) {
        throw orv::UserErrorException(6, e.what());
    }
}

void lf_setUpFolders() {
    const fs::path airports = g_airportsFolder;
    for (const fs::path& folder :
         {g_outputFolder, g_outputInfoFolder, g_outputErrorsFolder, airports, airports / "learned",
          airports / "learned2024", airports / "learned" / "stock", airports / "learned2024" / "stock",
          airports / "learned" / "simaddon", airports / "learned2024" / "simaddon",
          airports / "learned" / "thirdparty", airports / "learned2024" / "thirdparty"})
        lf_createWhenMissing(folder);
    for (const fs::path& folder :
         {airports / "my_simaddon", airports / "my_thirdparty", airports / "my_thirdparty2024"})
        if (!fs::is_directory(folder))
            fs::create_directory(folder);

    const fs::path archive = airports / g_archiveName;
    if (fs::exists(archive)) {
        lf_removeFolderWithFiles(archive / "stock");
        lf_removeFolderWithFiles(archive / "simaddon");
        if (fs::exists(archive / "thirdparty")) {
            lf_emptyArchiveThirdparty();
            fs::remove(archive / "thirdparty");
        }
        fs::remove(archive);
    }
    lf_removeFolderWithFiles(g_inputFolder / "regcodesAIG");
    lf_removeIfExists(g_obsoleteRegcodesPath);
    lf_removeIfExists(g_inputFolder / "dbase.xml");
}

void lf_trimCommunitySuffix(StringParameter& installPath) {
    // The user may have typed the Community folder itself; the program wants
    // the packages folder above it. Either separator may end the path here.
    constexpr std::string_view suffix = "Community";
    const std::string value = installPath.get();
    if (value.size() < suffix.size() + 1 || !value.ends_with(suffix))
        return;
    const char separator = value[value.size() - suffix.size() - 1];
    if (separator != '\\' && separator != '/')
        return;
    installPath.store(value.substr(0, value.size() - suffix.size() - 1));
    gf_saveStringParameter(installPath);
}
