/*
 * Holds the instance through an flock on a file whose open descriptor, m_fd, is the sole sign of
 * ownership. create opens and locks the file, and release or the destructor lets it go.
 */
#include "platform/win32/named_mutex.h"
#include "platform/win32/path_text.h"
#include "platform/win32/shell_folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace win32 {
namespace {

// "Local\$Orvalin$" becomes "Local_$Orvalin$.lock": a separator in a mutex
// name must not lead into another folder.
std::string lf_lockFileName(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 5);
    for (char c : name)
        out += (c == '/' || c == '\\') ? '_' : c;
    return out + ".lock";
}

} // namespace

NamedMutex::~NamedMutex() {
    release();
}

MutexOutcome NamedMutex::create(const std::string& name) {
    // A lock already held by this object must go first: flock treats a second open of the same
    // file as a rival, even within one process.
    release();
    m_problem.clear();
    std::filesystem::path folder = SHGetFolderPath(CSIDL_LOCAL_APPDATA);
    if (folder.empty())
        folder = std::filesystem::temp_directory_path();
    // The error is not examined here, since a folder that could not be made shows up when the open
    // fails.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    m_lockFile = folder / lf_lockFileName(name);
    // Close-on-exec keeps a started program from inheriting the descriptor, which would keep the
    // lock alive after this process ends.
    const int fd = ::open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_problem = std::system_category().message(errno);
        return MutexOutcome::failed;
    }
    // LOCK_NB makes a held lock answer at once with EWOULDBLOCK instead of waiting for the holder
    // to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return MutexOutcome::alreadyExists;
        m_problem = std::system_category().message(error);
        return MutexOutcome::failed;
    }
    m_fd = fd;
    return MutexOutcome::created;
}

std::string NamedMutex::holderName() const {
    return textFromPath(m_lockFile);
}

bool NamedMutex::held() const {
    return m_fd >= 0;
}

// The file stays on disk: removing it could let two processes lock different files of the same
// name.
void NamedMutex::release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace win32
