/*
 * Turns one aircraft.cfg of an IVAO model folder into livery records. The model type comes from
 * the folder's name in the path, so it is settled before the file is read, and a path without a
 * usable type ends the scan. The lines then pass the numbering check and are cut into sections,
 * each giving one record or none; the airline is taken from the title, right behind the model
 * type. Records are returned to the caller, and nothing here adds them to the livery store.
 */
#include "liveries/ivao_scan.h"

#include "core/data_base.h"
#include "core/encoding.h"
#include "core/log.h"
#include "core/tasks.h"
#include "core/text_utils.h"
#include "liveries/cfg_keys.h"
#include "liveries/code_fixes.h"
#include "liveries/regcode_sources.h"
#include "liveries/scan_lists.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>

#include <array>

namespace fs = std::filesystem;

namespace {

// Changes only A to Z, so the result does not depend on the locale and the bytes of other UTF-8
// characters stay as they are.
char lf_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool lf_equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lf_lower(a[i]) != lf_lower(b[i]))
            return false;
    return true;
}

bool lf_isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The path's components with their start offsets, split at either separator.
struct Component {
    // Offset in the whole path; lf_modelFolderName needs it to see whether anything stands before
    // the set folder.
    std::size_t start;
    // A view into the path that was split, valid only while that text lives.
    std::string_view text;
};

std::vector<Component> lf_components(std::string_view path) {
    std::vector<Component> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last component is closed too. A leading separator
    // gives an empty first component: "/a/b" becomes "", "a" and "b".
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            parts.push_back({start, path.substr(start, i - start)});
            start = i + 1;
        }
    }
    return parts;
}

// The model folder's name after "IVAO_" when the path ends in
// <set>/SimObjects/Airplanes/IVAO_<name>/aircraft.cfg with something before
// the set folder; "" otherwise.
std::string lf_modelFolderName(std::string_view path, std::string_view setFolder) {
    const std::vector<Component> parts = lf_components(path);
    // Five named components plus at least one before them. They are counted from the end, so the
    // depth of the set folder does not matter:
    // C:/x/IVAO_MTL/SimObjects/Airplanes/IVAO_B738/aircraft.cfg has 7 parts, and the set folder is
    // part 7 - 5 = 2, counted from 0.
    if (parts.size() < 6)
        return {};
    const std::size_t n = parts.size();
    const Component& set = parts[n - 5];
    const std::string_view model = parts[n - 2].text;
    if (!lf_equalsNoCase(set.text, setFolder) || !lf_equalsNoCase(parts[n - 4].text, "SimObjects") ||
        !lf_equalsNoCase(parts[n - 3].text, "Airplanes") ||
        !lf_equalsNoCase(parts[n - 1].text, "aircraft.cfg"))
        return {};
    // A path that begins "/IVAO_MTL/" passes the count of six through its empty first component,
    // but its set folder starts at offset 1 and is refused here.
    if (set.start < 2) // nothing before the separator ahead of the set folder
        return {};
    if (model.size() < 6 || !lf_equalsNoCase(model.substr(0, 5), "IVAO_"))
        return {};
    const std::string_view name = model.substr(5);
    for (char c : name)
        if (!lf_isWordChar(c))
            return {};
    return std::string(name);
}

// The answer only decides whether the title must carry a W behind the model type. Names are
// searched for anywhere in the folder path, with letter case respected.
bool lf_hasWinglets(const std::string& folder) {
    static const std::array<const char*, 5> names = {"IVAO_B738WLfa", "IVAO_B739WLfa", "IVAO_A320wCFM",
                                                     "IVAO_A320wIAE", "IVAO_A319fIAEw"};
    for (const char* name : names)
        if (folder.find(name) != std::string::npos)
            return true;
    return false;
}

// What one IVAO section reads: the first of each key.
struct IvaoSection {
    std::string title;
    std::string parkingTypes;
    std::string atcId;
    std::string texture;
};

