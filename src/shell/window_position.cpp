/*
 * Restores and saves the main window's corner, treating each coordinate by itself, so a bad x does
 * not discard a good y.
 */
#include "shell/window_position.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "platform/ui/ui.h"

#include <pugixml.hpp>

namespace {

bool lf_atLimit(const IntParameter& setting) {
    const std::int32_t value = setting.get();
    return value == setting.minimum || value == setting.maximum;
}

} // namespace

void gf_readWindowPosition() {
    pugi::xml_document document;
    if (!gf_loadParametersDocument(document))
        return;
    gf_readIntParameter(MAIN_WINDOW_X, document, false);
    gf_readIntParameter(MAIN_WINDOW_Y, document, false);
    document.reset();
    for (IntParameter* coordinate : {&MAIN_WINDOW_X, &MAIN_WINDOW_Y}) {
        if (lf_atLimit(*coordinate))
            gf_setIntParameter(*coordinate, coordinate->defaultValue);
    }
}

void gf_saveWindowPosition() {
    // Read before the new position overwrites them, since they are the fallback.
    const int previousX = MAIN_WINDOW_X.get();
    const int previousY = MAIN_WINDOW_Y.get();
    const ui::Point position = ui::windowPosition();
    gf_setIntParameter(MAIN_WINDOW_X, position.x);
    gf_setIntParameter(MAIN_WINDOW_Y, position.y);
    gf_fixWindowPosition(previousX, previousY);
}

void gf_fixWindowPosition(int previousX, int previousY) {
    // A minimised window reported at -32000 is stored clamped as -30000, which is the minimum, so
    // a previous x of 200 is written back.
    if (lf_atLimit(MAIN_WINDOW_X))
        gf_setIntParameter(MAIN_WINDOW_X, previousX);
    if (lf_atLimit(MAIN_WINDOW_Y))
        gf_setIntParameter(MAIN_WINDOW_Y, previousY);
}
