/*
 * Turns the lines of one configuration file into livery records and later moves them into the
 * common store. The file is read, its section numbers are checked, its aircraft type is found, and
 * its lines are cut into sections. Each section fills a SectionState of its own line by line; once
 * all lines are read, that state becomes one record per accepted airline code. Refusals reach the
 * log or the problem lists, apart from a few silent skips. lf_takeScanResult runs afterwards on
 * the finished results and decides which records keep their title.
 */
#include "liveries/cfg_scan.h"

#include "core/data_base.h"
#include "core/encoding.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/tasks.h"
#include "core/text_utils.h"
#include "liveries/cfg_keys.h"
#include "liveries/code_fixes.h"
#include "liveries/regcode_sources.h"
#include "liveries/scan_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace {

// The keys of the section being read, and where it is.
struct SectionState {
    // lf_procesFltSimSection fills these fields by position, so their order must match its
    // initialiser.
    std::int32_t folderIndex = 0;
    // The four texts held by reference belong to the caller and must outlive the state.
    const std::string& type;
    const std::string& cfgPath;
    const std::string& folder;
    const std::string& header; // the section's first line, as written
    // In the four key texts empty means "not seen yet": lf_readSectionLine then tries to read the
    // key, and otherwise watches for a repeat.
    std::string title;
    std::string airlines;
    std::string parkingTypes;
    std::string atcId;
    SectionLiveries result;

    // "{folder} {header}": how the section is named in the lists.
    std::string where() const { return folder + " " + header; }
};

