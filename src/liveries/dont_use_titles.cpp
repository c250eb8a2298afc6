// Don't-use titles: liveries that the AIG data or the user's files name
// without registration codes. The scan skips them; they are read before each
// rescan's folder walk and dropped with the scan's lists.
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "liveries/regcode_sources.h"

#include <fmt/format.h>
#include <pugixml.hpp>

namespace fs = std::filesystem;

void lf_readDontUseTitles() {
    lf_readRegcodeSources(lf_readAigDontUse, lf_readTxtDontUse);
}

void lf_readAigDontUse(const fs::path& path) {
    // The growth of the shared list is what gets logged; after a failed load that is 0, in a line
    // that follows the error.
    const std::size_t before = g_dontUseTitles.size();
    try {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) {
            gf_logError(fmt::format("Failed to load AIG-regcodes file {}", path.string()));
        } else {
            std::set<std::string> seen;
            for (const auto& livery : document.child("AIG-regcodes").children("livery")) {
                // A missing attribute reads as "", so an entry counts when it has a title and its
                // reg is empty or absent; title="Blue A320" reg="D-ABCD" is passed over.
                const std::string title = livery.attribute("title").as_string();
                if (title.empty() || !std::string_view(livery.attribute("reg").as_string()).empty())
                    continue;
                if (seen.insert(title).second)
                    lf_addDontUseTitle(title);
                else
                    gf_logError(fmt::format("don't use title \"{}\" not unique in AIG-regcodes", title));
            }
        }
        const std::size_t read = g_dontUseTitles.size() - before;
        gf_logLine(fmt::format("{} don't use title{} read", read, gf_pluralS(read)));
    } catch (const std::exception& e) {
        // Titles added before the exception stay on the list; only the count line is lost.
        gf_logError(fmt::format("Error in reading AIG-regcodes file, what: {}", e.what()));
    }
}

void lf_readTxtDontUse() {
    const std::size_t before = g_dontUseTitles.size();
    for (const auto& file : lf_userRegcodeFiles()) {
        FileLines fileLines{file, {}};
        if (!gf_readFile(fileLines, 256))
            continue;
        // New for each file, so a title repeated in a second file is not reported here and is
        // passed to lf_addDontUseTitle again.
        std::set<std::string> seen;
        for (const auto& line : fileLines.lines)
            lf_readTxtDontUseLine(file, seen, line);
    }
    const std::size_t read = g_dontUseTitles.size() - before;
    gf_logLine(fmt::format("{} don't use title{} read from files in {}", read, gf_pluralS(read),
                           g_myRegcodesFolder.string()));
}

void lf_readTxtDontUseLine(const fs::path& filePath, std::set<std::string>& seenTitles,
                           const std::string& line) {
    if (line.empty())
        return;
    const std::vector<std::string> pieces = gf_splitSemicolon(line);
    if (pieces.empty())
        return;
    // One piece, with or without a ';' after it ("Title;"), is a title alone.
    if (pieces.size() == 1) {
        const std::string& title = pieces.front();
        // Drops short pieces before they count as seen: "A320 XYZ" has 8 characters and is ignored
        // without a message.
        if (title.size() < 9)
            return;
        if (seenTitles.insert(title).second)
            lf_addDontUseTitle(title);
        else
            gf_logError(
                fmt::format("don't use title \"{}\" not unique in file {}", title, filePath.string()));
        return;
    }
    // A title with codes behind it is only remembered, not added. After "Blue A320;D-ABCD", a
    // later "Blue A320" in the same file is therefore logged as not unique and not added; in the
    // reverse order it is already on the list and remains there.
    if (!seenTitles.insert(pieces.front()).second)
        gf_logError(fmt::format("title \"{}\" not unique in file {}", pieces.front(), filePath.string()));
}
