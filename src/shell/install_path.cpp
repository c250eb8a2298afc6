// The simulator install path typed in the ALL_INSTALL_PATH box.
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/message_line.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "platform/win32/path_text.h"
#include "shell/edit_boxes.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void lf_notCommunity() {
    gf_showMessage("This path exists but is not a path to Community ...", true);
}

// A rejected path leaves the run with the path it had: the box shows that
// one again, not the typed text, which nothing uses.
void lf_showPathInUse() {
    gf_showStringParameter(ALL_INSTALL_PATH);
}

bool lf_isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The typed text split at its last separator (either form): the folder in
// front of the last component, and the last component.
void lf_splitLast(std::string text, std::string& parent, std::string& last) {
    // "D:\Packages\Community\" names the same folder as without the end mark.
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    const std::size_t cut = text.find_last_of("/\\");
    if (cut == std::string::npos) {
        // A bare name: looked for below itself.
        parent = text;
        last = text;
    } else {
        // The root keeps its separator.
        parent = text.substr(0, cut == 0 ? 1 : cut);
        last = text.substr(cut + 1);
    }
}

void lf_storePath(StringParameter& setting, const std::string& path) {
    gf_setStringParameter(setting, path);
    lf_communityFound();
}

} // namespace

void lf_newSimPath(StringParameter& setting, const std::string& text) {
    gf_clearError();
    if (text.empty()) {
        if (!setting.empty())
            gf_setStringParameter(setting, std::string());
        return;
    }
    std::error_code ec;
    const bool exists = fs::exists(win32::pathFromText(text), ec);
    if (ec) {
        lf_notCommunity();
        lf_showPathInUse();
        return;
    }
    if (!exists) {
        gf_showMessage(fmt::format("This install path does not exist: {}", text), true);
        lf_showPathInUse();
        return;
    }
    std::string parent;
    std::string last;
    lf_splitLast(text, parent, last);
    // The Community folder itself (or a file named like it): its parent is
    // the packages folder when that holds a Community folder.
    const bool namesCommunity = win32::pathFromText(last).stem() == g_communityName;
    const std::string packages = namesCommunity ? parent : text;
    if (lf_isFolder(win32::pathFromText(packages) / g_communityName)) {
        lf_storePath(setting, packages);
        return;
    }
    lf_notCommunity();
    lf_showPathInUse();
}

void lf_communityFound() {
    gf_showMessage(fmt::format("Community path found, {} will restart ...", g_shortName), true);
    gf_requestExit(ExitReason::restartIpp, 3);
}
