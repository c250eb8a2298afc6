#include "core/publishers.h"

#include "core/data_base.h"
#include "core/log.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <charconv>
#include <memory>
#include <vector>

namespace {

// Parallel to g_publishers: the compiled form of every entry, null for an
// empty entry or one that is not a valid expression. Unit publishers; written
// on the start-up thread with the data base, read by any thread afterwards.
std::vector<std::vector<std::unique_ptr<const RE2>>> g_publisherPatterns;

std::unique_ptr<const RE2> lf_compile(std::string_view pattern) {
    if (pattern.empty())
        return nullptr;
    RE2::Options options;
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    auto compiled = std::make_unique<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!compiled->ok())
        return nullptr;
    return compiled;
}

bool lf_matches(const RE2* compiled, std::string_view text) {
    return compiled != nullptr && RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *compiled);
}

} // namespace

void gf_compilePublisherPatterns() {
    g_publisherPatterns.clear();
    g_publisherPatterns.reserve(g_publishers.size());
    for (const auto& list : g_publishers) {
        auto& compiled = g_publisherPatterns.emplace_back();
        compiled.reserve(list.size());
        for (const std::string& entry : list)
            compiled.push_back(lf_compile(entry));
    }
}

bool gf_containsPattern(std::string_view text, std::string_view pattern) {
    try {
        const auto compiled = lf_compile(pattern);
        return lf_matches(compiled.get(), text);
    } catch (...) {
        return false;
    }
}

namespace {

// The compiled form of entry e of list p; null when the lists changed since
// they were compiled.
const RE2* lf_compiledPattern(std::size_t p, std::size_t e) {
    if (p >= g_publisherPatterns.size() || e >= g_publisherPatterns[p].size())
        return nullptr;
    return g_publisherPatterns[p][e].get();
}

} // namespace

std::string gf_publisherOf(std::string_view name) {
    for (std::size_t p = 0; p < g_publishers.size(); ++p) {
        const auto& list = g_publishers[p];
        for (std::size_t e = 0; e < list.size(); ++e) {
            const std::string& entry = list[e];
            if (entry.empty())
                continue;
            if ((entry.size() <= name.size() && name.find(entry) != std::string_view::npos) ||
                lf_matches(lf_compiledPattern(p, e), name))
                return list.front();
        }
    }
    return "unknown";
}

bool gf_thirdpartyEntryMatches(std::string_view publisher, std::string_view icao, std::int32_t& number,
                               std::string_view entry) {
    if (icao.empty() || !entry.starts_with(icao))
        return false;
    const std::string_view rest = entry.substr(icao.size());
    // A longer code that begins with this one ("EDDF7" for "EDD") is another
    // airport's entry.
    if (!rest.empty() && rest.front() >= 'A' && rest.front() <= 'Z')
        return false;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) {
        const char* reason = rest.empty()                              ? "no number"
                             : error == std::errc::result_out_of_range ? "number out of range"
                                                                       : "invalid number";
        gf_logError(fmt::format("{} {} {} {}", publisher, icao, entry, reason));
        return false;
    }
    number = value;
    return true;
}
