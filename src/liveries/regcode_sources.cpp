/*
 * Fills the map from registration code to livery title out of the downloaded AIG data and the
 * user's text files, and gathers report lines telling what came of it. lf_loadRegcodes drives it:
 * lf_readRegcodeSources runs the two readers in turn, and both end in lf_enterRegcode, where a
 * later title replaces an earlier one. Titles are looked up in the livery index, so that must be
 * filled first; an entry whose lookup comes back empty adds no code.
 */
#include "liveries/regcode_sources.h"

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/scrambling.h"
#include "core/text_utils.h"
#include "core/updates.h"
#include "core/write_failure.h"
#include "liveries/livery_index.h"
#include "liveries/scan_lists.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>

namespace fs = std::filesystem;

std::unordered_map<std::string, std::string_view> g_regcodeLiveries;
std::vector<std::string_view> g_specialLiveries;
std::unordered_set<std::string_view> g_specialTitleSet;
std::vector<std::string> g_regcodeReport;
std::vector<std::string> g_dontUseTitles;
std::unordered_set<std::string> g_dontUseTitleSet;

namespace {

// A registration code has 1 to 12 characters.
bool lf_validCodeLength(const std::string& code) {
    return !code.empty() && code.size() <= 12;
}

// Runs once per code, not per title: a "#" line with three codes adds three views to the vector
// and 3 to the counter, but a single element to the set.
void lf_markSpecial(RegcodeCounters& counters, std::string_view title) {
    g_specialLiveries.push_back(title);
    g_specialTitleSet.insert(title);
    ++counters.special;
}

// Enters (code, title); a code already given another title takes the new
// one. Answers whether it replaced.
bool lf_enterRegcode(const std::string& key, std::string_view title) {
    // emplace leaves a present entry untouched, so the old title is still there to compare. A code
    // repeated with the same title answers false, and the callers then count it as added.
    const auto [entry, added] = g_regcodeLiveries.emplace(key, title);
    if (added || entry->second == title)
        return false;
    entry->second = title;
    return true;
}

// ", {} regcode{} replaced" and ", {} regcode{} defined as special", each
// only when its count is at least 1.
std::string lf_counterTail(const RegcodeCounters& counters) {
    // With replaced 1 and special 3 the result is ", 1 regcode replaced, 3 regcodes defined as
    // special"; with both 0 it is empty.
    std::string tail;
    if (counters.replaced >= 1)
        tail += fmt::format(", {} regcode{} replaced", counters.replaced, counters.replaced >= 2 ? "s" : "");
    if (counters.special >= 1)
        tail += fmt::format(", {} regcode{} defined as special", counters.special,
                            counters.special >= 2 ? "s" : "");
    return tail;
}

bool lf_isTxtFile(const fs::directory_entry& entry) {
    return entry.is_regular_file() && gf_upperAscii(entry.path().extension().string()) == ".TXT";
}

} // namespace

bool lf_isDontUseTitle(const std::string& title) {
    return !g_dontUseTitleSet.empty() && g_dontUseTitleSet.count(title) != 0;
}

void lf_addDontUseTitle(const std::string& title) {
    g_dontUseTitles.push_back(title);
    g_dontUseTitleSet.insert(title);
}

std::vector<fs::path> lf_userRegcodeFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(g_myRegcodesFolder))
        if (lf_isTxtFile(entry))
            files.push_back(entry.path());
    // The directory iterator promises no order, and a later file wins a code given twice. Sorting
    // makes that repeatable: of a.txt and b.txt, b.txt decides.
    std::sort(files.begin(), files.end());
    return files;
}

void lf_readRegcodeSources(void (*readAigFile)(const fs::path&), void (*readUserFiles)()) {
    if (gf_downloadRegcodesZip(g_regcodesXmlPath)) {
        // An exception leaving the reader would skip both the removal below and the user's files;
        // lf_readAigRegcodes turns a std::exception into a report line instead.
        readAigFile(g_regcodesXmlPath);
        lf_removeIfExists(g_regcodesXmlPath);
    } else {
        gf_logError("reading AIG-regcodes failed?");
    }
    if (gf_countFiles(g_myRegcodesFolder) >= 1)
        readUserFiles();
}

void lf_loadRegcodes() {
    g_regcodeReport.clear();
    lf_readRegcodeSources(lf_readAigRegcodes, lf_readOfflineRegcodes);
    // Removed before the test for an empty report, so a run with nothing to tell leaves no file of
    // an earlier run behind.
    lf_removeIfExists(g_offlineRegcodesPath);
    if (g_regcodeReport.empty())
        return;
    if (gf_writeLines(g_regcodeReport, g_offlineRegcodesPath))
        gf_logLine(fmt::format("Offline regcode files processed, results can be found in \"{}\"",
                               g_offlineRegcodesPath.string()));
    else
        gf_reportWriteFailure(fmt::format("could not write \"{}\"", g_offlineRegcodesPath.string()));
    if (!g_specialLiveries.empty())
        gf_logLine(fmt::format("{} special liveries", g_specialLiveries.size()));
}

