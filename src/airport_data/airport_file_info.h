// Questions about one airport stand file on disk, asked by the add-on
// airport scan's offline-learning step (start-up thread).
#pragma once

#include <filesystem>
#include <string>

// The file's publisher parameter; empty when the file cannot be loaded or
// has none.
std::string gf_airportFilePublisher(const std::filesystem::path& path);

// Empty when the file names its maker: its publisher is not "unknown", or
// its manufacturer or creator has 4 or more characters. Otherwise
// "manufacturer={}, creator={}" with both values; "\"{}\" not found" when the
// file cannot be loaded.
std::string gf_makerInfoProblem(const std::filesystem::path& path);
