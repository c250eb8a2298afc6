#include "platform/win32/files.h"

#include <windows.h>

namespace win32 {

std::optional<bool> createNewFile(const std::filesystem::path& path, std::string_view bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    bool written = true;
    while (written && !bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
        DWORD done = 0;
        written = ::WriteFile(file, bytes.data(), chunk, &done, nullptr) && done > 0;
        bytes.remove_prefix(done);
    }
    const bool closed = ::CloseHandle(file) != 0;
    if (written && closed)
        return true;
    ::DeleteFileW(path.c_str());
    return false;
}

std::optional<std::size_t> readFileStart(const std::filesystem::path& path, unsigned char* out,
                                         std::size_t size, int& error) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(::GetLastError());
        return std::nullopt;
    }
    std::size_t got = 0;
    while (got < size) {
        DWORD n = 0;
        if (!::ReadFile(file, out + got, static_cast<DWORD>(size - got), &n, nullptr)) {
            error = static_cast<int>(::GetLastError());
            ::CloseHandle(file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::CloseHandle(file);
    return got;
}

bool copyFileOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::CopyFileW(from.c_str(), to.c_str(), FALSE))
        throw std::filesystem::filesystem_error(
            "copy_file", from, to,
            std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
    return true;
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    wchar_t wideMode[8] = {};
    for (std::size_t i = 0; mode[i] != 0 && i + 1 < sizeof wideMode / sizeof wideMode[0]; ++i)
        wideMode[i] = static_cast<wchar_t>(mode[i]);
    return ::_wfopen(path.c_str(), wideMode);
}

unsigned long processId() {
    return ::GetCurrentProcessId();
}

} // namespace win32
