#include "core/file_utils.h"
#include "core/exceptions.h"
#include "core/log.h"
#include "core/text_utils.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

void gf_readLines(std::istream& stream, std::vector<std::string>& lines) {
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    stream.clear();
}

std::vector<std::string>* gf_readFile(FileLines& fileLines, std::size_t reserve) {
    std::ifstream in(fileLines.path, std::ios::binary);
    if (!in.is_open())
        return nullptr;
    fileLines.lines.reserve(reserve);
    gf_readLines(in, fileLines.lines);
    return fileLines.lines.empty() ? nullptr : &fileLines.lines;
}

fs::path gf_temporaryPathFor(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    fs::path temporary = path;
    temporary += fmt::format(".orvl-tmp.{}.{}", ::getpid(), counter.fetch_add(1));
    return temporary;
}

bool gf_replaceFile(const fs::path& temporary, const fs::path& path) {
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

namespace {

// Text mode as on Windows: every LF that is not already preceded by CR is
// written as CR LF.
void lf_appendWithCrLf(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
}

bool lf_writeWhole(const std::string& bytes, const fs::path& path) {
    const fs::path temporary = gf_temporaryPathFor(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    return gf_replaceFile(temporary, path);
}

} // namespace

bool gf_writeFile(std::string_view text, const fs::path& path, bool endLine) {
    std::string bytes;
    lf_appendWithCrLf(bytes, text);
    if (endLine)
        bytes += "\r\n";
    return lf_writeWhole(bytes, path);
}

bool gf_writeLines(const std::vector<std::string>& lines, const fs::path& path) {
    std::string bytes;
    for (const auto& line : lines) {
        lf_appendWithCrLf(bytes, line);
        bytes += "\r\n";
    }
    return lf_writeWhole(bytes, path);
}

bool gf_saveXml(const pugi::xml_document& document, const fs::path& path) {
    const fs::path temporary = gf_temporaryPathFor(path);
    const bool saved = document.save_file(temporary.c_str()) && gf_replaceFile(temporary, path);
    if (!saved) {
        std::error_code ec;
        fs::remove(temporary, ec);
    }
    gf_logLine(saved ? fmt::format("\"{}\" saved", path.string())
                     : fmt::format("could not save to \"{}\"", path.string()));
    return saved;
}

bool lf_removeIfExists(const fs::path& path) {
    if (!fs::exists(path))
        return true;
    return fs::remove(path);
}

int gf_countFiles(const fs::path& folder) {
    if (!fs::exists(folder))
        return 0;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            ++count;
    return count;
}

std::vector<std::string> gf_listXmlFiles(const fs::path& folder) {
    std::vector<std::string> stems;
    stems.reserve(512);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path& p = entry.path();
        const std::string stem = p.stem().string();
        if (stem.size() == 4 && gf_upperAscii(p.extension().string()) == ".XML")
            stems.push_back(stem);
    }
    std::sort(stems.begin(), stems.end());
    return stems;
}

void gf_removeFilesInFolder(const fs::path& folder) {
    try {
        if (!fs::exists(folder) || !fs::is_directory(folder))
            return;
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder))
            entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            if (fs::exists(entry) && !fs::remove(entry))
                gf_logLine(entry.string() + " could not be removed");
        }
    } catch (const fs::filesystem_error& e) {
        throw orv::UserErrorException(5, e.what());
    }
}
