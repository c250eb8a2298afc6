// Whole-file reading and writing and the folder helpers.
//
// Files the program rewrites are written to a temporary file beside them and
// renamed into place, so a crash or a full disk never leaves half a file.
// Text files are written with CR LF line ends, as on Windows, and every line
// reader strips a trailing CR, so files from either platform read the same.
#pragma once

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
enum class WriteMode { replace, createInPlace };

// Writes text (each LF as CR LF), plus one line end when endLine is set.
// False only when the file cannot be written.
bool gf_writeFile(std::string_view text, const std::filesystem::path& path, bool endLine,
                  WriteMode mode = WriteMode::replace);
// Writes the bytes as they are.
bool gf_writeBytes(std::string_view bytes, const std::filesystem::path& path, WriteMode mode);
bool gf_writeLines(const std::vector<std::string>& lines, const std::filesystem::path& path);
// Saves an XML document and logs "\"{}\" saved" or "could not save to \"{}\"".
bool gf_saveXml(const pugi::xml_document& document, const std::filesystem::path& path);

// A name beside path that no user file can have: "<name>.orvl-tmp.<pid>.<n>".
std::filesystem::path gf_temporaryPathFor(const std::filesystem::path& path);
// Renames a finished temporary file over its target; on failure removes the
// temporary file and answers false.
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
