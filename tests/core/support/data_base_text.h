// Builds data-base files for tests: the required sections with a small set of
// types and airlines in their coded forms, plus whatever a test adds.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace test {

// <section><element attribute="items joined by commas"/></section>
std::string xmlSection(const std::string& section, const std::string& element, const std::string& attribute,
                       const std::vector<std::string>& items);
std::vector<std::string> codedTypes(const std::vector<std::string>& types);
std::vector<std::string> codedAirlines(const std::vector<std::string>& codes);
// One db entry with its fields coded.
std::string dbEntry(const std::string& reg, const std::string& airline, const std::string& type,
                    const std::string& opr, const std::string& cargo);

// The required sections (types: B738 A320 B77W B744 C172 EC35 F16 GLF6 E190;
// large B738 A320 E190, heavy B77W B744 A320, buzjet GLF6, rotorcraft EC35,
// high performance F16, cargo B744; airlines KLM DLH FDX, cargo FDX;
// simaddons EHAM LSZH), leaving out the sections named in omit, followed by
// extra.
std::string dataBaseText(const std::string& extra, const std::set<std::string>& omit = {});

} // namespace test
