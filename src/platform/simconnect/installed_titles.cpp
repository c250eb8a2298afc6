/*
 * Collects aircraft titles by walking a folder tree, reading each aircraft.cfg into UTF-8 lines
 * and testing every line for a title. Decoding comes before splitting, because in UTF-16 a line
 * break is two bytes and could not be found reliably in the raw data. A file that fails is
 * recorded as a problem and the walk goes on, so the result can be partial.
 */
#include "platform/simconnect/installed_titles.h"

#include "platform/simconnect/text.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace simconnect {

namespace {

bool lf_isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::u16string lf_utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Bytes are taken in pairs and an odd last byte is ignored. The pair 41 00 gives 0x0041 in
    // little-endian order and 0x4100 in big-endian order.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return units;
}

// Appends to lines without clearing it. Empty lines inside the text are kept, but a final line
// break adds none: "a\r\n\r\nb\n" gives "a", "" and "b".
void lf_splitLines(std::string_view text, std::vector<std::string>& lines) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
}

} // namespace

std::optional<std::string> gf_titleOfCfgLine(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && lf_isBlank(line[at]))
        ++at;
    if (line.size() - at < 5 || gf_upperText(line.substr(at, 5)) != "TITLE")
        return std::nullopt;
    at += 5;
    while (at < line.size() && lf_isBlank(line[at]))
        ++at;
    // Requiring '=' right after the blanks rejects longer keys that merely begin with the same
    // five letters, such as "titles=x".
    if (at == line.size() || line[at] != '=')
        return std::nullopt;
    std::string_view value = line.substr(at + 1);
    while (!value.empty() && lf_isBlank(value.front()))
        value.remove_prefix(1);
    std::string title;
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        // Inside quotes a ';' belongs to the title. Without a closing quote, find returns npos and
        // substr takes the rest of the line.
        title = gf_trimText(value.substr(0, value.find('"')));
    } else {
        title = gf_trimText(value.substr(0, value.find(';')));
    }
    if (title.empty())
        return std::nullopt;
    return title;
}

bool gf_readCfgLines(const fs::path& file, std::vector<std::string>& lines) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad())
        return false;
    // The view points into bytes, so removing the byte-order mark copies nothing; a mark left in
    // place would hide a title on the first line.
    std::string_view view(bytes);
    if (view.starts_with("\xFF\xFE") || view.starts_with("\xFE\xFF")) {
        const bool bigEndian = view[0] == '\xFE';
        const auto text = gf_utf8OfUtf16(lf_utf16Units(view.substr(2), bigEndian));
        if (!text)
            return false;
        lf_splitLines(*text, lines);
        return true;
    }
    if (view.starts_with("\xEF\xBB\xBF"))
        view.remove_prefix(3);
    lf_splitLines(view, lines);
    return true;
}

std::vector<std::string> gf_scanInstalledTitles(const fs::path& folder, std::vector<std::string>& problems) {
    std::vector<std::string> titles;
    std::error_code error;
    // Links to directories are not followed, since that option is not set. A folder that cannot be
    // opened here ends the scan with an empty list.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    if (error) {
        problems.push_back(folder.string() + ": " + error.message());
        return titles;
    }
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error) {
            problems.push_back(folder.string() + ": " + error.message());
            break;
        }
        const fs::directory_entry& entry = *walk;
        // The name is compared first, so the file type is checked only for matching names; a
        // directory with that name is passed over.
        if (gf_upperText(entry.path().filename().string()) != "AIRCRAFT.CFG" || !entry.is_regular_file(error))
            continue;
        std::vector<std::string> lines;
        if (!gf_readCfgLines(entry.path(), lines)) {
            problems.push_back(entry.path().string() + ": cannot be read");
            continue;
        }
        // One file can add several titles, and repeated titles are kept.
        for (const std::string& line : lines)
            if (auto title = gf_titleOfCfgLine(line))
                titles.push_back(std::move(*title));
    }
    return titles;
}

} // namespace simconnect
