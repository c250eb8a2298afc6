/*
 * Both functions load the stand file anew on each call and answer from its parameters, so a file
 * that is absent and one that does not parse give the same result.
 */
#include "airport_data/airport_file_info.h"

#include "airport_data/airport_file.h"

#include <fmt/format.h>
#include <pugixml.hpp>

std::string gf_airportFilePublisher(const std::filesystem::path& path) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str()))
        return {};
    return lf_readParameterText(document, "publisher").value_or("");
}

std::string gf_makerInfoProblem(const std::filesystem::path& path) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str()))
        return fmt::format("\"{}\" not found", path.string());
    // A missing publisher becomes "", which differs from "unknown", so such a file is accepted
    // here without a look at the other two parameters.
    if (lf_readParameterText(document, "publisher").value_or("") != "unknown")
        return {};
    const std::optional<std::string> manufacturer = lf_readParameterText(document, "manufacturer");
    const std::optional<std::string> creator = lf_readParameterText(document, "creator");
    if ((manufacturer && manufacturer->size() >= 4) || (creator && creator->size() >= 4))
        return {};
    return fmt::format("manufacturer={}, creator={}", manufacturer.value_or(""), creator.value_or(""));
}
