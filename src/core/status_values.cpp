/*
 * Stores the values shown in the window and asks for a repaint of the bands they appear in. The
 * text writers compare and replace a field under displayMutex, then invalidate after releasing it,
 * so an unchanged value costs no repaint. gf_resetStatusWindow skips the comparison: it overwrites
 * everything it covers and repaints the whole client area once.
 */
#include "core/status_values.h"
#include "core/message_line.h"

StatusWindowState g_statusWindow;
std::atomic<bool> g_windowStateReady{false};

StatusWindowState::StatusWindowState() {
    // g_windowStateReady is defined below g_statusWindow, but its false is a constant
    // initialisation, done before constructors run, so it cannot overwrite this true.
    g_windowStateReady.store(true);
}

StatusWindowState::~StatusWindowState() {
    std::lock_guard lock(displayMutex);
    painter = nullptr;
}

void gf_invalidateBand(StatusBand band) {
    ui::invalidate(gf_bandRect(band));
}

void gf_setStatusText(std::string StatusWindowState::*field, const std::string& value, StatusBand band) {
    bool changed = false;
    {
        std::lock_guard lock(g_statusWindow.displayMutex);
        std::string& stored = g_statusWindow.*field;
        if (stored != value) {
            stored = value;
            changed = true;
        }
    }
    if (changed)
        gf_invalidateBand(band);
}

std::string gf_statusText(std::string StatusWindowState::*field) {
    std::lock_guard lock(g_statusWindow.displayMutex);
    return g_statusWindow.*field;
}

void gf_setStatusParkAirport(const std::string& icao, const std::string& label) {
    bool changed = false;
    {
        std::lock_guard lock(g_statusWindow.displayMutex);
        // Code and label are compared and replaced under one lock, so a reader holding it never
        // sees a new code beside an old label; a changed label alone also repaints.
        if (g_statusWindow.parkAirportIcao != icao || g_statusWindow.parkAirportLabel != label) {
            g_statusWindow.parkAirportIcao = icao;
            g_statusWindow.parkAirportLabel = label;
            changed = true;
        }
    }
    if (changed)
        gf_invalidateBand(StatusBand::parking);
}

void gf_resetStatusWindow() {
    StatusWindowState& w = g_statusWindow;
    w.serviceNotYet.store(1);
    w.userModelKnown.store(1);
    w.timeShiftAvailable.store(1);
    w.rtConnected.store(0);
    w.airportFileOk.store(0);
    w.simConnected.store(0);
    w.flightRunning.store(0);
    w.handmadeFile.store(0);
    w.softStaticMarker.store(0);
    w.avgFitStatic.store(-1.0f);
    w.avgFitLive.store(-1.0f);
    w.trafficLamp.store(g_lampStopped);
    w.weatherLamp.store(g_lampStopped);
    w.trafficUnanswered.store(0);
    w.weatherUnanswered.store(0);
    for (auto* counter : {&w.standUpdates, &w.liveCount, &w.parkedLive, &w.parkedStatic, &w.standCount})
        counter->store(0);
    // Signed atomics, so these two cannot join the pointer list above, which needs one element
    // type.
    w.maxPark.store(0);
    w.qnh.store(0);
    {
        std::lock_guard lock(w.displayMutex);
        for (auto field : {&StatusWindowState::userAircraftTitle, &StatusWindowState::parkAirportName,
                           &StatusWindowState::parkAirportPublisher, &StatusWindowState::qualityText,
                           &StatusWindowState::simulatorText, &StatusWindowState::serviceText,
                           &StatusWindowState::userStand})
            (w.*field).clear();
    }
    gf_resetMessageLine();
    ui::invalidate({0, 0, g_statusWindowWidth, g_statusWindowHeight});
}
