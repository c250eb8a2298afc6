/*
 * Reads text files into lines and writes files so that a target is replaced only once its new
 * content is complete. Text writers turn LF into CR LF and pass the bytes to a FileReplacement,
 * whose commit closes a temporary file and renames it over the target; without a commit the
 * destructor deletes it. WriteMode::createInPlace first tries to write a new file directly. Failed
 * writes are noted with a path and an error code. The remaining functions list, count and remove
 * folder entries.
 */
#include "core/file_utils.h"
#include "core/exceptions.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/write_failure.h"
#include "platform/win32/files.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <system_error>

#include <cerrno>

namespace fs = std::filesystem;

void gf_readLines(std::istream& stream, std::vector<std::string>& lines) {
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // getline empties the string before filling it, so the moved-from line can be used again.
        lines.push_back(std::move(line));
    }
    // The loop ends with the end-of-file and fail bits set; without clearing them the caller could
    // not seek or read on.
    stream.clear();
}

std::vector<std::string>* gf_readFile(FileLines& fileLines, std::size_t reserve) {
    std::ifstream in(fileLines.path, std::ios::binary);
    if (!in.is_open())
        return nullptr;
    fileLines.lines.reserve(reserve);
    gf_readLines(in, fileLines.lines);
    // An opened file without lines gives null too, like one that cannot be opened. The pointer
    // refers into fileLines and lives no longer than it.
    return fileLines.lines.empty() ? nullptr : &fileLines.lines;
}

fs::path gf_temporaryPathFor(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    fs::path temporary = path;
    // The process id and the counter keep parallel writers of one target apart: in process 812 the
    // third call for "a.xml" gives "a.xml.orvl-tmp.812.2". The suffix leaves the folder unchanged,
    // so the rename stays on one volume.
    temporary += fmt::format(".orvl-tmp.{}.{}", win32::processId(), counter.fetch_add(1));
    return temporary;
}

bool gf_replaceFile(const fs::path& temporary, const fs::path& path) {
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        // Noted before the removal, which overwrites ec.
        gf_noteWriteFailure(path, ec.value());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// m_temporary is built from m_target because the parameter is already moved from, so m_target must
// be declared first. A failed open does not throw; it shows when write or commit returns false.
FileReplacement::FileReplacement(fs::path target)
    : m_target(std::move(target)), m_temporary(gf_temporaryPathFor(m_target)) {
    gf_noteWriteFailure({}, 0);
    if (!m_file.open(m_temporary))
        fail();
}

FileReplacement::~FileReplacement() {
    if (m_committed)
        return;
    // Closed before the removal, as Windows can refuse to delete an open file.
    m_file.close();
    std::error_code ec;
    fs::remove(m_temporary, ec);
}

bool FileReplacement::fail() {
    // The first failure is the one noted; later calls do not overwrite its error code.
    if (!m_failed)
        gf_noteWriteFailure(m_target, m_file.error());
    m_failed = true;
    return false;
}

bool FileReplacement::write(std::string_view bytes) {
    if (m_failed)
        return false;
    return m_file.write(bytes) || fail();
}

bool FileReplacement::commit() {
    // A repeated commit renames nothing and returns the earlier result.
    if (m_failed || m_committed)
        return !m_failed;
    if (!m_file.close())
        return fail();
    // Set before the rename because gf_replaceFile removes the temporary file itself when it
    // fails, leaving the destructor nothing to do.
    m_committed = true;
    if (!gf_replaceFile(m_temporary, m_target)) {
        m_failed = true;
        return false;
    }
    return true;
}

namespace {

// Text mode as on Windows: every LF that is not already preceded by CR is
// written as CR LF.
void lf_appendWithCrLf(std::string& out, std::string_view text) {
    // For "a\nb" the LF at 1 appends "a" and CR, and start = 1 makes "\nb" the last piece:
    // "a\r\nb".
    std::size_t start = 0;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        if (i > 0 && text[i - 1] == '\r')
            continue;
        out.append(text.substr(start, i - start));
        out += '\r';
        start = i; // the LF begins the next piece
    }
    out.append(text.substr(start));
}

bool lf_replaceWhole(std::string_view bytes, const fs::path& path) {
    FileReplacement file(path);
    // The result can be dropped: after a failed write, commit returns false and leaves the target
    // alone.
    file.write(bytes);
    return file.commit();
}

// Makes the file when nothing is at the path yet. Absent when something is
// there (or the folder cannot take a new file): the caller then replaces it.
std::optional<bool> lf_createWhole(std::string_view bytes, const fs::path& path) {
    OutputFile file;
    if (!file.open(path, OutputFile::Create::exclusive))
        return std::nullopt;
    gf_noteWriteFailure({}, 0);
    const bool written = file.write(bytes);
    // close stands first so that it runs even after a failed write; the file must be closed before
    // it is removed below.
    if (file.close() && written)
        return true;
    // No half file stays where the airport's file is looked for.
    gf_noteWriteFailure(path, file.error());
    std::error_code ec;
    fs::remove(path, ec);
    return false;
}

// The document's bytes, as save_file would write them.
struct TextWriter final : pugi::xml_writer {
    std::string bytes;
    // pugixml delivers the document in several chunks, so each is appended.
    void write(const void* data, std::size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
    }
};

} // namespace

