#include "core/log.h"
#include "core/exceptions.h"
#include "core/time_utils.h"
#include "core/version.h"

#include <fmt/format.h>

#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

std::ofstream g_log;
std::mutex g_logMutex;
std::atomic<bool> g_logOpen{false};
const std::string g_errorPrefix = "===> ";

namespace {

constexpr const char* kLogPath = "Log.txt";
constexpr std::string_view kLineEnd = "\r\n";

// Log.txt -> Log0.txt -> Log00.txt: the generations are named by inserting
// "0" before the last ".".
void lf_rotateLogs(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return;
    const std::string stem = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    const std::string gen1 = stem + "0" + extension;
    const std::string gen2 = stem + "00" + extension;
    if (fs::exists(gen1))
        fs::copy_file(gen1, gen2, fs::copy_options::overwrite_existing);
    if (fs::exists(path))
        fs::copy_file(path, gen1, fs::copy_options::overwrite_existing);
}

} // namespace

void gf_logRaw(std::string_view prefix, std::string_view text, bool flush) {
    if (!g_logOpen.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(g_logMutex);
    if (!g_log.is_open())
        return;
    g_log << prefix << text << kLineEnd;
    if (flush)
        g_log.flush();
}

void gf_logLine(std::string_view text) {
    gf_logRaw({}, text, false);
}
void gf_log(const std::string& text) {
    gf_logRaw({}, text, false);
}
void gf_logError(std::string_view text) {
    gf_logRaw(g_errorPrefix, text, true);
}
void gf_logIndented(std::string_view text) {
    gf_logRaw("          ", text, false);
}

void gf_openLog() {
    lf_rotateLogs(kLogPath);
    {
        std::lock_guard lock(g_logMutex);
        // Binary mode: the line ends are written as CR LF by the writers
        // themselves, the same on every platform.
        g_log.open(kLogPath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!g_log.is_open()) {
            g_log.clear();
            throw orv::SysErrorException(40, fmt::format("Failed to write file {}", kLogPath));
        }
        g_log.clear();
        g_logOpen.store(true, std::memory_order_release);
    }
    gf_logLine(fmt::format("{} (utc) {} version {} for {}", gf_utcTimeText(std::time(nullptr)), "ORVL",
                           gf_formatVersion(g_programVersion), "MSFS 2020/2024"));
}

void gf_flushLog() {
    std::lock_guard lock(g_logMutex);
    if (g_log.is_open())
        g_log.flush();
}

void gf_closeLog() {
    std::lock_guard lock(g_logMutex);
    g_logOpen.store(false, std::memory_order_release);
    if (g_log.is_open())
        g_log.close();
    g_log.clear();
}
