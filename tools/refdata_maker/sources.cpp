// Readers of the data/ sources: small line formats with "#" comments, checked
// line by line so that a typing error names its file and line.
#include "reference_data.h"

#include "core/scrambling.h"
#include "core/text_utils.h"

#include <fmt/format.h>

#include <fstream>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace refdata {
namespace {

// One data line with its place, for error texts.
struct SourceLine {
    std::string file;
    int number = 0;
    std::string text;

    // Produces texts like: airlines.csv:4: flag must be y or n: "ABC,x,Name". It never returns, so
    // callers need no else branch after a failed check.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(fmt::format("{}:{}: {}: \"{}\"", file, number, what, text));
    }
};

// Returns the lines that carry data, in file order. A file without any gives an empty list, while
// one that cannot be opened throws.
std::vector<SourceLine> lf_dataLines(const fs::path& path) {
    // Binary mode leaves line ends alone on every platform; the '\r' of a Windows line end is
    // removed by hand below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(fmt::format("{}: cannot be opened", path.string()));
    std::vector<SourceLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before anything is skipped, so the number matches the line an editor shows.
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // '#' starts a comment only in the first column; after a blank it is data. The trim test
        // comes first and keeps front() from being called on an empty text.
        if (gf_trim(text).empty() || text.front() == '#')
            continue;
        lines.push_back(SourceLine{path.string(), number, text});
    }
    return lines;
}

// Returns the trimmed pieces, one more than there are separators: "A,,B" gives "A", "" and "B",
// and an empty text gives one empty piece.
std::vector<std::string> lf_split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto pos = text.find(separator, start);
        // For the last piece pos is npos, so the length is far too large, and substr cuts it at
        // the end of the text.
        pieces.push_back(gf_trim(std::string_view(text).substr(start, pos - start)));
        if (pos == std::string::npos)
            return pieces;
        start = pos + 1;
    }
}

// The count must match exactly. There is no quoting, so a name that contains the separator gives
// one field too many and is refused.
std::vector<std::string> lf_fields(const SourceLine& line, char separator, std::size_t count) {
    auto fields = lf_split(line.text, separator);
    if (fields.size() != count)
        line.fail(fmt::format("{} fields expected", count));
    return fields;
}

bool lf_flag(const SourceLine& line, const std::string& text) {
    if (text == "y")
        return true;
    if (text != "n")
        line.fail("flag must be y or n");
    return false;
}

