// The user aircraft's type and half wingspan from its ATC MODEL.
//
// The collision avoidance with the user aircraft needs its half wingspan, and
// the simulator gives the model only as the ATC MODEL text, which aircraft
// fill in their own ways: a type code before ".0.text", a "$$:" prefix, a
// bare "737", or a long name. The rules below cut a type code out of it, fall
// back to the title for a few known aircraft, and otherwise take the largest
// half wingspan of the data base, which keeps AI aircraft clear whatever the
// user flies.
#include "core/aircraft_descriptor.h"
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/numeric.h"
#include "core/status_values.h"
#include "sim_link/link_handlers.h"
#include "sim_link/user_aircraft.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

std::atomic<double> g_userHalfSpan{0.0};

namespace {

constexpr std::string_view kTypeMarker = ".0.text";
constexpr std::string_view kTypePrefix = "$$:";
// The type taken when the aircraft names no model at all.
constexpr const char* kDefaultType = "CRJ7";
// Camera and ship "aircraft" are given a regional jet's size.
constexpr const char* kVesselType = "E190";

struct TitleType {
    std::string_view title;
    std::string_view type;
};

// A bare "737" model: the variant is in the title.
constexpr std::array<TitleType, 4> k737Titles = {{
    {"DG 737-800", "B738"},
    {"DG 737-700", "B737"},
    {"DG 737-600", "B736"},
    {"DG 737-900", "B739"},
}};

// Titles that start with one of these name their type.
constexpr std::array<TitleType, 3> kTitlePrefixes = {{
    {"Aerosoft A319", "A319"},
    {"Aerosoft A320", "A320"},
    {"Aerosoft A321", "A321"},
}};
constexpr std::size_t kTitlePrefixLength = 13;

void lf_setSpanKnown(bool known) {
    gf_setStatusValue(g_statusWindow.userModelKnown, known ? 1 : 0, StatusBand::status);
}

// The type code in front of the marker: the last 4, 3 or 2 characters before
// it that the data base gives a wingspan. A marker closer than 4 characters
// to the start names no aircraft at all.
std::string lf_typeBeforeMarker(const std::string& model, std::size_t marker) {
    if (marker < 4)
        throw std::out_of_range("no type before the model marker");
    for (std::size_t length : {4u, 3u, 2u}) {
        std::string candidate = model.substr(marker - length, length);
        if (gf_wingspanOf(candidate) != 0.0)
            return candidate;
    }
    return model;
}

std::string lf_normalisedModel(const std::string& model) {
    if (const std::size_t marker = model.find(kTypeMarker); marker != std::string::npos)
        return lf_typeBeforeMarker(model, marker);
    if (model.starts_with(kTypePrefix) && model.size() >= 5)
        return model.substr(kTypePrefix.size());
    if (model == "737") {
        for (const TitleType& variant : k737Titles)
            if (g_userTitle.find(variant.title) != std::string::npos)
                return std::string(variant.type);
    }
    return model;
}

// The type a title names by its start; empty when none.
std::string lf_typeFromTitle() {
    if (g_userTitle.size() < kTitlePrefixLength)
        return {};
    for (const TitleType& prefix : kTitlePrefixes)
        if (g_userTitle.compare(0, kTitlePrefixLength, prefix.title) == 0)
            return std::string(prefix.type);
    return {};
}

void lf_identify(std::string model) {
    gf_logIndented(fmt::format("model raw: {} ", model));
    model = lf_normalisedModel(model);
    std::string line = "SimConnect: User aircraft model: " + model;

    if (model.find("camerapod") != std::string::npos || model.find("Crew Vessel") != std::string::npos) {
        lf_setSpanKnown(true);
        g_userHalfSpan.store(gf_wingspanOf(kVesselType));
        return;
    }

    double span = model.size() <= 4 ? gf_wingspanOf(model) : g_maxHalfSpan;
    g_userHalfSpan.store(span);
    bool known = span != g_maxHalfSpan;
    if (!known) {
        // A long model text or the largest type of all: the title may say
        // better.
        if (std::string fromTitle = lf_typeFromTitle(); !fromTitle.empty()) {
            model = std::move(fromTitle);
            line = "SimConnect: User aircraft model deduced from title: " + model;
            span = gf_wingspanOf(model);
            known = span != 0.0;
            g_userHalfSpan.store(known ? span : g_maxHalfSpan);
        }
    }
    lf_setSpanKnown(known);
    if (known)
        line += fmt::format(", half wing span: {:.1F} meter", g_userHalfSpan.load() * g_metresPerNm);
    else
        gf_showMessage("User aircraft wing span unknown, max is taken instead, please report in my Forum!",
                       true);
    line += fmt::format(", category: {}", gf_categoryName(gf_typeCategory(model)));
    gf_logIndented(line);
}

} // namespace

void lf_onUserModel(std::string_view reply) {
    if (reply.empty()) {
        gf_setStatusText(&StatusWindowState::userAircraftTitle, "Unknown (encrypted?) aircraft",
                         StatusBand::status);
        gf_showMessage(fmt::format("171: No model info from your user aircraft received in SimConnect, {} is "
                                   "taken instead",
                                   kDefaultType),
                       true);
        const double span = gf_wingspanOf(kDefaultType);
        g_userHalfSpan.store(span != 0.0 ? span : g_maxHalfSpan);
        return;
    }
    try {
        lf_identify(std::string(reply));
    } catch (const orv::UserErrorException&) {
        throw;
    } catch (...) {
        throw orv::UserErrorException(73, "It looks like you have not selected an aircraft as user vehicle");
    }
}
