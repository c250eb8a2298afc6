#include "core/downloader.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/write_failure.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

TransferLimits g_transferLimits;
const char* const g_downloadUrlVariable = "ORVL_DOWNLOAD_URL";

void CurlHandleDeleter::operator()(CURL* handle) const {
    curl_easy_cleanup(handle);
}

namespace {

// Where the write callback puts a body, and what it has seen of it.
struct DownloadSink {
    FileReplacement* file = nullptr;
    bool text = false;
    char last = 0; // last byte written, carried across blocks for CR LF
    long long written = 0;
    long long maxBytes = 0;
    bool tooLarge = false;
};

bool lf_writeBlock(DownloadSink& sink, const char* data, std::size_t size) {
    return sink.file->write(std::string_view(data, size));
}

// Text mode as on Windows: an LF not already preceded by CR is written as
// CR LF, so a file that has CR LF already is not doubled.
bool lf_writeText(DownloadSink& sink, const char* data, std::size_t size) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char previous = i == 0 ? sink.last : data[i - 1];
        if (data[i] != '\n' || previous == '\r')
            continue;
        if (!lf_writeBlock(sink, data + start, i - start) || !lf_writeBlock(sink, "\r", 1))
            return false;
        start = i;
    }
    return lf_writeBlock(sink, data + start, size - start);
}

// libcurl's write callback: answers the number of bytes taken, so anything
// short (a full disk, an oversized body) makes libcurl end the transfer.
std::size_t lf_curlWriteToFile(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<DownloadSink*>(user);
    const std::size_t bytes = size * count;
    sink.written += static_cast<long long>(bytes);
    if (sink.written > sink.maxBytes) {
        sink.tooLarge = true;
        return 0;
    }
    const bool ok = sink.text ? lf_writeText(sink, data, bytes) : lf_writeBlock(sink, data, bytes);
    if (bytes > 0)
        sink.last = data[bytes - 1];
    return ok ? bytes : 0;
}

// The last component of the address's path, "dbase.zip" of
// ".../downloads/dbase.zip".
std::string_view lf_fileNameOf(std::string_view url) {
    const std::size_t slash = url.find_last_of('/');
    return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

bool lf_isHttpUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// Failures of the connection rather than of the file.
bool lf_isUnreachable(CURLcode code) {
    return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
           code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT;
}

// The transfer itself: options, perform, and a check of the final status.
// Answers the empty text on success, else why it failed, with its kind.
std::string lf_runTransfer(CURL* handle, const std::string& url, DownloadSink& sink, DownloadFailure& kind) {
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, lf_curlWriteToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    // Signals cannot time out a transfer on a thread of a threaded program.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, g_transferLimits.connectSeconds.load());
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, g_transferLimits.lowSpeedBytes.load());
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, g_transferLimits.lowSpeedSeconds.load());
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The handle may outlive this frame; it must not keep pointers into it.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);

    kind = DownloadFailure::other;
    if (sink.tooLarge)
        return fmt::format("more than {} bytes", sink.maxBytes);
    if (code != CURLE_OK) {
        if (lf_isUnreachable(code))
            kind = DownloadFailure::unreachable;
        return errorText[0] != 0 ? std::string(errorText) : std::string(curl_easy_strerror(code));
    }
    // Redirects are not followed, so a 3xx answer is no file either.
    if (status < 200 || status > 299)
        return fmt::format("HTTP status {}", status);
    kind = DownloadFailure::none;
    return {};
}

// The body goes to a temporary file that replaces path only when the whole
// body arrived and was written. A body that could not be written is told to
// the user with its cause (a full disk is no network fault); a failed
// transfer is only logged, as the callers say what it cost.
bool lf_downloadToTemporary(CURL* handle, const std::string& url, const fs::path& path, bool binary,
                            DownloadFailure& kind) {
    FileReplacement file(path);
    if (file.failed()) {
        gf_reportWriteFailure(fmt::format("could not open output file: {}", path.string()));
        return false;
    }
    DownloadSink sink;
    sink.file = &file;
    sink.text = !binary;
    sink.maxBytes = g_transferLimits.maxBytes.load();
    std::string failure = lf_runTransfer(handle, url, sink, kind);
    if (failure.empty() && file.commit())
        return true;
    if (file.failed()) {
        // The address in the log; the user is told the file's name, short
        // enough for the message line to keep the reason in view.
        kind = DownloadFailure::other;
        gf_logLine(fmt::format("transfer \"{}\" failed: {}", url, gf_writeFailureCause()));
        gf_reportWriteFailure(fmt::format("downloading \"{}\" failed", lf_fileNameOf(url)));
        return false;
    }
    gf_logLine(fmt::format("transfer \"{}\" failed: {}", url, failure));
    return false;
}

} // namespace

CurlHandle gf_newTransferHandle() {
    // Normally done already by the traffic-service clients; once more is
    // harmless, since libcurl counts its initialisations.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlHandle(curl_easy_init());
}

std::string gf_downloadBase() {
    const char* value = std::getenv(g_downloadUrlVariable);
    std::string base = value ? value : "";
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base;
}

bool gf_downloadFile(CURL* handle, const std::string& url, const fs::path& path, bool binary,
                     DownloadFailure* failure) {
    DownloadFailure ignored = DownloadFailure::none;
    DownloadFailure& kind = failure != nullptr ? *failure : ignored;
    kind = DownloadFailure::other;
    // A caller adds the cause of a failed write to its own text: no earlier
    // write of this thread may pass for it.
    gf_noteWriteFailure({}, 0);
    if (!handle)
        return false;
    if (!lf_isHttpUrl(url)) {
        kind = DownloadFailure::unreachable;
        if (gf_downloadBase().empty())
            gf_logLine(fmt::format("cannot download \"{}\": the environment variable {} is not set", url,
                                   g_downloadUrlVariable));
        else
            gf_logLine(fmt::format("cannot download \"{}\": not an http or https address", url));
        return false;
    }
    try {
        return lf_downloadToTemporary(handle, url, path, binary, kind);
    } catch (const std::exception& e) {
        kind = DownloadFailure::other;
        gf_logLine(fmt::format("downloader exception: {}, {} => {}", e.what(), url, path.string()));
        return false;
    }
}

Version gf_downloadVersion(CURL* handle, const std::string& url) {
    if (!gf_downloadFile(handle, url, g_versionFilePath, false)) {
        gf_logError(fmt::format("downloading \"{}\" failed", url));
        return {};
    }
    std::string firstLine;
    bool hasLine = false;
    {
        std::ifstream in(g_versionFilePath, std::ios::binary);
        if (!in.is_open())
            return {};
        // Only the first line counts; the rest is never read.
        hasLine = static_cast<bool>(std::getline(in, firstLine));
    }
    fs::remove(g_versionFilePath);
    return hasLine ? gf_parseVersion(firstLine) : Version{};
}

Version gf_publishedVersion(const std::string& serverPath) {
    CurlHandle handle = gf_newTransferHandle();
    return gf_downloadVersion(handle.get(), gf_downloadBase() + serverPath);
}
