/*
 * Does the same work through wide paths, so every character of a name survives. readFileStart
 * reports GetLastError codes, while openFile leaves its reason in errno.
 */
#include "platform/win32/files.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

namespace win32 {

std::optional<std::size_t> readFileStart(const std::filesystem::path& path, unsigned char* out,
                                         std::size_t size, int& error) {
    // Sharing for write lets a file be read while another process has it open for writing. Without
    // the backup-semantics flag a folder is refused here.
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
        // End of the file: a file shorter than size gives a smaller count, and an empty one gives
        // 0, which is still a success.
        if (n == 0)
            break;
        got += n;
    }
    ::CloseHandle(file);
    return got;
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
    std::wstring wideMode;
    bool exclusive = false;
    bool update = false;
    bool binary = false;
    // "wbx" becomes "wb" with exclusive and binary set, so the file is created write-only and
    // untranslated. The "x" must be dropped because the stream calls below get the remaining mode.
    for (const char* c = mode; *c != 0; ++c) {
        exclusive = exclusive || *c == 'x';
        update = update || *c == '+';
        binary = binary || *c == 'b';
        if (*c != 'x')
            wideMode += static_cast<wchar_t>(*c);
    }
    if (!exclusive)
        return ::_wfopen(path.c_str(), wideMode.c_str());
    // msvcrt's fopen refuses "x" (only the later C runtimes know it), so
    // the exclusive creation is the system's own (_O_EXCL: CREATE_NEW), and
    // the stream is put on the file it made. errno says why when either
    // fails.
    const int fd = ::_wopen(
        path.c_str(), _O_CREAT | _O_EXCL | (update ? _O_RDWR : _O_WRONLY) | (binary ? _O_BINARY : _O_TEXT),
        _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::_wfdopen(fd, wideMode.c_str());
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    if (file == nullptr) {
        // Kept across _close, which may change errno.
        const int error = errno;
        ::_close(fd);
        errno = error;
    }
    return file;
}

unsigned long processId() {
    return ::GetCurrentProcessId();
}

} // namespace win32
