// Fuzzes parameters.xml as the start of a traffic run reads it: any file is
// read (a broken one kept as parameters.xml.bad, byte for byte), never a
// crash or a hang; every setting is within its limits afterwards; and what
// the load and the window's single saves write back loads again as the same
// values.
#include "core/folders.h"
#include "core/parameter.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "shell/settings_lists.h"
#include "support/fuzz_support.h"
#include "support/program_state.h"
#include "support/temp_folders.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fuzz::check;

// Every setting's value as text, in table order.
std::vector<std::string> lf_values() {
    std::vector<std::string> values;
    for (const Parameter* setting : gf_allSettings()) {
        if (const auto* value = dynamic_cast<const BoolParameter*>(setting))
            values.push_back(value->get() ? "true" : "false");
        else if (const auto* value = dynamic_cast<const IntParameter*>(setting))
            values.push_back(std::to_string(value->get()));
        else if (const auto* value = dynamic_cast<const FloatParameter*>(setting))
            values.push_back(std::to_string(value->get()));
        else if (const auto* value = dynamic_cast<const StringParameter*>(setting))
            values.push_back(value->get());
        else
            values.emplace_back();
    }
    return values;
}

void lf_checkLimits() {
    for (const Parameter* setting : gf_allSettings())
        if (const auto* value = dynamic_cast<const IntParameter*>(setting))
            check(value->get() >= value->minimum && value->get() <= value->maximum,
                  "every whole-number setting is within its limits");
}

// The window saves each setting alone when the user changes it; one input
// saves every eighth of them (which ones the input decides), since each save
// rewrites the whole file.
void lf_saveSome(std::size_t first) {
    std::size_t index = 0;
    for (const Parameter* setting : gf_allSettings()) {
        if (index++ % 8 != first % 8 || setting == &MAX_FIT_FL || setting == &parking_percentage ||
            setting == &CALLSIGN_2_OBJECTID || setting == &ALL_INSTALL_PATH)
            continue;
        if (const auto* value = dynamic_cast<const BoolParameter*>(setting))
            gf_saveBoolParameter(*value);
        else if (const auto* value = dynamic_cast<const IntParameter*>(setting))
            gf_saveIntParameter(*value);
        else if (const auto* value = dynamic_cast<const StringParameter*>(setting))
            gf_saveStringParameter(*value);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    fs::create_directories(g_dataFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(fuzz::text(data, size));
    fs::path bad = g_parametersPath;
    bad += ".bad";
    fs::remove(bad);
    test::writeFile(g_parametersPath, file);
    const bool parses = static_cast<bool>(pugi::xml_document().load_buffer(file.data(), file.size()));
    test::defaultSettings();

    lf_loadSettingsLists();
    lf_checkLimits();
    const std::vector<std::string> loaded = lf_values();
    check(!fs::exists(bad) || test::readFile(bad) == file, "a broken settings file is kept byte for byte");
    check(parses || fs::exists(bad), "a settings file that does not load is kept");

    test::defaultSettings();
    lf_loadSettingsLists();
    check(lf_values() == loaded, "the file the load wrote loads as the same values");

    lf_saveSome(size);
    test::defaultSettings();
    lf_loadSettingsLists();
    check(lf_values() == loaded, "the single saves load as the same values");
    return 0;
}
