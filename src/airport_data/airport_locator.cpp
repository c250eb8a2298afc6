/*
 * Finds the stand file for an airport code and maps a file's source name to the path of its
 * learned counterpart. The lookup tries the local add-on folders first and probes the stock
 * archive last. Its result is an archive name, a local path or empty text, and lf_learnedFilePath
 * tells the first two apart by their first component. Airport codes and archive names are checked
 * before they are used, and a refusal is logged.
 */
#include "airport_data/airport_locator.h"

#include "airport_data/airport_fetch.h"
#include "airport_data/airport_folders.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pieces of a path text, cut at either separator, so sources written
// with "\" (as on Windows) and "/" read alike.
std::vector<std::string> lf_pathComponents(std::string_view text) {
    // N separators give N + 1 pieces, empty ones included: "a//b" gives "a", "" and "b". The
    // result thus holds at least one piece, and callers use front() and back() without a test.
    std::vector<std::string> components;
    std::string piece;
    for (const char c : text) {
        if (c == '/' || c == '\\') {
            components.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is emptied before the next
            // piece.
            piece.clear();
        } else {
            piece += c;
        }
    }
    components.push_back(std::move(piece));
    return components;
}

// Archive names write blanks of publisher names as "%20".
std::string lf_blanksForPercent20(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool lf_refusedCode(const std::string& icao) {
    // Empty text needs its own test because gf_isPlainName accepts it.
    if (!icao.empty() && gf_isPlainName(icao))
        return false;
    gf_logError(fmt::format("airport code \"{}\" refused: not a plain file name", icao));
    return true;
}

bool lf_exists(const fs::path& path) {
    return fs::exists(path); // throws for failures other than "not found"
}

} // namespace

bool gf_isPlainName(std::string_view name) {
    // Windows drops trailing dots and blanks from a name, so "..", ". ." and
    // ".. " all climb a folder there.
    if (!name.empty() && name.find_first_not_of(". ") == std::string_view::npos)
        return false;
    for (const char c : name) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // count as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

bool gf_isArchiveName(std::string_view name) {
    const std::vector<std::string> components = lf_pathComponents(name);
    // The shortest form has three parts, as in archive/stock/EDDF.xml. The backslash is looked for
    // in the whole name because lf_pathComponents has cut it out of the pieces.
    if (components.size() < 3 || components.front() != "archive" || name.find('\\') != std::string_view::npos)
        return false;
    for (const std::string& component : components) {
        // Only "%20" is an escape of the archive names; any other could name
        // something else once the server decodes it.
        const std::string decoded = lf_blanksForPercent20(component);
        // Tested after decoding, so that "..%20" is refused as ".. ".
        if (decoded.empty() || !gf_isPlainName(decoded) || decoded.find('%') != std::string::npos)
            return false;
    }
    const std::string& file = components.back();
    // A bare ".xml" is too short, and the ending must be lower case.
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".xml") == 0;
}

bool lf_readLinkFile(const fs::path& path, std::string& archiveName) {
    FileLines file{path, {}};
    if (!gf_readFile(file, 1))
        return false;
    std::string line = file.lines.front();
    // Cuts whatever follows the last 'l', the end of ".xml", such as a carriage return or blanks.
    while (!line.empty() && line.back() != 'l')
        line.pop_back();
    // A line without an 'l' is empty by now and skips this test; the function then succeeds with
    // an empty name.
    if (!line.empty() && !gf_isArchiveName(line)) {
        gf_logError(
            fmt::format("link file \"{}\" refused: \"{}\" is not an archive file name", path.string(), line));
        return false;
    }
    archiveName = std::move(line);
    return true;
}

bool lf_probeStockAirportFile(const std::string& icao) {
    if (lf_refusedCode(icao))
        return false;
    return lf_downloadToTemporary("archive/stock/" + gf_airportXmlName(icao), nullptr);
}

std::string gf_findAirportFile(const std::string& icao) {
    if (lf_refusedCode(icao))
        return {};
    std::string archiveName;
    for (const fs::path& folder : {gf_myThirdpartyFolder(), gf_mySimaddonFolder()}) {
        const fs::path link = folder / gf_airportTxtName(icao);
        // A link goes before a generated file in the same folder; when the link is refused, that
        // file is tried next.
        if (lf_exists(link) && lf_readLinkFile(link, archiveName))
            return archiveName;
        const fs::path file = folder / gf_airportXmlName(icao);
        if (lf_exists(file))
            return file.generic_string();
    }
    if (lf_probeStockAirportFile(icao))
        return "archive/stock/" + gf_airportXmlName(icao);
    return {};
}

bool gf_airportFileAvailable(const std::string& icao) {
    if (lf_refusedCode(icao))
        return false;
    // Tests existence without reading the link, so a link that gf_findAirportFile would refuse
    // still counts here.
    for (const fs::path& folder : {gf_myThirdpartyFolder(), gf_mySimaddonFolder()})
        if (lf_exists(folder / gf_airportXmlName(icao)) || lf_exists(folder / gf_airportTxtName(icao)))
            return true;
    return lf_probeStockAirportFile(icao);
}

fs::path lf_learnedFilePath(const std::string& source, const std::string& publisher) {
    const std::vector<std::string> components = lf_pathComponents(source);
    fs::path path = gf_learnedFolder();
    if (components.front() == "archive") {
        if (!gf_isArchiveName(source)) {
            gf_logError(fmt::format("\"{}\" refused: not an archive file name", source));
            return {};
        }
        // Starts at 1 to drop "archive": archive/stock/EDDF.xml becomes stock/EDDF.xml below the
        // learned folder.
        for (std::size_t i = 1; i < components.size(); ++i)
            path /= win32::pathFromText(lf_blanksForPercent20(components[i]));
        return path;
    }
    if (components.front() != "airports")
        return win32::pathFromText(source);

    // The first add-on folder of the path becomes its learned counterpart.
    const auto find = [&components](const char* name) {
        return std::find(components.begin() + 1, components.end(), name);
    };
    auto folder = find("my_thirdparty2024");
    if (folder == components.end())
        folder = find("my_thirdparty");
    const bool thirdparty = folder != components.end();
    if (!thirdparty)
        folder = find("my_simaddon2024");
    if (folder == components.end())
        folder = find("my_simaddon");
    if (thirdparty && !gf_isPlainName(publisher)) {
        gf_logError(
            fmt::format("publisher \"{}\" of \"{}\" refused: not a plain folder name", publisher, source));
        return {};
    }
    // With publisher "X", airports/my_thirdparty/EDDF.xml becomes thirdparty/X/EDDF.xml below the
    // learned folder. Without an add-on folder in the source, folder is end() and matches nothing,
    // so the components after "airports" are kept as they are.
    for (auto component = components.begin() + 1; component != components.end(); ++component) {
        if (component == folder) {
            path /= thirdparty ? fs::path("thirdparty") / publisher : fs::path("simaddon");
        } else if (!gf_isPlainName(*component)) {
            gf_logError(fmt::format("\"{}\" refused: not a plain path", source));
            return {};
        } else if (!component->empty()) {
            path /= win32::pathFromText(*component);
        }
    }
    return path;
}