// An atc_id value: its comma pieces must all be good, and only a single one
// becomes the atc id. The first bad piece leaves none.
std::string lf_ivaoRegistration(const std::string& value, const std::string& title) {
    const std::vector<std::string> pieces = gf_splitComma(value);
    for (const auto& piece : pieces) {
        if (piece.empty()) {
            gf_logLine(fmt::format(" empty regcode in: {}", value));
            return {};
        }
        if (piece.size() > 12) {
            gf_logLine(fmt::format("regcode: {}, has more than 12 chars in title: {}", piece, title));
            return {};
        }
        if (piece.find('*') != std::string::npos) {
            gf_logError(fmt::format("{} {} wild cards no longer supported, atc_id skipped ", title, piece));
            return {};
        }
        if (piece == "G-BAFM")
            return {};
    }
    // Several good pieces give no atc id and no message: "D-ABCD,D-ABCE" ends here. An empty list
    // ends here too, so front() below has an element.
    if (pieces.size() != 1)
        return {};
    // The quoted value may hold blanks around a registration too short to be one.
    if (pieces.front().size() < MIN_REGISTRATION_LENGTH) {
        gf_logLine(fmt::format("regcode: {}, has fewer than {} chars in title: {}", pieces.front(),
                               MIN_REGISTRATION_LENGTH, title));
        return {};
    }
    return pieces.front();
}

// Reads the keys of the section's lines; false (and the section listed) when
// a key comes twice.
bool lf_readIvaoKeys(IvaoSection& s, const std::vector<std::string>& lines, const std::string& where,
                     const std::string& folder, const std::string& header) {
    for (const auto& line : lines) {
        // Fresh for every line: a key reader leaves it as it was for a key
        // with an empty value, which must not inherit another key's value.
        std::string value;
        // Title, parking types and atc id work alike: while the field is empty a line may fill it,
        // and once it is filled the same key again refuses the section. A key with an empty value
        // leaves the field empty, so a later one still counts as the first.
        if (s.title.empty()) {
            if (lf_readTitle(line, value)) {
                s.title = gf_trim(value);
                if (s.title.size() != value.size())
                    gf_logLine(fmt::format("removed spaces around title \"{}\" --> \"{}\"", value, s.title));
                continue;
            }
        } else if (lf_readTitle(line, value)) {
            lf_addIncompleteSection(where + " has more than one title key");
            return false;
        }
        if (s.parkingTypes.empty()) {
            if (lf_readParkingTypes(line, s.parkingTypes))
                continue;
        } else if (lf_hasParkingTypesKey(line)) {
            lf_addIncompleteSection(where + " has more than one atc_parking_types key");
            return false;
        }
        if (s.atcId.empty()) {
            if (lf_readAtcId(line, value)) {
                // A refused value leaves the field empty, so a later atc_id line is read instead
                // of being reported as a second key. The title may still be empty if its line
                // comes later; it serves only the messages.
                s.atcId = lf_ivaoRegistration(value, s.title);
                continue;
            }
        } else if (lf_hasAtcIdKey(line)) {
            lf_addIncompleteSection(fmt::format("{}, {}, has more than one atc_id key", folder, header));
            return false;
        }
        // A further texture line is ignored and does not refuse the section, unlike the keys
        // above.
        if (s.texture.empty() && lf_readTexture(line, s.texture))
            continue;
    }
    return true;
}

// One section: a record, not yet claimed, or nothing when refused.
SectionLiveries lf_makeIvaoLivery(std::int32_t folderIndex, std::vector<std::string>& lines,
                                  const std::string& model, const std::string& cfgPath,
                                  const std::string& folder) {
    // Copied before the trailing comments are dropped, so messages quote the line unchanged. The
    // section must hold at least one line.
    const std::string header = lines.front();
    const std::string where = folder + " " + header;
    const bool winglets = lf_hasWinglets(folder);
    lf_dropTrailingComments(lines);
    IvaoSection s;
    if (!lf_readIvaoKeys(s, lines, where, folder, header))
        return {};
    const fs::path textureFolder = win32::pathFromText(folder) / win32::pathFromText("texture." + s.texture);
    std::error_code ec;
    // With the error code, a folder that cannot be queried counts as missing and does not throw.
    // Without a texture value the name tested is "texture.". This check precedes the title check,
    // so a section that lacks both is listed for its folder.
    if (!fs::is_directory(textureFolder, ec)) {
        lf_addIncompleteSection(textureFolder.string() + " " + header + " does not exist");
        return {};
    }
    if (s.title.empty()) {
        lf_addIncompleteSection(where + " misses title");
        return {};
    }
    if (lf_isDontUseTitle(s.title))
        return {};
    const std::string airline = lf_ivaoTitleAirline(s.title, model, winglets);
    if (airline.empty()) {
        lf_addIncompleteSection(where + " misses airlinecode in title");
        return {};
    }
    if (!gf_isIcaoAirline(airline)) {
        lf_addInvalidAirlineCode(airline, cfgPath, header);
        return {};
    }
    // The livery is kept, but without an atc id lf_collectInlineRegcodes passes over it, so it
    // claims no registration.
    if (airline == "ZZZ")
        s.atcId.clear();
    SectionLiveries section;
    section.liveries.emplace_back(folderIndex, airline, model, false, s.title, s.atcId, false);
    // Whether the title is already taken is not checked here; the message for that case travels
    // with the record, because folder and header are at hand here.
    section.duplicateLine = where + " title already exists: " + s.title;
    return section;
}

} // namespace