// Compares with fixed ranges, so the result does not depend on the locale, and lower-case letters
// are refused.
bool lf_isCode(const std::string& text, std::size_t minLength, std::size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The fields are designator, category, wingspan, cargo flag and name. An empty wingspan is allowed
// and becomes 0.0.
void lf_readTypes(const fs::path& folder, ReferenceData& data) {
    for (const SourceLine& line : lf_dataLines(folder / "aircraft_types.csv")) {
        const auto f = lf_fields(line, ',', 5);
        TypeFact type{f[0], 0, 0.0, lf_flag(line, f[3]), f[4]};
        if (!lf_isCode(type.designator, 2, 4))
            line.fail("type designator of 2 to 4 letters and digits expected");
        // std::stoi and std::stod throw on a text that is no number or is out of range. Catching
        // that here turns it into an error that names the file and line.
        try {
            type.category = std::stoi(f[1]);
            type.wingspanMetres = f[2].empty() ? 0.0 : std::stod(f[2]);
        } catch (const std::exception&) {
            line.fail("category or wingspan is not a number");
        }
        if (type.category < 0 || type.category > 5)
            line.fail("category 0..5 expected");
        data.types.push_back(std::move(type));
    }
}

void lf_readAirlines(const fs::path& folder, ReferenceData& data) {
    for (const SourceLine& line : lf_dataLines(folder / "airlines.csv")) {
        const auto f = lf_fields(line, ',', 3);
        if (!lf_isCode(f[0], 3, 3))
            line.fail("3-character airline code expected");
        data.airlines.push_back(AirlineFact{f[0], lf_flag(line, f[1]), f[2]});
    }
}

void lf_readLists(const fs::path& folder, ReferenceData& data) {
    for (const SourceLine& line : lf_dataLines(folder / "similar_types.txt"))
        data.similarGroups.push_back(lf_split(line.text, ','));
    // A publisher line is kept whole with its commas, while a line of similar types is split into
    // a group.
    for (const SourceLine& line : lf_dataLines(folder / "publishers.txt"))
        data.publishers.push_back(gf_trim(line.text));
    for (const SourceLine& line : lf_dataLines(folder / "simaddon_airports.txt"))
        data.simaddonAirports.push_back(gf_trim(line.text));
    for (const SourceLine& line : lf_dataLines(folder / "thirdparty_airports.txt")) {
        const auto f = lf_fields(line, ';', 3);
        if (f[0] != "2020" && f[0] != "2024")
            line.fail("simulator 2020 or 2024 expected");
        // std::stoi cannot fail here, as the field has just been checked to be 2020 or 2024.
        data.thirdparties.push_back(ThirdpartyFact{std::stoi(f[0]), f[1], lf_split(f[2], ',')});
    }
}

// Checks only the field count and the flag. Codes and duplicates are left to lf_check, which runs
// when all types and airlines are known.
void lf_readRegistrations(const fs::path& folder, ReferenceData& data) {
    for (const SourceLine& line : lf_dataLines(folder / "registrations.csv")) {
        const auto f = lf_fields(line, ',', 5);
        data.registrations.push_back(RegistrationFact{f[0], f[1], f[2], f[3], lf_flag(line, f[4])});
    }
}

void lf_readFixes(const fs::path& folder, ReferenceData& data) {
    for (const SourceLine& line : lf_dataLines(folder / "fixes.csv")) {
        auto f = lf_split(line.text, ',');
        // The correct type may be left out: "PVT,ABC" has two pieces and gets an empty third one,
        // so it passes the check below.
        if (f.size() == 2)
            f.emplace_back();
        if (f.size() != 3 || (f[0] != "type" && f[0] != "PVT" && f[0] != "GOV"))
            line.fail("kind (type, PVT or GOV), wrong code and correct type expected");
        data.fixes.push_back(FixFact{f[0], f[1], f[2]});
    }
}

void lf_readLiveryCodes(const fs::path& folder, ReferenceData& data) {
    for (const SourceLine& line : lf_dataLines(folder / "aig_regcodes.csv")) {
        const auto f = lf_fields(line, ';', 3);
        LiveryCodesFact livery{f[0], {}, lf_flag(line, f[2])};
        // Splitting an empty field would give one empty registration. The list must stay empty
        // instead, because that marks a title not to be used.
        if (!f[1].empty())
            livery.registrations = lf_split(f[1], ',');
        data.liveryCodes.push_back(std::move(livery));
    }
}

// Coordinates and elevation stay texts and are not checked as numbers; only the six tab-separated
// fields are required.
void lf_readAirports(const fs::path& folder, ReferenceData& data) {
    for (const SourceLine& line : lf_dataLines(folder / "airports.tsv")) {
        const auto f = lf_fields(line, '\t', 6);
        data.airports.push_back(AirportFact{f[0], f[1], f[2], f[3], f[4], f[5]});
    }
}

// The cross-checks that keep the written data base readable: every code in
// the coded range, every type and airline of a registration known.
void lf_check(const ReferenceData& data) {
    // The sets serve both to find duplicates, as insert() reports false in second for a known key,
    // and to look up references. The data holds no line numbers, so these errors name the code
    // instead.
    std::set<std::string> types, airlines, registrations;
    for (const auto& type : data.types) {
        if (!types.insert(type.designator).second)
            throw std::runtime_error("type " + type.designator + " listed twice");
    }
    for (const auto& airline : data.airlines) {
        if (!airlines.insert(airline.code).second)
            throw std::runtime_error("airline " + airline.code + " listed twice");
    }
    for (const auto& group : data.similarGroups) {
        for (const auto& type : group) {
            // An empty piece is no listed type either, so a trailing comma in a group is refused
            // here.
            if (!types.contains(type))
                throw std::runtime_error("similar type " + type + " is not a listed type");
        }
    }
    for (const auto& r : data.registrations) {
        // A registration has 1 to 24 characters, all within the range that the coding can
        // represent.
        if (r.registration.empty() || r.registration.size() > 24 || !gf_inCodedRange(r.registration))
            throw std::runtime_error("registration \"" + r.registration + "\" cannot be coded");
        if (!registrations.insert(r.registration).second)
            throw std::runtime_error("registration " + r.registration + " listed twice");
        if (!r.type.empty() && !types.contains(r.type))
            throw std::runtime_error("registration " + r.registration + ": unknown type " + r.type);
        // Airline and operator may each be empty, but a code that is given must be a listed
        // airline.
        for (const auto* code : {&r.airline, &r.operatorCode}) {
            if (!code->empty() && !airlines.contains(*code))
                throw std::runtime_error("registration " + r.registration + ": unknown airline " + *code);
        }
    }
    for (const auto& livery : data.liveryCodes) {
        for (const auto& registration : livery.registrations) {
            // The limit is tighter than for registrations in the data base: 12 characters instead
            // of 24.
            if (registration.size() > 12 || !gf_inCodedRange(registration))
                throw std::runtime_error("livery code \"" + registration + "\" cannot be coded");
        }
    }
}

} // namespace

ReferenceData readSources(const fs::path& dataFolder) {
    ReferenceData data;
    lf_readTypes(dataFolder, data);
    lf_readAirlines(dataFolder, data);
    lf_readLists(dataFolder, data);
    lf_readRegistrations(dataFolder, data);
    lf_readFixes(dataFolder, data);
    lf_readLiveryCodes(dataFolder, data);
    lf_readAirports(dataFolder, data);
    // Comes last because it compares the lists with each other. The readers do not depend on one
    // another, and an exception from any step means that the caller gets no partial data.
    lf_check(data);
    return data;
}

} // namespace refdata
