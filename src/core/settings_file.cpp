#include "core/settings_file.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/meta.h"
#include "core/text_utils.h"
#include "core/write_failure.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

std::mutex g_settingsFileMutex;

namespace {

const char* const kParametersElement = "parameters";
const char* const kParameterElement = "parameter";
const char* const kSaveFailed = "saving xml did not work?";

// What the user is told when a damaged file gave way to the defaults; empty
// once told after a run got going. Guarded by g_settingsFileMutex.
std::string s_resetNotice;

const char* lf_boolText(bool value) {
    return value ? "true" : "false";
}

std::string lf_valueText(const BoolParameter& setting) {
    return lf_boolText(setting.get());
}
std::string lf_valueText(const IntParameter& setting) {
    return fmt::format("{}", setting.get());
}
std::string lf_valueText(const StringParameter& setting) {
    return setting.get();
}

template <typename Setting>
void lf_logSetting(const Setting& setting) {
    gf_logLine(fmt::format("{}={}", setting.name, lf_valueText(setting)));
}

bool lf_isFolderKey(std::string_view name) {
    return name.find("lfolder") != std::string_view::npos;
}

enum class LoadOutcome { loaded, missing, badFileKept, badFileInPlace };

// Loads the settings file; the caller holds g_settingsFileMutex. A file that
// exists but does not load is renamed to parameters.xml.bad, so that what
// the caller writes next never destroys it; when that rename fails the
// caller must not write.
LoadOutcome lf_loadFile(pugi::xml_document& document) {
    const fs::path& path = g_parametersPath;
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (result)
        return LoadOutcome::loaded;
    document.reset();
    std::error_code ec;
    const bool exists = fs::exists(path, ec) || (ec && ec != std::errc::no_such_file_or_directory);
    if (!exists)
        return LoadOutcome::missing;
    fs::path bad = path;
    bad += ".bad";
    fs::rename(path, bad, ec);
    if (ec) {
        gf_logError(
            fmt::format("\"{}\" cannot be read ({}) and cannot be kept as \"{}\" ({}); it is left as it is",
                        path.string(), result.description(), bad.string(), ec.message()));
        return LoadOutcome::badFileInPlace;
    }
    gf_logError(fmt::format("\"{}\" cannot be read ({}); it is kept as \"{}\"", path.string(),
                            result.description(), bad.string()));
    return LoadOutcome::badFileKept;
}

bool lf_writeDocument(const pugi::xml_document& document) {
    return gf_writeBytes(gf_xmlText(document), g_parametersPath, WriteMode::replace);
}

// The load's save, logged as gf_saveXml logs it; a failure is told by the
// caller once the file is released.
bool lf_saveDocument(const pugi::xml_document& document) {
    if (!lf_writeDocument(document))
        return false;
    gf_logLine(fmt::format("\"{}\" saved", g_parametersPath.string()));
    return true;
}

pugi::xml_node lf_findEntry(const pugi::xml_document& document, std::string_view key) {
    try {
        return document.select_node(gf_parameterXPath(key).c_str()).node();
    } catch (const pugi::xpath_exception& e) {
        gf_logLine(e.what());
        return {};
    }
}

bool lf_appendEntry(pugi::xml_node node, std::string_view name, const std::string& value) {
    if (node.type() != pugi::node_document && node.type() != pugi::node_element)
        return false;
    pugi::xml_node entry = node.append_child(kParameterElement);
    if (!entry)
        return false;
    return entry.append_attribute(g_xmlName.c_str()).set_value(std::string(name).c_str()) &&
           entry.append_attribute(g_xmlValue.c_str()).set_value(value.c_str());
}

// ---- reading ----

bool lf_readBoolParameter(BoolParameter& setting, const pugi::xml_document& document) {
    const pugi::xml_node entry = lf_findEntry(document, setting.name);
    // as_bool: true when the text begins with 1, t, T, y or Y.
    setting.store(entry ? entry.attribute(g_xmlValue.c_str()).as_bool(false) : setting.defaultValue);
    lf_logSetting(setting);
    return static_cast<bool>(entry);
}

bool lf_readText(StringParameter& setting, const pugi::xml_document& document) {
    const pugi::xml_node entry = lf_findEntry(document, setting.name);
    setting.store(entry ? entry.attribute(g_xmlValue.c_str()).as_string() : setting.defaultValue);
    return static_cast<bool>(entry);
}

bool lf_readStringParameter(StringParameter& setting, const pugi::xml_document& document) {
    const bool found = lf_readText(setting, document);
    lf_logSetting(setting);
    return found;
}

bool lf_readFolderParameter(StringParameter& setting, const pugi::xml_document& document) {
    const bool found = lf_readText(setting, document);
    if (!setting.empty())
        lf_logSetting(setting);
    return found;
}

// ---- the load ----

struct SettingsLists {
    std::span<BoolParameter* const> plainBools;
    std::span<CheckBoxParameter* const> shownBools;
    std::span<IntParameter* const> plainInts;
    std::span<TextBoxIntParameter* const> shownInts;
    std::span<StringParameter* const> plainStrings;
    std::span<TextBoxStringParameter* const> shownStrings;
};

template <typename List, typename Action>
void lf_forEach(const List& list, Action action) {
    for (auto* setting : list)
        if (setting)
            action(*setting);
}

// Reads every listed setting from a loaded document and adds the missing
// ones (only where the document has a parameters element).
void lf_readAll(pugi::xml_document& document, const SettingsLists& lists) {
    pugi::xml_node parameters = document.child(kParametersElement);
    auto readBool = [&](BoolParameter& s) {
        if (!lf_readBoolParameter(s, document) && parameters)
            lf_appendEntry(parameters, s.name, lf_valueText(s));
    };
    auto readInt = [&](IntParameter& s) {
        if (!gf_readIntParameter(s, document, true) && parameters)
            lf_appendEntry(parameters, s.name, lf_valueText(s));
    };
    auto readString = [&](StringParameter& s) {
        if (!lf_readStringParameter(s, document) && parameters)
            lf_appendEntry(parameters, s.name, lf_valueText(s));
    };
    lf_forEach(lists.plainBools, readBool);
    lf_forEach(lists.shownBools, readBool);
    lf_forEach(lists.plainInts, readInt);
    lf_forEach(lists.shownInts, readInt);
    lf_forEach(lists.plainStrings, [&](StringParameter& s) {
        if (!lf_isFolderKey(s.name)) {
            readString(s);
            return;
        }
        // An empty livery folder has no place in the file; a later entry of
        // the same name goes too, or the next read would take it instead.
        if (lf_readFolderParameter(s, document) && s.empty()) {
            bool removed = false;
            for (pugi::xml_node entry = lf_findEntry(document, s.name);
                 entry && entry.parent().remove_child(entry); entry = lf_findEntry(document, s.name))
                removed = true;
            if (removed)
                gf_logLine("Parameter " + s.name + " removed");
        }
    });
    lf_forEach(lists.shownStrings, readString);
}

template <typename Setting>
void lf_appendInit(Setting& setting, pugi::xml_node parameters) {
    std::string defaultText;
    if constexpr (std::is_same_v<Setting, BoolParameter>)
        defaultText = lf_boolText(setting.defaultValue);
    else if constexpr (std::is_same_v<Setting, IntParameter>)
        defaultText = fmt::format("{}", setting.defaultValue);
    else
        defaultText = setting.defaultValue;
    if (!lf_appendEntry(parameters, setting.name, defaultText))
        gf_log(fmt::format("{}adding init xml parameter {} with {} failed!", g_errorPrefix, setting.name,
                           lf_valueText(setting)));
    setting.store(setting.defaultValue);
    lf_logSetting(setting);
}

// A new file with every listed setting at its default (the livery folders
// are left out); written only when write is set. False when the write
// failed.
bool lf_createDefaults(const SettingsLists& lists, bool write) {
    pugi::xml_document document;
    pugi::xml_node parameters = document.append_child(kParametersElement);
    lf_forEach(lists.plainBools, [&](BoolParameter& s) { lf_appendInit(s, parameters); });
    lf_forEach(lists.shownBools, [&](BoolParameter& s) { lf_appendInit(s, parameters); });
    lf_forEach(lists.plainInts, [&](IntParameter& s) { lf_appendInit(s, parameters); });
    lf_forEach(lists.shownInts, [&](IntParameter& s) { lf_appendInit(s, parameters); });
    lf_forEach(lists.plainStrings, [&](StringParameter& s) {
        if (lf_isFolderKey(s.name))
            s.store(s.defaultValue);
        else
            lf_appendInit(s, parameters);
    });
    lf_forEach(lists.shownStrings, [&](StringParameter& s) { lf_appendInit(s, parameters); });
    return !write || !parameters || lf_saveDocument(document);
}

std::string lf_resetNotice() {
    fs::path bad = g_parametersPath.filename();
    bad += ".bad";
    return fmt::format("{} was damaged; it is kept as {} and the default settings are in use",
                       g_parametersPath.filename().string(), bad.string());
}

// ---- single saves ----

// Loads, changes and writes the file; false when the write failed (the
// value could be stored in the document, but the file did not take it).
bool lf_writeValue(std::string_view key, const std::string& value) {
    std::lock_guard lock(g_settingsFileMutex);
    pugi::xml_document document;
    const LoadOutcome outcome = lf_loadFile(document);
    bool stored = outcome != LoadOutcome::badFileInPlace;
    if (stored) {
        pugi::xml_node parameters = document.child(kParametersElement);
        pugi::xml_node entry = parameters ? lf_findEntry(document, key) : pugi::xml_node();
        if (!parameters)
            parameters = document.append_child(kParametersElement);
        if (entry) {
            // An entry without a value attribute gets one: the change must
            // reach the file.
            pugi::xml_attribute attribute = entry.attribute(g_xmlValue.c_str());
            if (!attribute)
                attribute = entry.append_attribute(g_xmlValue.c_str());
            stored = attribute.set_value(value.c_str());
        } else {
            stored = lf_appendEntry(parameters, key, value);
        }
    }
    gf_logLine(fmt::format("{}={}", key, value));
    if (!stored) {
        gf_log(kSaveFailed);
        return true;
    }
    return lf_writeDocument(document);
}

// The user is told after the file is released: the message line is no
// place to wait in while another thread wants to save a setting.
void lf_saveValue(std::string_view key, const std::string& value) {
    if (!lf_writeValue(key, value))
        gf_reportWriteFailure(kSaveFailed);
}

} // namespace

