/*
 * Loads the airport list and the airport names from XML into global containers and answers lookups
 * and labels from them. gf_readAirports has to succeed before gf_findAirport can find anything; it
 * parses through lf_readAirportsFile and turns the exceptions from there into one user error. The
 * names go into a separate map, and a names file that fails to load adds nothing instead of
 * throwing.
 */
#include "core/airports.h"

#include "core/exceptions.h"
#include "core/folders.h"
#include "core/log.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <stdexcept>

std::vector<Airport> g_airports;
bool g_airportsLoaded = false;
std::unordered_map<std::string, std::string> g_airportNames;

namespace {

constexpr std::size_t lf_airportsReserve = 44000;

// std::stod or std::stof with the texts the program reports for them
// (libstdc++ would only say "stod").
template <typename Convert>
auto lf_convert(Convert convert, const char* text, const char* name) {
    try {
        return convert(text);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument(fmt::format("invalid {} argument", name));
    } catch (const std::out_of_range&) {
        throw std::out_of_range(fmt::format("{} argument out of range", name));
    }
}

double lf_toDouble(const char* text) {
    return lf_convert([](const char* t) { return std::stod(t); }, text, "stod");
}

float lf_toFloat(const char* text) {
    return lf_convert([](const char* t) { return std::stof(t); }, text, "stof");
}

void lf_readAirportsFile(const std::filesystem::path& path) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (!result)
        throw std::runtime_error(fmt::format("{} not loaded {}", path.string(), result.description()));
    // An airports element without entries passes this check: the list stays empty and still counts
    // as loaded.
    const pugi::xml_node list = document.child("airports");
    if (!list)
        throw std::runtime_error(fmt::format("{} not found", path.string()));
    for (const pugi::xml_node node : list.children("airport")) {
        Airport airport;
        airport.code = node.attribute("code").value();
        airport.iata = node.attribute("iata").value();
        // A missing attribute reads as empty text, which std::stod rejects, so one airport without
        // a position fails the whole read.
        airport.lat = lf_toDouble(node.attribute("lat").value());
        airport.lon = lf_toDouble(node.attribute("lon").value());
        // Parsed as float and then widened, so 0.1 is stored as about 0.100000001.
        airport.alt = lf_toFloat(node.attribute("alt").value());
        g_airports.push_back(std::move(airport));
    }
    std::sort(g_airports.begin(), g_airports.end(),
              [](const Airport& a, const Airport& b) { return a.code < b.code; });
    gf_logLine(fmt::format("{} airports read from \"{}\"", g_airports.size(), path.string()));
}

} // namespace

void gf_readAirports() {
    if (g_airportsLoaded)
        return;
    // The clear() after a failed attempt keeps the capacity, so a retry need not reserve again.
    if (g_airports.capacity() < lf_airportsReserve)
        g_airports.reserve(lf_airportsReserve);
    try {
        lf_readAirportsFile(g_airportsListPath);
    } catch (const std::exception& e) {
        // A half-read list would be appended to by the next attempt.
        g_airports.clear();
        throw orv::UserErrorException(88, e.what());
    }
    g_airports.shrink_to_fit();
    // Set last, so a read that threw is tried again on the next call.
    g_airportsLoaded = true;
}

bool gf_readAirportNames() {
    const std::filesystem::path& path = g_airportNamesPath;
    pugi::xml_document document;
    if (document.load_file(path.c_str())) {
        for (const pugi::xml_node node : document.child("AirportNames").children("airport"))
            g_airportNames.emplace(node.attribute("ICAO").value(), node.attribute("name").value());
    }
    gf_logLine(fmt::format("{} airport names read from \"{}\"", g_airportNames.size(), path.string()));
    // The map is not cleared here, so names from an earlier call count too.
    return !g_airportNames.empty();
}

std::optional<Airport> gf_findAirport(const std::string& code) {
    // A linear scan that makes no use of the sort order, so its cost grows with the list.
    for (const Airport& airport : g_airports) {
        if (airport.code == code)
            return airport;
    }
    return std::nullopt;
}

std::string gf_airportLabel(const Airport& airport) {
    // An empty code with IATA code AMS gives "? (AMS)".
    std::string label = airport.code.empty() ? "?" : airport.code;
    if (!airport.iata.empty())
        label += fmt::format(" ({})", airport.iata);
    return label;
}
