/*
 * Saves the scanned-livery store as XML and loads it back, so that a start can skip the scan. Both
 * directions work on g_liveries and share one set of attribute names, which must stay in step. The
 * folder index is not saved, so records read back keep its default of 0.
 */
#include "liveries/liveries_scanned.h"

#include "core/exceptions.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/meta.h"
#include "liveries/livery_data.h"

#include <fmt/format.h>
#include <pugixml.hpp>

namespace {

void lf_writeLiveryElement(pugi::xml_node liveries, const LiveryData& livery) {
    pugi::xml_node element = liveries.append_child("liv");
    element.append_attribute("airl") = livery.airline.c_str();
    element.append_attribute("type") = livery.type.c_str();
    // Written for cargo liveries only; the reader's as_bool gives false for a missing attribute,
    // so passenger records survive the round trip.
    if (livery.cargo)
        element.append_attribute("cargo") = "true";
    element.append_attribute("title") = livery.title.c_str();
    element.append_attribute("atcid") = livery.atcId.c_str();
}

} // namespace

void lf_writeLiveriesScanned() {
    // An empty store leaves the file of an earlier scan untouched.
    if (g_liveries.empty())
        return;
    pugi::xml_document document;
    gf_appendMeta(document);
    pugi::xml_node liveries = document.append_child("liveries");
    for (const auto& livery : g_liveries)
        lf_writeLiveryElement(liveries, livery);
    gf_saveXml(document, g_liveriesScannedPath);
    gf_logLine(fmt::format("{} liveries in {}", g_liveries.size(), g_liveriesScannedPath.string()));
}

void lf_readLiveriesScanned() {
    // Cleared before loading, so each of the throws below leaves the store empty, not holding old
    // records.
    g_liveries.clear();
    const std::string path = g_liveriesScannedPath.string();
    pugi::xml_document document;
    if (!document.load_file(g_liveriesScannedPath.c_str()))
        throw orv::UserErrorException(51, fmt::format("File {} not found", path));
    gf_checkMeta(document); // an incomplete meta block is only logged
    const pugi::xml_node liveries = document.child("liveries");
    if (!liveries)
        throw orv::UserErrorException(52, fmt::format("{} does not contain a <liveries> section", path));
    // A missing attribute reads as empty text and the record is still kept.
    for (const auto& element : liveries.children("liv")) {
        LiveryData livery;
        livery.airline = element.attribute("airl").as_string();
        livery.type = element.attribute("type").as_string();
        livery.title = element.attribute("title").as_string();
        livery.atcId = element.attribute("atcid").as_string();
        livery.cargo = element.attribute("cargo").as_bool();
        g_liveries.push_back(std::move(livery));
    }
    // Catches a <liveries> element without any liv children, which passes the check above.
    if (g_liveries.empty())
        throw orv::UserErrorException(533, path + " does not contain liveries");
    gf_logLine(fmt::format("No scan done, {} liveries read from {}", g_liveries.size(), path));
}