bool lf_endsWith(const std::string& text, std::string_view suffix) {
    // The size test comes first because the subtraction behind it would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Titles of two study-level aircraft families that have no AI model, and
// (when the user asks) the placeholder ("-STUB") liveries of some packages.
bool lf_isUnwantedTitle(const std::string& title) {
    return title.find("FenixA320") != std::string::npos || title.find("PMDG 737") != std::string::npos ||
           (SUPPRESS_STUB.get() && lf_endsWith(title, "-STUB"));
}

// One atc_id value: cut at ';', split at ','; exactly one good piece is the
// registration; a list of several leaves none, a bad piece too (logged).
std::string lf_registrationOfAtcId(const std::string& value, const std::string& title) {
    // Without a ';' find gives npos and substr keeps the whole value. "AB-123;AB-456" becomes
    // "AB-123", while "AB-123,AB-456" passes the piece checks and still gives no registration.
    const std::string cut = value.substr(0, value.find(';'));
    const std::vector<std::string> pieces = gf_splitComma(cut);
    if (pieces.empty()) {
        gf_logLine(fmt::format("invalid atc_id={} ==> in: {}", cut, title));
        return {};
    }
    for (const auto& piece : pieces) {
        if (piece.empty()) {
            gf_logLine(fmt::format("empty regcode in {} {}", title, cut));
            return {};
        }
        // The size is in bytes, so a character that takes several bytes in UTF-8 uses up the limit
        // faster.
        if (piece.size() > 12) {
            gf_logLine(fmt::format("regcode: {}, has more than 12 chars or contains UTF16 chars in \"{}\"?",
                                   piece, title));
            return {};
        }
        if (piece.find('*') != std::string::npos) {
            gf_logError(fmt::format("{} {} wild cards no longer supported, atc_id skipped ", title, piece));
            return {};
        }
    }
    if (pieces.size() != 1)
        return {};
    // The quoted value may hold blanks around a registration too short to be one.
    if (pieces.front().size() < MIN_REGISTRATION_LENGTH) {
        gf_logLine(fmt::format("regcode: {}, has fewer than {} chars in \"{}\"", pieces.front(), MIN_REGISTRATION_LENGTH, title));
        return {};
    }
    return pieces.front();
}

// Next and Taken both let the section go on. Refused and Unwanted both drop it; Refused has put an
// entry on the problem list, Unwanted is silent.
enum class LineVerdict { Next, Taken, Refused, Unwanted };

// Offers one line to the four key readers in order; the first that takes it
// ends the line's turn. A key seen twice refuses the section.
LineVerdict lf_readSectionLine(SectionState& s, const std::string& line) {
    // Receives values that must not go straight into the state: a repeated title, and an atc_id
    // that still has to be checked.
    std::string scratch;
    if (s.title.empty()) {
        if (lf_readTitle(line, s.title)) {
            // A title that is empty after trimming counts as not seen. The line is taken, a later
            // title line may still fill it, and lf_readSection reports the section if none does.
            s.title = gf_trim(s.title);
            return lf_isUnwantedTitle(s.title) ? LineVerdict::Unwanted : LineVerdict::Taken;
        }
    } else if (lf_readTitle(line, scratch)) {
        lf_addIncompleteSection(s.where() + " has more than one title key");
        return LineVerdict::Refused;
    }
    if (s.airlines.empty()) {
        if (lf_readAirline(line, s.airlines)) {
            gf_normalizeCommaList(s.airlines);
            return LineVerdict::Taken;
        }
    } else if (line.find("icao_airline") != std::string::npos) {
        lf_addIncompleteSection(s.where() + " has more than one icao_airline key");
        return LineVerdict::Refused;
    }
    if (s.parkingTypes.empty()) {
        if (lf_readParkingTypes(line, s.parkingTypes)) {
            gf_normalizeCommaList(s.parkingTypes);
            // lf_makeLiveries searches for "CARGO" and "GATE" in capitals, so the case is settled
            // here.
            s.parkingTypes = gf_upperAscii(s.parkingTypes);
            return LineVerdict::Taken;
        }
    } else if (lf_hasParkingTypesKey(line)) {
        lf_addIncompleteSection(s.where() + " has more than one atc_parking_types key");
        return LineVerdict::Refused;
    }
    if (s.atcId.empty()) {
        if (lf_readAtcId(line, scratch)) {
            // The title serves the log texts only and is still empty when the atc_id line stands
            // before the title line.
            s.atcId = lf_registrationOfAtcId(scratch, s.title);
            return LineVerdict::Taken;
        }
    } else if (lf_hasAtcIdKey(line)) {
        lf_addIncompleteSection(fmt::format("{}, {}, has more than one atc_id key", s.folder, s.header));
        return LineVerdict::Refused;
    }
    return LineVerdict::Next;
}

// One record per airline code of the section.
void lf_makeLiveries(SectionState& s, std::string code) {
    // Runs before the length cut and the validity test, so the replacement "PVT" has to pass
    // gf_isIcaoAirline like any other code.
    if (g_pvtAirlineCodes.count(code) != 0 || g_govAirlineCodes.count(code) != 0) {
        lf_addCodeFix(fmt::format("Fix: {} found in {} changed into {}", code, s.cfgPath, "PVT"));
        code = "PVT";
    }
    // Some packages mark freighter (C) or special (X) liveries with a fourth letter.
    if (code.size() == 4 && (code[3] == 'X' || code[3] == 'C'))
        code.resize(3);
    // "AAAX" arrives here as "AAA", while "AAAB" is tested with all four letters. A refused code
    // costs only its own record; the section's other codes go on.
    if (code.empty() || !gf_isIcaoAirline(code)) {
        lf_addInvalidAirlineCode(code, s.cfgPath, s.header);
        return;
    }
    // "ZZZ" marks a generic livery, which carries no registration. This clears the state shared by
    // the whole section, so the order counts: in the sorted list, codes of three capital letters
    // come before "ZZZ" and their records already hold the registration.
    if (code == "ZZZ")
        s.atcId.clear();
    // "RAMP_CARGO" alone makes a freighter; "GATE_MEDIUM,RAMP_CARGO" does not, nor does a section
    // without parking types.
    const bool cargo =
        s.parkingTypes.find("CARGO") != std::string::npos && s.parkingTypes.find("GATE") == std::string::npos;
    s.result.liveries.emplace_back(s.folderIndex, code, s.type, cargo, s.title, s.atcId, false);
}

SectionLiveries lf_readSection(SectionState& s, std::vector<std::string>& lines) {
    lf_dropTrailingComments(lines);
    // No record is made before the last line is read, because the keys may stand in any order and
    // a repeat at the very end still refuses the section.
    for (const auto& line : lines) {
        const LineVerdict verdict = lf_readSectionLine(s, line);
        if (verdict == LineVerdict::Refused || verdict == LineVerdict::Unwanted)
            return {};
    }
    // Light aircraft, high-performance aircraft and helicopters without an
    // airline are private aircraft; an airliner without one is an error.
    if (s.airlines.empty()) {
        const int category = gf_typeCategory(s.type);
        // The log summary uses 0 for light aircraft, 4 for high performance and 5 for helicopters.
        // The test excludes 1 to 3, so any other category gives "PVT" as well.
        if (category != 1 && category != 2 && category != 3)
            s.airlines = "PVT";
    }
    if (s.title.empty()) {
        lf_addIncompleteSection(s.where() + " misses title");
        return {};
    }
    // Stands before the airline test so that a title excluded here is not also listed for a
    // missing airline.
    if (lf_isDontUseTitle(s.title))
        return {};
    if (s.airlines.empty()) {
        lf_addIncompleteSection(s.where() + " empty icao_airline=");
        return {};
    }
    std::list<std::string> codes = gf_splitCommaList(s.airlines);
    // unique removes only equal neighbours, so the sort must come first: "BBB,AAA,BBB" gives AAA
    // and BBB, one record each.
    codes.sort();
    codes.unique();
    for (auto& code : codes)
        lf_makeLiveries(s, std::move(code));
    // Prepared now because the folder and the header are no longer at hand when lf_takeScanResult
    // finds the title taken.
    s.result.duplicateLine = fmt::format("{} title \"{}\" already exists", s.where(), s.title);
    // The result is a member of the caller's state, not a local, so without std::move the whole
    // list would be copied. The state's result must not be used afterwards.
    return std::move(s.result);
}

} // namespace

