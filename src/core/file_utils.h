// Whole-file reading and writing and the folder helpers.
//
// Files the program rewrites are written to a temporary file beside them and
// renamed into place, so a crash or a full disk never leaves half a file.
// Text files are written with CR LF line ends, as on Windows, and every line
// reader strips a trailing CR, so files from either platform read the same.
#pragma once

#include "core/output_file.h"

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

struct FileLines {
    std::filesystem::path path;
    std::vector<std::string> lines;
};

// Appends every line of an open stream (line ends removed) and clears the
// stream's error state.
void gf_readLines(std::istream& stream, std::vector<std::string>& lines);
// Reads the whole file into fileLines; null when it cannot be opened or holds
// no line.
std::vector<std::string>* gf_readFile(FileLines& fileLines, std::size_t reserve);
// How a write reaches its file. replace: through a temporary file renamed
// into place, so that neither a reader nor a crash meets half a file.
// createInPlace: a file that is not there yet is made where it belongs, one
// directory operation instead of two, and removed again when its write
// fails; a file that is there is still replaced through a temporary file.
// Only for folders nobody reads while they are written, such as the airport
// scan's result folders, which the start-up empties before the scan.
//
// Every writer below checks each write, the flush and the close; when one
// fails it leaves no partial or empty file (the old file stays), answers
// false and notes the file and the system's reason for the caller
// (write_failure.h). None of them tells the user: the caller does, with its
// own text.
enum class WriteMode { replace, createInPlace };

// Writes text (each LF as CR LF), plus one line end when endLine is set.
bool gf_writeFile(std::string_view text, const std::filesystem::path& path, bool endLine,
                  WriteMode mode = WriteMode::replace);
// Writes the bytes as they are.
bool gf_writeBytes(std::string_view bytes, const std::filesystem::path& path, WriteMode mode);
bool gf_writeLines(const std::vector<std::string>& lines, const std::filesystem::path& path);
// A copy of source at target, made whole or not at all; an existing target
// is replaced.
bool gf_copyFile(const std::filesystem::path& source, const std::filesystem::path& target);
// Saves an XML document; logs "\"{}\" saved", and tells the user "could not
// save to \"{}\"" with the cause when it fails.
bool gf_saveXml(const pugi::xml_document& document, const std::filesystem::path& path);
// The document's bytes, as the XML library saves them (tab indents, UTF-8).
std::string gf_xmlText(const pugi::xml_document& document);

// A file written whole or not at all, for writers that produce their bytes
// piece by piece (downloads, unpacked archives): the pieces go to a
// temporary file beside the target, which replaces the target at commit
// only when every piece, the flush and the close were written. A failure,
// or a writer dropped before its commit, removes the temporary file and
// leaves the old target as it was.
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path target);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // False once anything failed; later pieces are then not written.
    bool write(std::string_view bytes);
    bool commit();
    // Something failed (already the making of the temporary file).
    bool failed() const { return m_failed; }
    const std::filesystem::path& target() const { return m_target; }

private:
    bool fail();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    OutputFile m_file;
    bool m_failed = false;
    bool m_committed = false;
};

// A name beside path that no user file can have: "<name>.orvl-tmp.<pid>.<n>".
std::filesystem::path gf_temporaryPathFor(const std::filesystem::path& path);
// Renames a finished temporary file over its target; on failure removes the
// temporary file, notes the failure and answers false.
bool gf_replaceFile(const std::filesystem::path& temporary, const std::filesystem::path& path);

// True when the file does not exist; else removes it and answers whether it
// went. File-system failures throw std::filesystem::filesystem_error.
bool lf_removeIfExists(const std::filesystem::path& path);
// Regular files directly in the folder; 0 when it does not exist.
int gf_countFiles(const std::filesystem::path& folder);
// Stems of the files "XXXX.xml" (any case of the extension, four-character
// stem) directly in the folder, sorted by name.
std::vector<std::string> gf_listXmlFiles(const std::filesystem::path& folder);
// Removes the files and empty sub-folders of a folder; a file-system error
// becomes orv::UserErrorException 5.
void gf_removeFilesInFolder(const std::filesystem::path& folder);