// ---- interface ----

void gf_loadParameters(std::span<BoolParameter* const> plainBools,
                       std::span<CheckBoxParameter* const> shownBools,
                       std::span<IntParameter* const> plainInts,
                       std::span<TextBoxIntParameter* const> shownInts,
                       std::span<StringParameter* const> plainStrings,
                       std::span<TextBoxStringParameter* const> shownStrings) {
    const SettingsLists lists{plainBools, shownBools, plainInts, shownInts, plainStrings, shownStrings};
    gf_logLine(gf_bannerLine(70, 0, true, false, "parameters"));
    std::string notice;
    bool written = true;
    {
        std::lock_guard lock(g_settingsFileMutex);
        pugi::xml_document document;
        const LoadOutcome outcome = lf_loadFile(document);
        if (outcome == LoadOutcome::loaded) {
            gf_logLine(fmt::format("from \"{}\"", g_parametersPath.string()));
            lf_readAll(document, lists);
            written = lf_saveDocument(document);
        } else {
            gf_logLine(g_parametersPath.string() + " not found, default values taken:");
            written = lf_createDefaults(lists, outcome != LoadOutcome::badFileInPlace);
        }
        if (outcome == LoadOutcome::badFileKept) {
            s_resetNotice = lf_resetNotice();
            notice = s_resetNotice;
        }
    }
    // The message line follows once the file is released.
    if (!written)
        gf_reportWriteFailure(fmt::format("could not save to \"{}\"", g_parametersPath.string()));
    gf_logLine(gf_bannerLine(70, 10, false, true, ""));
    // Every setting the user had made is gone: a fixed range became the
    // automatic one, an install path was forgotten. An error, so that it
    // stays up until the user has seen it.
    if (!notice.empty())
        gf_showError(notice);
}