std::list<std::string> gf_splitCommaList(const std::string& text) {
    const std::vector<std::string> pieces = gf_splitComma(text);
    return std::list<std::string>(pieces.begin(), pieces.end());
}

void lf_forEachSection(const std::vector<std::string>& lines, bool anyBracketCloses,
                       const std::function<void(std::vector<std::string>&)>& onSection) {
    std::vector<std::string> section;
    section.reserve(64);
    // The same vector serves each section in turn, and onSection may change it. The clear puts it
    // back to empty; a callback that wants to keep lines must copy or move them out.
    auto close = [&] {
        if (!section.empty())
            onSection(section);
        section.clear();
    };
    for (const auto& line : lines) {
        const auto bracket = line.find('[');
        // Headers are tested first because they contain a '[' too and would otherwise only close
        // the section. An unnumbered header also opens one, since lf_fltsimNumber answers "10000"
        // for it.
        if (!lf_fltsimNumber(line).empty()) {
            close();
            section.push_back(line);
        } else if (bracket != std::string::npos && (anyBracketCloses || bracket < 6)) {
            // The closing line is dropped, and so are the lines after it until the next header,
            // because the section is empty again. In the regular reader title="A [B]" stays in its
            // section: its bracket stands at position 9.
            close();
        } else if (!section.empty()) {
            section.push_back(line);
        }
    }
    // The last section has no following line that would close it.
    close();
}

void lf_dropTrailingComments(std::vector<std::string>& lines) {
    // Works from the end and stops at the first other line, so comments between two keys stay.
    // Slashes with a blank before them also stop it.
    while (!lines.empty() && (lines.back().empty() || lines.back().compare(0, 2, "//") == 0))
        lines.pop_back();
}

TaskCountGuard::~TaskCountGuard() {
    gf_taskFinished();
}

std::string lf_folderOfPathText(const std::string& pathText) {
    const auto last = pathText.find_last_of("\\/");
    return last == std::string::npos ? std::string() : pathText.substr(0, last);
}

