/*
 * Finds the user's licence key in two possible files, one in the application data folder and one
 * in the working directory, and can write a template for the local one. Both files are inspected
 * before anything is decided, so that a fault in one does not hide a usable key in the other, and
 * two different usable keys are refused instead of one being picked. The result goes into
 * g_serviceKey, which the login sends; every way out without a key is an exception with its own
 * number.
 */
#include "traffic_client/service_key.h"

#include "core/exceptions.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/write_failure.h"
#include "platform/win32/shell_folders.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

std::string g_serviceKey;
const std::string g_serviceKeyTemplateText = "fill in your license here";

namespace {

const char* const kFileName = "RealTraffic.lic";
// No key file is anywhere near this size; a larger one is not read whole.
constexpr std::streamoff kMaxFileBytes = 1 << 20;

// What one place holds.
struct KeyFile {
    fs::path path;
    bool exists = false;
    std::string key;
    std::optional<orv::UserErrorException> error; // error 901
};

// "?" is what lf_readServiceKey gives for a file without a licence entry, and the template text is
// what an unedited template file still holds. Neither may be sent as a key.
bool lf_isUsableKey(const std::string& key) {
    return !key.empty() && key != "?" && key != g_serviceKeyTemplateText;
}

KeyFile lf_inspect(const fs::path& path) {
    KeyFile file;
    file.path = path;
    // Any error but "not there" is the file system's to report.
    file.exists = fs::exists(path);
    if (!file.exists)
        return file;
    try {
        file.key = lf_readServiceKey(path);
    } catch (const orv::UserErrorException& e) {
        // Kept instead of thrown, because the other place may still hold a usable key;
        // gf_findServiceKey decides whether to log or throw it.
        file.error = e;
    }
    return file;
}

[[noreturn]] void lf_refuseTwoKeys(const KeyFile& a, const KeyFile& b) {
    // Only the paths go to the log, not the two keys.
    gf_log(fmt::format("\n{}Two different RT licenses found:", g_errorPrefix));
    gf_logIndented(a.path.string());
    gf_logIndented(b.path.string());
    gf_log(
        "Delete the one that is outdated, probably from the RT app you are no longer using and updating?\n");
    throw orv::UserErrorException(
        900,
        "You have two different RT licenses? One from the RealTraffic app and one here, see the Log.txt.");
}

} // namespace

fs::path gf_appServiceKeyPath() {
    return gf_shellFolderPath(win32::CSIDL_APPDATA) / "InsideSystems" / kFileName;
}

fs::path gf_localServiceKeyPath() {
    // Resolved against the working directory at the time of the call, so changing that directory
    // between calls moves the file.
    return fs::absolute(kFileName);
}

std::string lf_readServiceKey(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that is absent or cannot be opened gives an empty key and no error; trouble after
    // this point becomes error 901.
    if (!in.is_open())
        return {};
    try {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        // 1048576 bytes still pass, one more does not. The position is at the end after measuring,
        // so without the seek back to 0 the copy would read nothing.
        if (size > kMaxFileBytes)
            throw std::length_error(fmt::format("file of {} bytes", size));
        in.seekg(0);
        std::ostringstream text;
        text << in.rdbuf();
        const nlohmann::json file = nlohmann::json::parse(text.str());
        if (!file.is_object())
            throw std::invalid_argument("not a JSON object");
        const auto member = file.find("License");
        // For JSON values, empty() is true for null, [] and {} but false for text, so a licence of
        // "" is returned as an empty string below. Both results count as unusable. A number makes
        // the get throw and ends as error 901.
        if (member == file.end() || member->is_null() || member->empty())
            return "?";
        return member->get<std::string>();
    } catch (const std::exception& e) {
        // The library's text, less any quoted bytes of the file: they may be
        // part of the key.
        std::string problem = e.what();
        if (const auto quote = problem.find("; last read"); quote != std::string::npos)
            problem.erase(quote);
        throw orv::UserErrorException(
            901, fmt::format("no license found in {} {}, problem:", path.string(), problem));
    }
}

void gf_findServiceKey() {
    // Cleared first, so that no earlier key survives when one of the exits below throws.
    g_serviceKey.clear();
    const KeyFile a = lf_inspect(gf_appServiceKeyPath());
    const KeyFile b = lf_inspect(gf_localServiceKeyPath());
    const bool aUsable = lf_isUsableKey(a.key);
    const bool bUsable = lf_isUsableKey(b.key);
    // The same key in both places is no conflict.
    if (aUsable && bUsable && a.key != b.key)
        lf_refuseTwoKeys(a, b);
    if (aUsable || bUsable) {
        // The application data folder wins when both are usable; the keys are equal then, so only
        // the logged path depends on it.
        const KeyFile& chosen = aUsable ? a : b;
        const KeyFile& other = aUsable ? b : a;
        // With a usable key at hand, the other file's fault is worth a log line but does not stop
        // the search from succeeding.
        if (other.error)
            gf_logError(other.error->what());
        g_serviceKey = chosen.key;
        gf_log(fmt::format("Your RealTraffic license was taken from \"{}\"", chosen.path.string()));
        return;
    }
    // Nothing usable: say what each file held (never a key: only an empty
    // text, "?" or the template can reach here).
    for (const KeyFile* file : {&a, &b}) {
        // Files with an error are left out here because the next loop throws it.
        if (file->exists && !file->error)
            gf_log(fmt::format("No valid RT license in your file: \"{}\", license: \"{}\"",
                               file->path.string(), file->key));
    }
    // When both files are faulty, only the first one's error is thrown, that of the application
    // data folder.
    for (const KeyFile* file : {&a, &b}) {
        if (file->error)
            throw *file->error;
    }
    throw orv::UserErrorException(
        899, fmt::format(
                 "No RealTraffic license found, note that no license usage of {} has been discontinued ...",
                 g_shortName));
}

void gf_writeServiceKeyTemplate() {
    // The member name must match the one lf_readServiceKey looks up. Until the user replaces the
    // text, lf_isUsableKey rejects it and the file counts as holding no key.
    const nlohmann::json file = {{"License", g_serviceKeyTemplateText}, {"Name", "not relevant"}};
    const fs::path path = gf_localServiceKeyPath();
    if (!gf_writeFile(file.dump(), path, false)) {
        gf_reportWriteFailure(fmt::format("could not write \"{}\"", path.string()));
        return;
    }
    gf_log(fmt::format("A RealTraffic license file \"{}\" created to fill in your license", path.string()));
}
