// Matching add-on scenery to its publisher, and a publisher's add-on airport
// entries to an airport. The patterns of g_publishers come from the
// downloaded data base, so they are matched with RE2 (linear time, no
// recursion), compiled once right after the data base is read. Any thread may
// call the queries once the data base is complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Compiles the patterns of g_publishers (data_base.h) for gf_publisherOf.
// Called by the data-base reader on the start-up thread.
void gf_compilePublisherPatterns();
// Whether the text contains a match of the pattern, read as a case-insensitive
// regular expression; false for an invalid pattern. Never throws.
bool gf_containsPattern(std::string_view text, std::string_view pattern);
// The publisher (first entry of its g_publishers list) of the first list with
// an entry that occurs in the name (byte-wise) or matches it as a pattern;
// "unknown" when none does. An empty entry matches every name.
std::string gf_publisherOf(std::string_view name);
// Whether an entry of a publisher's airport list ("EDDF12": ICAO code, then a
// whole number) is the one for the ICAO code; on true, number receives the
// entry's number, read as the standard text-to-int conversion reads it (blanks
// before it skipped, text after it ignored). An entry for another code
// answers false; an entry for this code without a readable number is logged
// and still answers true, leaving number as it was.
bool gf_thirdpartyEntryMatches(std::string_view publisher, std::string_view icao, std::int32_t& number,
                               std::string_view entry);
