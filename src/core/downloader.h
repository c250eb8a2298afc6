// Downloads from the maker's download server.
//
// One small downloader over libcurl writes the body of a URL into a local
// file. Every caller makes its own transfer handle (gf_newTransferHandle), so
// downloads on the start-up thread and on the main loop share nothing but the
// log. The server's base address comes from the environment variable
// ORVL_DOWNLOAD_URL (its path ends in "/downloads/"); without it every
// download fails with a log line that names the variable.
//
// A transfer never hangs its thread: each has a connect time-out and aborts
// when the server stops sending (g_transferLimits). The body goes into a
// temporary file beside the target, which is renamed into place only when the
// transfer is complete, so a failed download leaves no partial file and an
// earlier file of the same name untouched. Certificates are always verified.
#pragma once

#include "core/version.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

typedef void CURL;

struct CurlHandleDeleter {
    void operator()(CURL* handle) const;
};
// One libcurl easy handle, released when it goes out of scope.
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;

// Limits of every transfer. Set before downloads start (tests shorten them);
// read by each downloading thread at the start of a transfer.
struct TransferLimits {
    std::atomic<long> connectSeconds{15};
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds is
    // aborted: a stalled server ends the transfer, not the program.
    std::atomic<long> lowSpeedBytes{64};
    std::atomic<long> lowSpeedSeconds{30};
    // No server answer may fill the disk.
    std::atomic<long long> maxBytes{1LL << 30};
};
extern TransferLimits g_transferLimits;

// The name of the environment variable with the server's base address.
extern const char* const g_downloadUrlVariable; // "ORVL_DOWNLOAD_URL"

// A new easy handle (libcurl initialised once per process on first use);
// null when libcurl cannot make one.
CurlHandle gf_newTransferHandle();

// The download base from ORVL_DOWNLOAD_URL with a trailing "/" added when
// missing; empty when the variable is unset or empty. Read on every call.
std::string gf_downloadBase();

// Why a download gave false. unreachable: the server could not be asked at
// all (no address set, no connection, no answer in time), so the next
// download from it would most likely fail the same way, after the same wait.
// other: the failure concerns this one file (an HTTP error status, a body
// that cannot be written).
enum class DownloadFailure { none, unreachable, other };

// GETs url into path (binary, or text with LF written as CR LF). True only
// when the whole body arrived and is in place under path. A null handle, a
// URL that is not http(s) (also when ORVL_DOWNLOAD_URL is unset), a file that
// cannot be created, an HTTP status of 400 or more, a time-out or a failed
// write give false and leave path as it was; failure, when given, then says
// which kind of failure it was.
bool gf_downloadFile(CURL* handle, const std::string& url, const std::filesystem::path& path, bool binary,
                     DownloadFailure* failure = nullptr);

// Downloads a version file into "version.json" in the working folder, reads
// its first line and removes it. 0.0.0 when the download failed or the file
// has no lines. A failed removal throws std::filesystem::filesystem_error.
Version gf_downloadVersion(CURL* handle, const std::string& url);
// gf_downloadVersion of the download base followed by serverPath, with a
// transfer handle of its own.
Version gf_publishedVersion(const std::string& serverPath);