bool gf_writeBytes(std::string_view bytes, const fs::path& path, WriteMode mode) {
    // Only an absent result goes on to the replacement; a write that failed halfway is returned as
    // false without a second attempt.
    if (mode == WriteMode::createInPlace)
        if (const std::optional<bool> created = lf_createWhole(bytes, path))
            return *created;
    return lf_replaceWhole(bytes, path);
}

bool gf_writeFile(std::string_view text, const fs::path& path, bool endLine, WriteMode mode) {
    std::string bytes;
    lf_appendWithCrLf(bytes, text);
    // Added even when the text already ends in LF: "a\n" becomes "a\r\n\r\n".
    if (endLine)
        bytes += "\r\n";
    return gf_writeBytes(bytes, path, mode);
}

bool gf_writeLines(const std::vector<std::string>& lines, const fs::path& path) {
    // In pieces: a long list (the airport scan's log) needs no second copy
    // of itself in memory.
    constexpr std::size_t pieceSize = 64 * 1024;
    FileReplacement file(path);
    std::string piece;
    piece.reserve(pieceSize);
    for (const auto& line : lines) {
        lf_appendWithCrLf(piece, line);
        piece += "\r\n";
        // Tested after a whole line, so a piece can exceed 64 KiB by the length of its last line.
        if (piece.size() >= pieceSize) {
            if (!file.write(piece))
                return false;
            piece.clear();
        }
    }
    file.write(piece);
    return file.commit();
}

bool gf_copyFile(const fs::path& source, const fs::path& target) {
    // Zeroed so that an old value is not taken for this open's error; ENOENT stands in when the
    // library sets none.
    errno = 0;
    std::ifstream in(source, std::ios::binary);
    if (!in.is_open()) {
        gf_noteWriteFailure(source, errno != 0 ? errno : ENOENT);
        return false;
    }
    FileReplacement file(target);
    std::string chunk(512 * 1024, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read comes up short and sets the fail bit, yet its bytes count: a 600 KiB file
        // arrives as 512 and 88 KiB.
        if (!file.write(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount()))))
            return false;
    }
    // Separates a read error from the normal end of file; returning without commit keeps the old
    // target.
    if (in.bad()) {
        gf_noteWriteFailure(source, EIO);
        return false;
    }
    return file.commit();
}

std::string gf_xmlText(const pugi::xml_document& document) {
    TextWriter text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    // A member of a local is not moved implicitly, so std::move saves a copy of the whole text.
    return std::move(text.bytes);
}

bool gf_saveXml(const pugi::xml_document& document, const fs::path& path) {
    // Goes through gf_writeBytes, not gf_writeFile, so the line ends stay as pugixml wrote them.
    if (!gf_writeBytes(gf_xmlText(document), path, WriteMode::replace)) {
        gf_reportWriteFailure(fmt::format("could not save to \"{}\"", path.string()));
        return false;
    }
    gf_logLine(fmt::format("\"{}\" saved", path.string()));
    return true;
}

bool lf_removeIfExists(const fs::path& path) {
    if (!fs::exists(path))
        return true;
    // False only when the file vanished after the check; other errors throw filesystem_error.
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
    // A missing folder throws here, whereas gf_countFiles returns 0 for it.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path& p = entry.path();
        const std::string stem = p.stem().string();
        // "ABCD.xml" gives "ABCD"; "ABCD_old.xml" is skipped for its longer stem.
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
        // Paths are collected first, since it is unspecified whether a running directory_iterator
        // sees entries removed meanwhile.
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder))
            entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            if (fs::exists(entry) && !fs::remove(entry))
                gf_logLine(entry.string() + " could not be removed");
        }
    } catch (const fs::filesystem_error& e) {
        // Also reached when a subfolder is not empty, which fs::remove refuses by throwing;
        // entries sorted after it then stay.
        throw orv::UserErrorException(5, e.what());
    }
}
