/*
 * Serves files from a folder for GET and HEAD paths below a prefix. The part after the prefix is
 * first checked as a relative path, then looked up in the folder, read whole into memory and sent
 * with a type chosen by its extension. Nothing is cached between requests.
 */
#include "service_emulator/download_routes.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <httplib.h>

namespace fs = std::filesystem;

namespace emu {

namespace {

std::string lf_contentType(const fs::path& path) {
    // The comparison is case-sensitive: "a.zip" is application/zip, but "a.ZIP" falls through to
    // the general binary type.
    const std::string extension = path.extension().string();
    if (extension == ".json")
        return "application/json";
    if (extension == ".zip")
        return "application/zip";
    if (extension == ".xml")
        return "application/xml";
    if (extension == ".txt")
        return "text/plain";
    return "application/octet-stream";
}

// The relative path of a request, or empty when it would leave the folder.
fs::path lf_safeRelative(std::string_view text) {
    // Normalising works on the text alone and resolves inner steps first: "a/../b" becomes "b" and
    // is accepted, while "a/../../b" becomes "../b" and is refused below.
    const fs::path relative = fs::path(text).lexically_normal();
    if (relative.empty() || relative.is_absolute() || relative.has_root_name())
        return {};
    for (const auto& part : relative)
        if (part == "..")
            return {};
    return relative;
}

} // namespace

DownloadRoutes::DownloadRoutes(fs::path folder, std::string prefix)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix)) {}

void DownloadRoutes::install(Router& router) {
    router.prefix(m_prefix, [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    });
}

void DownloadRoutes::answer(const httplib::Request& request, httplib::Response& response) const {
    // The router calls this for paths that begin with m_prefix, so substr stays in range. The bare
    // prefix leaves an empty path and gets 403.
    const fs::path relative = lf_safeRelative(std::string_view(request.path).substr(m_prefix.size()));
    if (relative.empty()) {
        response.status = 403;
        return;
    }
    const fs::path file = m_folder / relative;
    // With an error code, a failed lookup gives false and so 404, instead of an exception.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        response.status = 404;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that exists but cannot be opened ends here, as the failed open sets the stream's fail
    // bit.
    if (!in.good() && !in.eof()) {
        response.status = 500;
        return;
    }
    response.status = 200;
    response.set_content(std::move(body), lf_contentType(file));
}

} // namespace emu
