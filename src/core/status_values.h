// The status window's shared values: what every subsystem shows in the
// window, and the band each value is drawn in.
//
// The main window is a fixed 880 x 476 client area in five bands: header,
// status (lights, simulator, service, counts), parameter panel (the setting
// controls and their labels), parking and the message line. One state
// object, g_statusWindow, holds a copy of every value the window shows; the
// painter (shell/status_window.h) draws all of it from there.
//
// Threads: the painter runs on the GUI thread only. Every other thread (the
// simulator link, the two readers, the start-up thread and main loop, the
// exit thread) stores a shown value here and invalidates the band that shows
// it, and only when the value changed; it never draws. Numbers and flags are
// atomics, each written and read whole; texts are replaced under the display
// mutex and the painter copies them under it before drawing. The message
// line's texts live in g_messageLine under their own mutex.
#pragma once

#include "platform/ui/ui.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The client area's bands; writers invalidate the one that shows a value.
enum class StatusBand { header, status, parameters, parking, message };

inline constexpr int g_statusWindowWidth = 880;
inline constexpr int g_statusWindowHeight = 476;

constexpr ui::Rect gf_bandRect(StatusBand band) {
    switch (band) {
    case StatusBand::header:
        return {0, 0, 880, 28};
    case StatusBand::status:
        return {0, 28, 880, 112};
    case StatusBand::parameters:
        return {0, 112, 880, 392};
    case StatusBand::parking:
        return {0, 392, 880, 448};
    case StatusBand::message:
        return {0, 448, 880, 476};
    }
    return {};
}

// Asks the window to repaint the band (erasing it); any thread.
void gf_invalidateBand(StatusBand band);

// The lamp states of the two readers.
inline constexpr std::uint32_t g_lampOk = 1;      // fresh QNH / live aircraft present
inline constexpr std::uint32_t g_lampIdle = 2;    // not fresh / none
inline constexpr std::uint32_t g_lampStopped = 3; // the reader is not running

class StatusWindowState {
public:
    StatusWindowState();
    virtual ~StatusWindowState();
    StatusWindowState(const StatusWindowState&) = delete;
    StatusWindowState& operator=(const StatusWindowState&) = delete;

    // The painter of the paint in progress; set and cleared by the painter
    // on the GUI thread, null outside a paint.
    ui::Painter* painter = nullptr;

    // Guards the texts below.
    mutable std::mutex displayMutex;
    std::string userAircraftTitle;    // simulator link
    std::string parkAirportName;      // the airport_name of the park airport's file (traffic manager)
    std::string parkAirportPublisher; // park-airport load
    std::string qualityText;          // park-airport load
    std::string simulatorText;        // simulator link, at connection
    std::string serviceText;          // traffic client at login: "RT {} license, {} day{} left"
    std::string userStand;            // simulator link; empty when none
    std::string selectedObjectText;   // traffic manager: the answer to a typed callsign
    // Window copies of the park airport's own values, so the painter never
    // reads the main loop's strings: the ICAO code (empty while there is no
    // park airport), its label from the airports list and the reserved stand.
    std::string parkAirportIcao;
    std::string parkAirportLabel;
    std::string reservedStand;
    // The offline-learning folder of the add-on airport scan (TBLO, TBLO2024).
    std::string offlineLearningFolder;

    std::atomic<float> avgFitStatic{-1.0f};
    std::atomic<float> avgFitLive{-1.0f};
    std::atomic<std::int64_t> liveryCount{-1};
    std::atomic<std::uint32_t> parkingTextTop{399};
    std::atomic<std::uint32_t> standUpdates{0};
    std::atomic<std::uint32_t> liveCount{0};
    std::atomic<std::uint32_t> simaddonCount{0};
    std::atomic<std::uint32_t> thirdpartyCount{0};
    std::atomic<std::int32_t> maxPark{0};
    std::atomic<std::uint32_t> maxParkPercent{0};
    std::atomic<std::uint32_t> parkedLive{0};
    std::atomic<std::uint32_t> parkedStatic{0};
    std::atomic<std::int32_t> qnh{0};
    std::atomic<std::uint32_t> standCount{0};
    std::atomic<std::int32_t> minutesToRenewal{0};
    std::atomic<std::uint8_t> handmadeFile{0};
    std::atomic<std::uint8_t> serviceNotYet{1};
    std::atomic<std::uint8_t> rtConnected{0}; // window copy of g_rtConnected
    std::atomic<std::uint8_t> airportFileOk{0};
    std::atomic<std::uint8_t> simConnected{0};
    std::atomic<std::uint8_t> flightRunning{0};
    std::atomic<std::uint8_t> userModelKnown{1};
    std::atomic<std::uint8_t> simaddonOk{1};
    std::atomic<std::uint8_t> softStaticMarker{0};
    std::atomic<std::uint8_t> reservedStandValid{0};
    std::atomic<std::uint8_t> timeShiftAvailable{1};
    std::atomic<std::uint32_t> trafficLamp{g_lampStopped};
    std::atomic<std::uint32_t> weatherLamp{g_lampStopped};
    // The reader's last request got no answer from the traffic service (it
    // could not be reached, or sent nothing); cleared by the next answer.
    // Written by each reader; while one is set the RT light is red and that
    // reader's lamp text yellow, whatever the lamp values say.
    std::atomic<std::uint8_t> trafficUnanswered{0};
    std::atomic<std::uint8_t> weatherUnanswered{0};
    // Window copies of g_parkAirportLoaded, g_parkingBusy and the traffic
    // week of the park airport's file (RT_traffic_week).
    std::atomic<std::uint8_t> parkAirportLoaded{0};
    std::atomic<std::uint8_t> parkingBusy{0};
    std::atomic<std::int32_t> trafficWeek{0};
    // Airport files the add-on scan copied for offline learning.
    std::atomic<std::uint32_t> offlineLearningCount{0};
};

// The window's state. Constructed before main; program lifetime.
extern StatusWindowState g_statusWindow;
// Set as the last step of g_statusWindow's construction; the window set-up
// waits for it.
extern std::atomic<bool> g_windowStateReady;

// Writers of shown values: store, and invalidate the band only when the
// value changed. Any thread.
template <typename T, typename V>
void gf_setStatusValue(std::atomic<T>& field, V value, StatusBand band) {
    if (field.exchange(static_cast<T>(value)) != static_cast<T>(value))
        gf_invalidateBand(band);
}
void gf_setStatusText(std::string StatusWindowState::*field, const std::string& value, StatusBand band);
// A copy of a text field, taken under the display mutex.
std::string gf_statusText(std::string StatusWindowState::*field);
// The park airport shown in the parking band (empty code: none); the label
// is the airports list's label of the code.
void gf_setStatusParkAirport(const std::string& icao, const std::string& label);

// The restart's reset of the shown values of a traffic run (the counts of
// the start-up, the selected object's text and the renewal minutes stay).
void gf_resetStatusWindow();
