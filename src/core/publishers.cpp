#include "core/publishers.h"

#include "core/data_base.h"
#include "core/log.h"
#include "core/text_utils.h"

#include <fmt/format.h>
#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Parallel to g_publishers: the compiled form of every entry, null for an
// empty entry or one that is not a valid expression. Unit publishers; written
// on the start-up thread with the data base, read by any thread afterwards.
std::vector<std::vector<std::unique_ptr<const RE2>>> g_publisherPatterns;
// The same valid entries in one set, so that a lookup runs a single match
// over the name instead of one per entry: the scan's tasks look up a
// publisher for every airport, and each match of a shared RE2 takes its lock.
// Null when the set could not be built; the entries are then matched one by
// one. g_setPublisher gives the publisher list of each set index.
std::unique_ptr<RE2::Set> g_publisherSet;
std::vector<std::size_t> g_setPublisher;

RE2::Options lf_patternOptions() {
    RE2::Options options;
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    return options;
}

std::unique_ptr<const RE2> lf_compile(std::string_view pattern) {
    if (pattern.empty())
        return nullptr;
    auto compiled =
        std::make_unique<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), lf_patternOptions());
    if (!compiled->ok())
        return nullptr;
    return compiled;
}

bool lf_matches(const RE2* compiled, std::string_view text) {
    return compiled != nullptr && RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *compiled);
}

void lf_compilePublisherSet() {
    g_publisherSet.reset();
    g_setPublisher.clear();
    auto set = std::make_unique<RE2::Set>(lf_patternOptions(), RE2::UNANCHORED);
    for (std::size_t p = 0; p < g_publisherPatterns.size(); ++p)
        for (const auto& compiled : g_publisherPatterns[p]) {
            if (compiled == nullptr)
                continue;
            if (set->Add(compiled->pattern(), nullptr) < 0) {
                g_setPublisher.clear();
                return;
            }
            g_setPublisher.push_back(p);
        }
    if (g_setPublisher.empty() || !set->Compile()) {
        g_setPublisher.clear();
        return;
    }
    g_publisherSet = std::move(set);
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
    lf_compilePublisherSet();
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

// The first list with an entry that occurs in the name, byte-wise. An empty
// entry (two commas in a row in the data set) occurs in every name.
std::size_t lf_firstSubstringList(std::string_view name) {
    for (std::size_t p = 0; p < g_publishers.size(); ++p)
        for (const std::string& entry : g_publishers[p])
            if (entry.size() <= name.size() && name.find(entry) != std::string_view::npos)
                return p;
    return g_publishers.size();
}

// The first list with an entry that matches the name as a pattern, below
// limit; limit when none does.
std::size_t lf_firstPatternList(std::string_view name, std::size_t limit) {
    const re2::StringPiece text(name.data(), name.size());
    std::vector<int> hits;
    RE2::Set::ErrorInfo error{};
    if (g_publisherSet != nullptr && g_publisherSet->Match(text, &hits, &error)) {
        for (const int hit : hits)
            limit = std::min(limit, g_setPublisher[static_cast<std::size_t>(hit)]);
        return limit;
    }
    if (g_publisherSet != nullptr && error.kind == RE2::Set::kNoError)
        return limit; // no entry matches
    // No set, or it ran out of memory: each entry on its own.
    for (std::size_t p = 0; p < limit; ++p)
        for (std::size_t e = 0; e < g_publishers[p].size(); ++e)
            if (lf_matches(lf_compiledPattern(p, e), name))
                return p;
    return limit;
}

} // namespace

std::string gf_publisherOf(std::string_view name) {
    const std::size_t first = lf_firstPatternList(name, lf_firstSubstringList(name));
    return first < g_publishers.size() && !g_publishers[first].empty() ? g_publishers[first].front()
                                                                       : "unknown";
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
    // The entry names this airport even when its number cannot be read: the
    // airport is linked all the same, its number stays as it was.
    std::int32_t value = 0;
    if (const char* failure = gf_leadingInt(rest, value)) {
        gf_logError(fmt::format("{} {} {} {}", publisher, icao, entry, failure));
        return true;
    }
    number = value;
    return true;
}
