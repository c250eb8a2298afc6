#include "core/output_file.h"
#include "platform/win32/environment.h"
#include "platform/win32/files.h"
#include "platform/win32/path_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <system_error>

namespace {

// The injected fault. Its error number is 0 while none is injected; the
// budget is what may still be written before the fault strikes.
std::atomic<int> s_faultError{0};
std::atomic<long long> s_faultBudget{0};
// The file whose making fills the disk; empty: the fault stands from the
// start. Guarded by s_triggerMutex, which only a write under a fault takes.
std::mutex s_triggerMutex;
std::filesystem::path s_faultTrigger;

bool lf_faultStands() {
    if (s_faultError.load() == 0)
        return false;
    std::lock_guard lock(s_triggerMutex);
    std::error_code ec;
    return s_faultTrigger.empty() || std::filesystem::exists(s_faultTrigger, ec);
}

void lf_setTrigger(std::filesystem::path trigger) {
    std::lock_guard lock(s_triggerMutex);
    s_faultTrigger = std::move(trigger);
}

// How many of size bytes the injected fault lets through.
std::size_t lf_allowedBytes(std::size_t size) {
    if (!lf_faultStands())
        return size;
    long long budget = s_faultBudget.load();
    long long taken = 0;
    do {
        taken = std::min(budget, static_cast<long long>(size));
    } while (!s_faultBudget.compare_exchange_weak(budget, budget - taken));
    return static_cast<std::size_t>(taken);
}

// Whether the injected fault refuses to make files at all.
bool lf_refusesFiles() {
    return s_faultError.load() == EROFS && lf_faultStands();
}

} // namespace

OutputFile::~OutputFile() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool OutputFile::fail(int errorNumber) {
    if (m_error == 0)
        m_error = errorNumber != 0 ? errorNumber : EIO;
    return false;
}

bool OutputFile::open(const std::filesystem::path& path, Create create) {
    close();
    m_error = 0;
    if (lf_refusesFiles())
        return fail(EROFS);
    errno = 0;
    // "x": exclusive creation (O_EXCL), which also refuses to follow a link
    // that stands at the path. Through the platform, which opens the path
    // with every character of its name.
    m_file = win32::openFile(path, create == Create::exclusive ? "wbx" : "wb");
    return m_file != nullptr || fail(errno);
}

bool OutputFile::write(std::string_view bytes) {
    if (m_file == nullptr)
        return fail(EBADF);
    if (bytes.empty())
        return true;
    const std::size_t allowed = lf_allowedBytes(bytes.size());
    errno = 0;
    if (allowed > 0 && std::fwrite(bytes.data(), 1, allowed, m_file) != allowed)
        return fail(errno);
    return allowed == bytes.size() || fail(s_faultError.load());
}

bool OutputFile::flush() {
    if (m_file == nullptr)
        return fail(EBADF);
    errno = 0;
    return std::fflush(m_file) == 0 || fail(errno);
}

bool OutputFile::close() {
    if (m_file == nullptr)
        return m_error == 0;
    errno = 0;
    if (std::fflush(m_file) != 0)
        fail(errno);
    errno = 0;
    if (std::fclose(m_file) != 0)
        fail(errno);
    m_file = nullptr;
    return m_error == 0;
}

void gf_injectWriteFault(int errorNumber, long long bytesBefore) {
    lf_setTrigger({});
    s_faultBudget.store(std::max(bytesBefore, 0LL));
    s_faultError.store(errorNumber);
}

void gf_clearWriteFault() {
    s_faultError.store(0);
    s_faultBudget.store(0);
    lf_setTrigger({});
}

bool gf_injectWriteFaultFromEnvironment() {
    // Through UTF-8: the trigger's name may have any letter.
    const std::optional<std::string> value = win32::environmentText(g_writeFaultVariable);
    if (!value)
        return true;
    const std::string_view text(*value);
    const std::string_view name = text.substr(0, text.find_first_of(":@"));
    const std::string_view rest = text.substr(name.size());
    long long bytes = 0;
    if (rest.starts_with(':')) {
        const std::string_view number = rest.substr(1);
        const auto [end, problem] = std::from_chars(number.data(), number.data() + number.size(), bytes);
        if (problem != std::errc() || end != number.data() + number.size() || bytes < 0)
            return false;
    }
    const bool triggered = rest.starts_with('@');
    if (triggered && rest.size() == 1)
        return false;
    if (name == "ENOSPC")
        gf_injectWriteFault(ENOSPC, bytes);
    else if (name == "EROFS" && rest.empty())
        gf_injectWriteFault(EROFS, 0);
    else
        return false;
    if (triggered)
        lf_setTrigger(win32::pathFromText(rest.substr(1)));
    return true;
}

std::string gf_systemErrorText(int errorNumber) {
    return std::generic_category().message(errorNumber);
}
