// One file being written, with every step checked.
//
// A full disk does not always fail the write that meets it: the C library
// buffers, so the failure may only show at the flush or the close. Each of
// them is checked here, and the first failure is kept with the system's error
// number, so that the caller can name the file and the reason.
//
// A failing disk can also be injected for the whole process: the tests do,
// and so does the CI check on a machine where no small file system can be
// mounted. The fault lets a number of bytes through (0: none) and then fails
// every write with its error number, the way a disk that fills up does; a
// read-only file system (EROFS) already refuses to make the file.
//
// Threads: an OutputFile belongs to one thread at a time; the injected fault
// is process-wide and atomic.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

class OutputFile {
public:
    enum class Create {
        truncate,  // a new file, or the old one emptied
        exclusive, // only a file that is not there yet (a link there counts)
    };

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file still open is closed unchecked: the caller gave up on it.
    ~OutputFile();

    // Binary mode: the writers put their own line ends.
    bool open(const std::filesystem::path& path, Create create = Create::truncate);
    bool isOpen() const { return m_file != nullptr; }
    // False when not every byte was written; the file stays open.
    bool write(std::string_view bytes);
    // Hands what the C library still buffers to the system.
    bool flush();
    // Flushes and closes; false when either failed. Safe on a closed file.
    bool close();
    // The error number of the first failure since open; 0 while none.
    int error() const { return m_error; }

private:
    bool fail(int errorNumber);

    std::FILE* m_file = nullptr;
    int m_error = 0;
};

// The fault: every write fails with errorNumber once bytesBefore bytes have
// been written (from now on, by any file of the process). Replaces a fault
// injected before.
void gf_injectWriteFault(int errorNumber, long long bytesBefore);
void gf_clearWriteFault();
// The environment variable that injects the fault into the program:
// "ENOSPC" (no byte gets through), "ENOSPC:<bytes>", "ENOSPC@<file>" (no
// byte once the file exists: a script fills the disk when it likes by
// making it) or "EROFS".
inline constexpr const char* g_writeFaultVariable = "ORVL_WRITE_FAULT";
// Injects the fault the environment asks for; false, with the fault left
// clear, when the variable holds something else. Called by the entry before
// it opens the log.
bool gf_injectWriteFaultFromEnvironment();
// The system's text for an error number ("No space left on device").
std::string gf_systemErrorText(int errorNumber);
