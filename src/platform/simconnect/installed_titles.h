// The aircraft titles the embedded simulator can create: the title= lines of
// every aircraft.cfg under the packages folder a scenario names.
//
// The simulator refuses to create an AI object of any other title, as the real
// one does with a livery that is not installed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simconnect {

// The title of a "title = ..." line (key in any case, blanks around '=' or
// not): a quoted value is the text between its quotes, an unquoted one ends
// at a ';' comment. Nothing for other lines and for an empty title.
std::optional<std::string> gf_titleOfCfgLine(std::string_view line);

// The lines of a text file as UTF-8: UTF-16 (either byte order) and UTF-8
// with or without a byte-order mark. False when it cannot be read or decoded.
bool gf_readCfgLines(const std::filesystem::path& file, std::vector<std::string>& lines);

// Every title of every aircraft.cfg (name in any case) under the folder, at
// any depth, in folder-walk order. Files and folders that cannot be read are
// named in problems and skipped.
std::vector<std::string> gf_scanInstalledTitles(const std::filesystem::path& folder,
                                                std::vector<std::string>& problems);

} // namespace simconnect