std::string gf_takeSettingsResetNotice() {
    std::lock_guard lock(g_settingsFileMutex);
    return std::exchange(s_resetNotice, std::string());
}

bool gf_loadParametersDocument(pugi::xml_document& document) {
    std::lock_guard lock(g_settingsFileMutex);
    return static_cast<bool>(document.load_file(g_parametersPath.c_str()));
}

bool gf_readIntParameter(IntParameter& setting, const pugi::xml_document& document, bool log) {
    const pugi::xml_node entry = lf_findEntry(document, setting.name);
    if (entry)
        setting.setClamped(entry.attribute(g_xmlValue.c_str()).as_int(0));
    else
        setting.store(setting.defaultValue);
    if (log)
        lf_logSetting(setting);
    return static_cast<bool>(entry);
}

bool gf_appendBoolParameter(pugi::xml_node node, std::string_view name, bool value) {
    return lf_appendEntry(node, name, lf_boolText(value));
}

bool gf_appendIntParameter(pugi::xml_node node, std::string_view name, int value) {
    return lf_appendEntry(node, name, fmt::format("{}", value));
}

bool gf_appendStringParameter(pugi::xml_node node, std::string_view name, std::string_view value) {
    return lf_appendEntry(node, name, std::string(value));
}

void gf_saveBoolParameter(const BoolParameter& setting) {
    lf_saveValue(setting.name, lf_valueText(setting));
}