bool lf_checkFltsimNumbering(const std::vector<std::string>& lines, const std::string& cfgPath) {
    std::vector<std::int32_t> numbers;
    for (const auto& line : lines) {
        const std::string text = lf_fltsimNumber(line);
        if (text.empty())
            continue;
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The text consists of digits only, so the conversion fails when the number does not fit
        // 32 bits, as 2147483648 does.
        if (error != std::errc() || end != text.data() + text.size()) {
            gf_logError(fmt::format("fltsim num {} incorrect", line));
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.empty()) {
        lf_addEmptyCfgFile(cfgPath);
        // True lets the scan go on; without a header lf_forEachSection finds no section and the
        // result is empty.
        return true;
    }
    // Once sorted, the number at position k must be k. For 0, 1, 3 position 2 holds 3, and for 0,
    // 1, 1 it holds 1; each is reported with the number found. A 10000 sorts behind smaller
    // numbers, so an earlier gap is reported first.
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t expected = 0; expected < numbers.size(); ++expected) {
        const std::int32_t number = numbers[expected];
        if (number == static_cast<std::int32_t>(expected))
            continue;
        lf_addInvalidCfgFile(cfgPath + " contains " +
                             (number == 10000
                                  ? std::string("a [fltsim.] section without a number")
                                  : fmt::format("non-consecutive [fltsim.x] numbers at .x={}", number)));
        return false;
    }
    return true;
}

SectionLiveries lf_procesFltSimSection(std::int32_t folderIndex, std::vector<std::string>& lines,
                                       const std::string& type, const std::string& cfgPath,
                                       const std::string& folder) {
    try {
        // A copy, because the state refers to the header while the section's lines are being
        // shortened.
        const std::string header = lines.empty() ? std::string() : lines.front();
        SectionState state{folderIndex, type, cfgPath, folder, header, {}, {}, {}, {}, {}};
        return lf_readSection(state, lines);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("exception in lf_procesFltSimSection: {}, file: {}", e.what(), cfgPath));
        throw;
    }
}

CfgScanResult lf_scanCfgLines(std::int32_t folderIndex, const std::string& cfgPath,
                              const std::vector<std::string>& lines) {
    // One wrong header number costs the whole file, not just its section.
    if (!lf_checkFltsimNumbering(lines, cfgPath))
        return {};
    const std::string type = lf_aircraftTypeOfFile(cfgPath, lines);
    if (type.empty())
        return {};
    const std::string folder = lf_folderOfPathText(cfgPath);
    CfgScanResult result;
    lf_forEachSection(lines, false, [&](std::vector<std::string>& section) {
        SectionLiveries liveries = lf_procesFltSimSection(folderIndex, section, type, cfgPath, folder);
        // Sections that were refused or had no accepted code are left out, so their titles are not
        // claimed later and stay free for other files.
        if (!liveries.liveries.empty())
            result.push_back(std::move(liveries));
    });
    return result;
}

CfgScanResult lf_searchLiveriesinFile(std::int32_t folderIndex, const std::filesystem::path& cfgPath) {
    // Declared first and therefore destroyed last: the task is counted out after its buffers are
    // gone and, on an exception, after the catch block has logged.
    TaskCountGuard countOut;
    // Made outside the try block so that the handler can name the file.
    const std::string pathText = cfgPath.string();
    try {
        const int encoding = gf_detectEncoding(cfgPath);
        if (encoding == kEncodingNoFile)
            return {};
        std::vector<std::string> lines;
        lines.reserve(256);
        if (!gf_readTextFileUtf8(encoding, cfgPath, lines))
            return {};
        return lf_scanCfgLines(folderIndex, pathText, lines);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("exception in lf_searchLiveriesinFile {}: {}", pathText, e.what()));
        // A bare throw passes on the original exception with its type.
        throw;
    }
}

void lf_takeScanResult(CfgScanResult& result, std::list<LiveryData>& store) {
    for (auto& section : result) {
        // Only the first record of a section claims the title; the section's
        // further airline codes share it.
        bool claimed = false;
        while (!section.liveries.empty()) {
            // Once the first record has claimed the title, the claim is not asked for again; a
            // second call would find the section's own title taken and drop its other airlines. If
            // the title is already taken, a section of two records adds its line twice.
            if (!claimed && !lf_claimScannedTitle(section.liveries.front().title)) {
                lf_addIncompleteSection(section.duplicateLine);
                section.liveries.pop_front();
                continue;
            }
            claimed = true;
            // splice moves the list node without copying the record and takes it out of the
            // section, which also brings the loop to its end.
            store.splice(store.end(), section.liveries, section.liveries.begin());
        }
    }
}
