// parameters.xml: the settings file in the data folder.
//
// One "parameters" element holds one "parameter" element (attributes name
// and value) per setting. The file is read whole at the start of every
// traffic run (gf_loadParameters), created with defaults when it is missing,
// and every change of a setting is saved at once by a load-modify-save of
// the whole file, written to a temporary file and renamed into place. Keys
// the program does not know are left as they are.
//
// A file that exists but cannot be read or parsed is never replaced
// silently: it is kept as parameters.xml.bad (the log and the message line
// say so) before a new file is written; when it cannot be kept, nothing is
// written. A save that cannot be written is told to the user with its cause.
//
// Threads: the load runs on the start-up thread; single saves and removals
// come from the GUI thread, the start-up thread, the exit thread and the
// livery database. g_settingsFileMutex serialises every load, save and
// removal, so no update is lost. It is never held while a control is
// updated (the other order deadlocks against a click): the load only stores
// the values, and the caller shows them in their controls afterwards. Lock
// order: g_settingsFileMutex before g_logMutex.
#pragma once

#include "core/parameter.h"

#include <pugixml.hpp>

#include <mutex>
#include <span>
#include <string>
#include <string_view>

// Serialises every load-modify-save of parameters.xml. See above.
extern std::mutex g_settingsFileMutex;

// Reads every listed setting from the file (null entries are skipped), adds
// the missing ones with their values, removes empty livery-folder entries,
// and saves the file. Creates the file with defaults when it is missing or
// unreadable. The controls are left as they are: the caller shows the values.
void gf_loadParameters(std::span<BoolParameter* const> plainBools,
                       std::span<CheckBoxParameter* const> shownBools,
                       std::span<IntParameter* const> plainInts,
                       std::span<TextBoxIntParameter* const> shownInts,
                       std::span<StringParameter* const> plainStrings,
                       std::span<TextBoxStringParameter* const> shownStrings);

// A load that found the file damaged (kept as parameters.xml.bad, defaults
// taken) shows the user so as an error. The text stays here until taken, so
// that a run stopped by a user error before the user could read it (the
// install path the defaults lack) can say it again once a run goes on.
std::string gf_takeSettingsResetNotice();

// Loads parameters.xml under the file mutex; false when it does not load.
bool gf_loadParametersDocument(pugi::xml_document& document);
// Sets the setting from its entry in the document (clamped), or to its
// default when there is none; logs "{}={}" when log is set. True when found.
bool gf_readIntParameter(IntParameter& setting, const pugi::xml_document& document, bool log);

// Each appends <parameter name=".." value=".."/> to a document or element;
// false when the node is neither or something cannot be added.
bool gf_appendBoolParameter(pugi::xml_node node, std::string_view name, bool value);
bool gf_appendIntParameter(pugi::xml_node node, std::string_view name, int value);
bool gf_appendStringParameter(pugi::xml_node node, std::string_view name, std::string_view value);

// Write the setting's current value into the file and log "{}={}"; a failed
// write tells the user "saving xml did not work?" with its cause (on standard
// error and the message line) and the value stays in memory.
void gf_saveBoolParameter(const BoolParameter& setting);
void gf_saveIntParameter(const IntParameter& setting);
void gf_saveStringParameter(const StringParameter& setting);
// Store (ints clamped to the setting's range) and save.
void gf_setIntParameter(IntParameter& setting, int value);
void gf_setStringParameter(StringParameter& setting, const std::string& value);
// Removes the entry of a setting, or of an obsolete key, from the file and
// logs "Parameter KEY removed".
void gf_removeParameter(const Parameter& setting);
void gf_removeParameter(std::string_view key);

// "/parameters/parameter[@name='KEY']".
std::string gf_parameterXPath(std::string_view key);

// The attribute's text; empty when the node or the attribute is missing.
std::string gf_attributeText(pugi::xml_node node, const char* attributeName);
// The attribute read as an integer; 0 when the node or attribute is missing
// or holds no number.
int gf_attributeInt(pugi::xml_node node, const char* attributeName);