void lf_readAigRegcodes(const fs::path& path) {
    try {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) {
            g_regcodeReport.push_back(fmt::format("{} Failed to load AIG-regcodes file", g_errorPrefix));
            return;
        }
        RegcodeCounters counters;
        for (const auto& livery : document.child("AIG-regcodes").children("livery")) {
            // The view kept in the map must outlive this function, so it comes from the lookup and
            // not from the attribute text, which is freed with the document.
            const std::string_view title = lf_findIndexedTitle(livery.attribute("title").as_string());
            if (title.empty())
                continue;
            const std::vector<std::string> codes = gf_splitComma(livery.attribute("reg").as_string());
            const bool special = livery.attribute("special").as_bool();
            for (const auto& code : codes)
                lf_addRegcode(counters, special, title, code);
        }
        g_regcodeReport.push_back(fmt::format("{} new regcode{} added from on-line AIG-regcodes data{}",
                                              counters.added, gf_pluralS(counters.added),
                                              lf_counterTail(counters)));
    } catch (const std::exception& e) {
        g_regcodeReport.push_back(
            fmt::format("{} Error in reading AIG-regcodes file, what: {}", g_errorPrefix, e.what()));
    }
}

// The length test applies to the code as it stands in the AIG data; the unscrambled form becomes
// the key. A code of the wrong length is dropped without a report line, unlike in
// lf_addOfflineRegcode.
void lf_addRegcode(RegcodeCounters& counters, bool special, std::string_view title, const std::string& code) {
    if (!lf_validCodeLength(code))
        return;
    if (lf_enterRegcode(gf_unscrambleRegcode(code), title))
        ++counters.replaced;
    else
        ++counters.added;
    if (special)
        lf_markSpecial(counters, title);
}

void lf_readOfflineRegcodes() {
    g_regcodeReport.push_back("Processing files in " + g_myRegcodesFolder.string());
    for (const auto& file : lf_userRegcodeFiles()) {
        FileLines fileLines{file, {}};
        if (!gf_readFile(fileLines, 256))
            continue;
        RegcodeCounters counters;
        for (const auto& line : fileLines.lines)
            lf_readOfflineLine(counters, file, line);
        g_regcodeReport.push_back(fmt::format("{}: {} new regcode{} added{}", file.string(), counters.added,
                                              gf_pluralS(counters.added), lf_counterTail(counters)));
    }
}

// Takes "Title;codes" or "Title;codes;#", the codes separated by commas. "Title A;N1,N2" enters
// two codes and marks nothing special, "Title A;N1,N2;#" marks the livery special, and so does
// "Title A;N1", because its code stands alone.
void lf_readOfflineLine(RegcodeCounters& counters, const fs::path& filePath, const std::string& line) {
    if (line.empty())
        return;
    const std::vector<std::string> pieces = gf_splitSemicolon(line);
    // An empty codes piece between two ';' is a slip worth reporting.
    const bool emptyCodes = (pieces.size() == 2 || pieces.size() == 3) && pieces[1].empty();
    if (pieces.size() == 1)
        return; // a don't-use title ("Title" or "Title;"), read by the don't-use reader
    if (pieces.empty() || pieces.size() > 3 || emptyCodes) {
        g_regcodeReport.push_back(
            fmt::format("{}{} wrong format: {}", g_errorPrefix, filePath.string(), line));
        gf_logError(fmt::format("{} wrong format: {}", filePath.string(), line));
        return;
    }
    const std::string_view title = lf_findIndexedTitle(pieces[0]);
    if (title.empty())
        return;
    const std::vector<std::string> codes = gf_splitComma(pieces[1]);
    if (codes.empty())
        return;
    const bool single = codes.size() == 1;
    // Past this test a third piece can only be "#", which is why the number of pieces alone
    // decides special below.
    if (pieces.size() == 3 && pieces[2] != "#")
        return;
    const bool special = pieces.size() == 3;
    for (const auto& code : codes)
        lf_addOfflineRegcode(counters, special, single, title, filePath, code);
}

// The code becomes the key without the unscrambling step of lf_addRegcode.
void lf_addOfflineRegcode(RegcodeCounters& counters, bool special, bool single, std::string_view title,
                          const fs::path& filePath, const std::string& code) {
    if (!lf_validCodeLength(code)) {
        g_regcodeReport.push_back(
            fmt::format("{}wrong regcode length \"{}\" in {}", g_errorPrefix, code, filePath.string()));
        return;
    }
    // Looked up before lf_enterRegcode, which overwrites the old title that the report line has to
    // quote.
    const auto present = g_regcodeLiveries.find(code);
    if (present != g_regcodeLiveries.end() && present->second != title)
        g_regcodeReport.push_back(fmt::format("   regcode {} for \"{}\", instead of the same for \"{}\"",
                                              code, title, present->second));
    if (lf_enterRegcode(code, title))
        ++counters.replaced;
    else
        ++counters.added;
    if (special || single)
        lf_markSpecial(counters, title);
}
