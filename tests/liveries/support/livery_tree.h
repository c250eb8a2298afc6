// A generator of livery trees for the livery-scan tests and benchmark: N
// aircraft.cfg files with M [fltsim.N] sections each, written the ways real
// packages write them (quoted and unquoted values, trailing comments, mixed
// key case, blanks around "=", CR LF and LF lines, UTF-16 files with a
// byte-order mark, AI package folder names), plus the data-base facts that
// make the generated codes valid. Header-only: the benchmark programs build
// from single sources.
#pragma once

#include "core/data_base.h"
#include "core/scrambling.h"
#include "liveries/livery_data.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace test {

struct LiveryTreeOptions {
    int files = 10;
    int sectionsPerFile = 10;
    // The package folder below the root; AI package names make automatic
    // mode find it.
    std::string package = "aig-aitraffic-oci-beta";
    // Every n-th file is written as UTF-16 LE with a byte-order mark (0: none).
    int utf16Every = 7;
    // Every n-th section carries a registration in atc_id (0: none).
    int atcIdEvery = 3;
};

// The types and airlines the generator uses; a category per type.
struct GeneratedType {
    const char* code;
    int category;
};
inline const std::vector<GeneratedType>& gf_generatedTypes() {
    static const std::vector<GeneratedType> types = {{"A320", 2}, {"A20N", 2}, {"A321", 2}, {"B738", 2},
                                                     {"B38M", 2}, {"E190", 2}, {"CRJ9", 2}, {"DH8D", 2},
                                                     {"A333", 3}, {"B77W", 3}, {"B744", 3}, {"B789", 3},
                                                     {"C172", 0}, {"C25C", 1}, {"BE20", 0}, {"EC35", 5}};
    return types;
}
inline const std::vector<std::string>& gf_generatedAirlines() {
    static const std::vector<std::string> airlines = {"DLH", "BAW", "AFR", "KLM", "UAL", "DAL", "AAL", "EZY",
                                                      "RYR", "SWR", "AUA", "IBE", "QTR", "UAE", "SIA", "THY",
                                                      "FDX", "UPS", "GEC", "CLX", "ZZZ", "PVT"};
    return airlines;
}

// Adds the generator's types (with their categories) and airlines to the
// data base, so that the generated liveries pass the scan's checks.
inline void gf_addGeneratedCodesToDataBase() {
    for (const auto& type : gf_generatedTypes()) {
        g_aircraftTypes.insert(type.code);
        switch (type.category) {
        case 1:
            g_buzjetTypes.insert(type.code);
            break;
        case 2:
            g_largeTypes.insert(type.code);
            break;
        case 3:
            g_heavyTypes.insert(type.code);
            break;
        case 4:
            g_highPerfTypes.insert(type.code);
            break;
        case 5:
            g_rotorcraftTypes.insert(type.code);
            break;
        default:
            break;
        }
    }
    for (const auto& airline : gf_generatedAirlines())
        g_icaoAirlines.insert(airline);
}

// A fresh data base with the generator's codes and a few similar-type
// groups of them.
inline void gf_useGeneratedDataBase() {
    gf_clearDataBase();
    gf_addGeneratedCodesToDataBase();
    g_similarTypeGroups = {{"A320", "A20N", "A321"}, {"B738", "B38M"}, {"A333", "B77W", "B789", "B744"}};
}

// A registration unique per file and section: "D-" and four letters.
inline std::string gf_generatedRegistration(int file, int section) {
    const int n = file * 1000 + section;
    std::string reg = "D-";
    int rest = n;
    for (int k = 0; k < 4; ++k) {
        reg += static_cast<char>('A' + rest % 26);
        rest /= 26;
    }
    return reg;
}

inline std::string gf_generatedTitle(const LiveryTreeOptions& options, int file, int section) {
    const auto& types = gf_generatedTypes();
    const auto& airlines = gf_generatedAirlines();
    return fmt::format("{} {} {} {:05}-{:02}", options.package, types[file % types.size()].code,
                       airlines[(file + section) % airlines.size()], file, section);
}