void gf_saveIntParameter(const IntParameter& setting) {
    lf_saveValue(setting.name, lf_valueText(setting));
}

void gf_saveStringParameter(const StringParameter& setting) {
    lf_saveValue(setting.name, lf_valueText(setting));
}

void gf_setIntParameter(IntParameter& setting, int value) {
    setting.setClamped(value);
    gf_saveIntParameter(setting);
}

void gf_setStringParameter(StringParameter& setting, const std::string& value) {
    setting.store(value);
    gf_saveStringParameter(setting);
}

void gf_removeParameter(const Parameter& setting) {
    gf_removeParameter(std::string_view(setting.name));
}

void gf_removeParameter(std::string_view key) {
    bool written = true;
    {
        std::lock_guard lock(g_settingsFileMutex);
        pugi::xml_document document;
        if (!document.load_file(g_parametersPath.c_str()))
            return;
        if (!document.child(kParametersElement))
            return;
        pugi::xml_node entry = lf_findEntry(document, key);
        if (!entry || !entry.parent().remove_child(entry))
            return;
        gf_logLine(fmt::format("Parameter {} removed", key));
        written = lf_writeDocument(document);
    }
    if (!written)
        gf_reportWriteFailure(kSaveFailed);
}

std::string gf_parameterXPath(std::string_view key) {
    return g_xpathSlash + kParametersElement + g_xpathSlash + kParameterElement + g_xpathOpen + g_xpathAt +
           g_xmlName + g_xpathEquals + g_xpathQuote + std::string(key) + g_xpathQuote + g_xpathClose;
}

std::string gf_attributeText(pugi::xml_node node, const char* attributeName) {
    return node.attribute(attributeName).as_string();
}

int gf_attributeInt(pugi::xml_node node, const char* attributeName) {
    return node.attribute(attributeName).as_int(0);
}