std::string lf_ivaoModelCode(const std::string& cfgPath) {
    std::string name = lf_modelFolderName(cfgPath, "IVAO_MTL");
    if (name.empty())
        name = lf_modelFolderName(cfgPath, "ivao_x-csl");
    if (name.empty()) {
        // There is no code to show, so blanks stand in its place in the list.
        lf_addInvalidModelCode("  ", cfgPath);
        return {};
    }
    // Only the first four characters name the type: "B738WLfa" gives "B738". A correction may
    // replace it, and titles are then matched against the corrected type.
    return lf_resolveModelCode(name.substr(0, 4), cfgPath);
}

// For model B738 with winglets, "B738W ABC Blue" matches the prefix "B738W", skips the blank and
// gives "ABC". Without winglets the prefix is "B738", the next three characters are "W D"-like
// text with a blank in it, and the answer is "".
std::string lf_ivaoTitleAirline(const std::string& title, const std::string& modelCode, bool winglets) {
    const std::string prefix = winglets ? modelCode + "W" : modelCode;
    if (title.size() < prefix.size() ||
        !lf_equalsNoCase(std::string_view(title).substr(0, prefix.size()), prefix))
        return {};
    std::size_t i = prefix.size();
    while (i < title.size() && lf_isPatternSpace(title[i]))
        ++i;
    // i is at most the title's size, so the subtraction cannot wrap, and the length test guards
    // the three index accesses. Digits, underscores and small letters pass here; lf_makeIvaoLivery
    // checks for a real airline code afterwards.
    if (title.size() - i < 3 || !lf_isWordChar(title[i]) || !lf_isWordChar(title[i + 1]) ||
        !lf_isWordChar(title[i + 2]))
        return {};
    // ".*$" after the code: no line terminator may follow.
    if (title.find_first_of("\r\n", i + 3) != std::string::npos)
        return {};
    return title.substr(i, 3);
}

namespace {

CfgScanResult lf_ivaoLiveriesOfLines(std::int32_t folderIndex, const std::string& cfgPath,
                                     const std::string& model, const std::vector<std::string>& lines) {
    // A failed numbering check discards the whole file, not just the section at fault.
    if (!lf_checkFltsimNumbering(lines, cfgPath))
        return {};
    const std::string folder = lf_folderOfPathText(cfgPath);
    CfgScanResult result;
    lf_forEachSection(lines, true, [&](std::vector<std::string>& section) {
        SectionLiveries livery = lf_makeIvaoLivery(folderIndex, section, model, cfgPath, folder);
        if (!livery.liveries.empty())
            result.push_back(std::move(livery));
    });
    return result;
}

} // namespace

// Same steps for lines already in memory; it does not touch the task count, so the caller need not
// have counted a task in.
CfgScanResult lf_scanIvaoLines(std::int32_t folderIndex, const std::string& cfgPath,
                               const std::vector<std::string>& lines) {
    const std::string model = lf_ivaoModelCode(cfgPath);
    return model.empty() ? CfgScanResult() : lf_ivaoLiveriesOfLines(folderIndex, cfgPath, model, lines);
}

CfgScanResult lf_searchIvaoLiveriesInFile(std::int32_t folderIndex, const fs::path& cfgPath) {
    // Declared first so that every way out, an exception included, counts the task out. The caller
    // must have counted it in, as lf_queueScanTask does.
    TaskCountGuard countOut;
    const std::string pathText = cfgPath.string();
    // The path alone decides this, so a file without a usable type is not opened.
    const std::string model = lf_ivaoModelCode(pathText);
    if (model.empty())
        return {};
    const int encoding = gf_detectEncoding(cfgPath);
    if (encoding == kEncodingNoFile) {
        gf_logError(fmt::format("no character set found for {}", pathText));
        return {};
    }
    std::vector<std::string> lines;
    lines.reserve(1024);
    if (!gf_readTextFileUtf8(encoding, cfgPath, lines))
        return {};
    return lf_ivaoLiveriesOfLines(folderIndex, pathText, model, lines);
}
