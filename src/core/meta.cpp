/*
 * Writes the meta block under a given node and checks a loaded document for one. Both directions
 * take the entry names from the same StringParameter objects, so writer and check cannot drift
 * apart. The check looks for presence alone: it reads the values but compares none of them.
 */
#include "core/meta.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/time_utils.h"
#include "core/version.h"

const std::string g_xmlName = "name";
const std::string g_xmlValue = "value";
const std::string g_xpathSlash = "/";
const std::string g_xpathOpen = "[";
const std::string g_xpathAt = "@";
const std::string g_xpathEquals = "=";
const std::string g_xpathQuote = "'";
const std::string g_xpathClose = "]";

const std::string g_copyrightLine = "Copyright (c) ORVL developers";

StringParameter g_metaAuthor("author", "");
StringParameter g_metaVersion("version", "");
StringParameter g_metaDate("date", "");
// Must stay below g_copyrightLine: objects of one source file are initialised in order of
// definition, and this one copies that text.
StringParameter g_metaCopyright("copyright", g_copyrightLine);
StringParameter g_metaMsfs("MSFS", "");

namespace {

bool lf_appendInfo(pugi::xml_node meta, const std::string& name, const std::string& value) {
    pugi::xml_node info = meta.append_child("info");
    if (!info)
        return false;
    // A failed append gives a null attribute, whose set_value answers false, so the chain needs no
    // test of its own.
    return info.append_attribute(g_xmlName.c_str()).set_value(name.c_str()) &&
           info.append_attribute(g_xmlValue.c_str()).set_value(value.c_str());
}

// /meta/info[@name='NAME']
std::string lf_metaEntryXPath(const std::string& name) {
    return g_xpathSlash + "meta" + g_xpathSlash + "info" + g_xpathOpen + g_xpathAt + g_xmlName +
           g_xpathEquals + g_xpathQuote + name + g_xpathQuote + g_xpathClose;
}

// Reads one entry into value (empty when missing); true when found.
bool lf_readMetaEntry(const pugi::xml_document& document, const StringParameter& entry, std::string& value) {
    value.clear();
    try {
        const pugi::xpath_node found = document.select_node(lf_metaEntryXPath(entry.name).c_str());
        if (!found)
            return false;
        // An entry without a value attribute reads as an empty text and still counts as found.
        value = found.node().attribute(g_xmlValue.c_str()).as_string();
        return true;
    } catch (const pugi::xpath_exception& e) {
        gf_logLine(e.what());
        return false;
    }
}

} // namespace

bool gf_appendMeta(pugi::xml_node node) {
    pugi::xml_node meta = node.append_child("meta");
    if (!meta)
        return false;
    // Stops at the first failure without rolling back: entries added before it stay in the tree.
    return lf_appendInfo(meta, g_metaAuthor.name, "ORVL") &&
           lf_appendInfo(meta, g_metaVersion.name, gf_formatVersion(g_programVersion)) &&
           lf_appendInfo(meta, g_metaDate.name, lf_dateText()) &&
           lf_appendInfo(meta, g_metaCopyright.name, g_metaCopyright.get()) &&
           lf_appendInfo(meta, g_metaMsfs.name, MSFS_2020.get() ? "2020" : "2024");
}

bool gf_checkMeta(const pugi::xml_document& document) {
    std::string value;
    for (const StringParameter* entry : {&g_metaAuthor, &g_metaDate, &g_metaVersion}) {
        if (!lf_readMetaEntry(document, *entry, value)) {
            gf_logError("meta data incorrect?");
            return false;
        }
    }
    return true;
}