// The text of one aircraft.cfg (UTF-8, lines ended by lineEnd).
inline std::string gf_generatedCfgText(const LiveryTreeOptions& options, int file, const char* lineEnd) {
    const auto& types = gf_generatedTypes();
    const auto& airlines = gf_generatedAirlines();
    const char* type = types[file % types.size()].code;
    std::string text;
    auto line = [&](const std::string& content) {
        text += content;
        text += lineEnd;
    };
    line("[VERSION]");
    line("major = 1");
    line("minor = 0");
    line("");
    line("[GENERAL]");
    line("atc_type = \"TT:ATCCOM.ATC_NAME GENERIC.0.text\"");
    line(file % 2 == 0 ? fmt::format("icao_type_designator = \"{}\"", type)
                       : fmt::format("icao_type_designator={} ; from the model", type));
    line("icao_manufacturer = \"GENERIC\"");
    line("");
    for (int s = 0; s < options.sectionsPerFile; ++s) {
        const std::string title = gf_generatedTitle(options, file, s);
        const std::string& airline = airlines[(file + s) % airlines.size()];
        line(s % 4 == 3 ? fmt::format("[FLTSIM.{}]", s) : fmt::format("[fltsim.{}]", s));
        switch (s % 3) {
        case 0:
            line(fmt::format("title = \"{}\" ; Variation name", title));
            break;
        case 1:
            line(fmt::format("Title={}", title));
            break;
        default:
            line(fmt::format("   TITLE   =   \"{}\"   ", title));
            break;
        }
        line("model = \"\"");
        line(fmt::format("texture = \"{}\"", airline));
        line(s % 2 == 0 ? fmt::format("icao_airline = \"{}\"", airline)
                        : fmt::format("icao_airline={}", airline));
        line(s % 5 == 4 ? "atc_parking_types = \"CARGO\"" : "atc_parking_types=GATE,RAMP");
        if (options.atcIdEvery > 0 && s % options.atcIdEvery == 0)
            line(fmt::format("atc_id = \"{}\" ; registration", gf_generatedRegistration(file, s)));
        line("atc_airline = \"\"");
        line("ui_variation = \"Generated\"");
        line("// end of livery");
        line("");
    }
    line("[SERVICES]");
    line("FUELTRUCK = 1");
    return text;
}

inline std::string gf_toUtf16LeWithBom(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + ascii.size() * 2);
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

inline std::filesystem::path gf_generatedCfgPath(const std::filesystem::path& root,
                                                 const LiveryTreeOptions& options, int file) {
    return root / options.package / "SimObjects" / "Airplanes" / fmt::format("Model_{:05}", file) /
           "aircraft.cfg";
}

// The liveries of the tree as the scan makes them (before the data-base
// corrections), in tree order: for the index and matcher benchmarks, which
// start from a filled store.
inline std::list<LiveryData> gf_generatedLiveries(const LiveryTreeOptions& options) {
    const auto& types = gf_generatedTypes();
    const auto& airlines = gf_generatedAirlines();
    std::list<LiveryData> liveries;
    for (int file = 0; file < options.files; ++file) {
        for (int s = 0; s < options.sectionsPerFile; ++s) {
            const std::string& airline = airlines[(file + s) % airlines.size()];
            const bool withId = options.atcIdEvery > 0 && s % options.atcIdEvery == 0 && airline != "ZZZ";
            liveries.emplace_back(1, airline, types[file % types.size()].code, s % 5 == 4,
                                  gf_generatedTitle(options, file, s),
                                  withId ? gf_generatedRegistration(file, s) : std::string(), false);
        }
    }
    return liveries;
}

// An AIG registration-code file for the tree: one livery element per
// section with one registration of its own ("A-" and five letters, stored
// in the data base's coded form), the first of every hundred marked
// special; and `dontUse` elements without codes for titles that are not
// installed.
inline std::string gf_generatedAigRegcodesXml(const LiveryTreeOptions& options, int dontUse) {
    std::string xml = "<?xml version=\"1.0\"?>\n<AIG-regcodes>\n";
    int n = 0;
    for (int file = 0; file < options.files; ++file) {
        for (int s = 0; s < options.sectionsPerFile; ++s, ++n) {
            std::string reg = "A-";
            for (int k = 0, rest = n; k < 5; ++k, rest /= 26)
                reg += static_cast<char>('A' + rest % 26);
            xml += fmt::format("<livery title=\"{}\" reg=\"{}\"{}/>\n", gf_generatedTitle(options, file, s),
                               lf_scrambleRegcode(reg), n % 100 == 0 ? " special=\"true\"" : "");
        }
    }
    for (int i = 0; i < dontUse; ++i)
        xml += fmt::format("<livery title=\"Unwanted livery {:05}\"/>\n", i);
    return xml + "</AIG-regcodes>\n";
}

// Writes the tree below root and answers the number of liveries it holds.
inline std::size_t gf_writeLiveryTree(const std::filesystem::path& root, const LiveryTreeOptions& options) {
    for (int file = 0; file < options.files; ++file) {
        const std::filesystem::path path = gf_generatedCfgPath(root, options, file);
        std::filesystem::create_directories(path.parent_path());
        const bool utf16 = options.utf16Every > 0 && file % options.utf16Every == options.utf16Every - 1;
        const std::string text = gf_generatedCfgText(options, file, file % 3 == 0 ? "\n" : "\r\n");
        const std::string bytes = utf16 ? gf_toUtf16LeWithBom(text) : text;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return static_cast<std::size_t>(options.files) * static_cast<std::size_t>(options.sectionsPerFile);
}

} // namespace test
