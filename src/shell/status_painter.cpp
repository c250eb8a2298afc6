// The status window's painter: the whole client area from g_statusWindow,
// the settings and the message line, in one pass, on the GUI thread.

#include "core/message_line.h"
#include "core/meta.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "core/version.h"
#include "shell/status_window.h"

#include <fmt/format.h>

namespace {

using namespace colours;

// Private copies of the window's texts for one paint, so drawing needs no lock on them. The
// members are all strings and are filled by position, so their order here is tied to the list in
// lf_copyTexts.
struct TextCopies {
    std::string userAircraftTitle, parkAirportName, parkAirportPublisher, qualityText, simulatorText,
        serviceText, userStand, selectedObjectText, parkAirportIcao, parkAirportLabel, reservedStand,
        offlineLearningFolder;
};

// Holds displayMutex just for the copying, which keeps the texts consistent with one another while
// the slower drawing runs unlocked. Counters and flags are loaded one by one later and may
// therefore be slightly newer than these texts.
TextCopies lf_copyTexts() {
    const StatusWindowState& w = g_statusWindow;
    std::lock_guard lock(w.displayMutex);
    // Positional initialisation: a member added to or moved in TextCopies must be added or moved
    // here too. A mix-up still compiles and shows a text in the wrong place. The result is built
    // before the lock is released.
    return {w.userAircraftTitle, w.parkAirportName,    w.parkAirportPublisher,
            w.qualityText,       w.simulatorText,      w.serviceText,
            w.userStand,         w.selectedObjectText, w.parkAirportIcao,
            w.parkAirportLabel,  w.reservedStand,      w.offlineLearningFolder};
}

// Needs the painter pointer that PaintScope sets; outside a paint it is null. The same holds for
// lf_fill.
void lf_line(int x1, int y1, int x2, int y2, ui::Colour colour) {
    g_statusWindow.painter->line({x1, y1}, {x2, y2}, colour);
}

void lf_fill(const ui::Rect& rect, ui::Colour colour) {
    g_statusWindow.painter->fillRect(rect, colour);
}

ui::Colour lf_greyUnless(bool condition) {
    return condition ? black : grey;
}

// Lays the band backgrounds, then the white separators over them. It has to run before the other
// paint steps, since its fills would cover whatever they had drawn.
void lf_paintFrame() {
    lf_fill(gf_bandRect(StatusBand::header), black);
    lf_fill(gf_bandRect(StatusBand::status), black);
    lf_fill(gf_bandRect(StatusBand::parameters), lightBlue);
    lf_fill(gf_bandRect(StatusBand::parking), black);
    // Green is the state without an error; lf_paintMessageBand fills the band again in red when
    // there is one.
    lf_fill(gf_bandRect(StatusBand::message), green);
    for (int y : {28, 113, 449, 392})
        lf_line(0, y, 880, y, white);
}

void lf_paintHeader() {
    gf_drawText(3, 7, "Version " + gf_formatVersion(g_programVersion), green);
    gf_drawText(390, 7, "ORVL", green);
    gf_drawText(632, 7, g_copyrightLine, green);
}

// Rows are 28 pixels high. The lines at 140, 224 and 308 cross the whole width, while those
// between stop at x 642, so the area to the right forms two blocks of three rows (140 to 224 and
// 224 to 308).
void lf_paintGrid() {
    for (int y : {140, 224, 308})
        lf_line(0, y, 880, y, black);
    for (int y : {168, 196, 252, 280})
        lf_line(0, y, 642, y, black);
    lf_line(642, 140, 642, 308, black);
}

// Paints the simulator lamp with its texts, the scan counts and the service lamp with its texts,
// left to right. Connection flags are loaded once into locals, so a lamp and the texts beside it
// agree even if the state changes during the paint.
void lf_paintStatusBand(const TextCopies& t) {
    const StatusWindowState& w = g_statusWindow;
    const bool simConnected = w.simConnected.load() != 0;
    ui::Colour simColour = red;
    // Red means no connection, yellow a connection without a running flight or without an aircraft
    // title, green both present. The same colour is reused for the simulator text below.
    if (simConnected)
        simColour = (w.flightRunning.load() && !t.userAircraftTitle.empty()) ? green : yellow;
    lf_fill({397, 30, 425, 112}, simColour);
    gf_drawText(398, 63, "Sim", black);

    if (simConnected) {
        std::string line = t.simulatorText;
        // The stand is appended only when known, giving for example "..., user stand A 12" for the
        // stand text "A 12".
        if (!t.userStand.empty())
            line += ", user stand " + t.userStand;
        gf_drawText(5, 35, line, simColour);
        // An unknown model turns the title yellow even while the lamp itself is green.
        gf_drawText(5, 63, t.userAircraftTitle, w.userModelKnown.load() ? simColour : yellow);
    } else {
        // Without a connection the chosen mode is shown instead: the two digits complete "20" to
        // "MSFS 2020" or "MSFS 2024".
        gf_drawText(5, 35, fmt::format("MSFS 20{} mode", MSFS_2020.get() ? "20" : "24"), green);
    }

    // Zero counts as not yet known and shows dots. For liveries the dots are red, for the two
    // airport counts below just yellow.
    const std::int64_t liveries = w.liveryCount.load();
    if (liveries > 0)
        gf_drawText(5, 91, fmt::format("# liveries: {}", liveries), green);
    else
        gf_drawText(5, 91, "# liveries: ...", red);
    const std::uint32_t simaddon = w.simaddonCount.load();
    // A count alone does not give green here: with simaddonOk unset, the number is shown in
    // yellow.
    if (simaddon > 0)
        gf_drawText(141, 91, fmt::format("# {}: {}", "simaddon", simaddon),
                    w.simaddonOk.load() ? green : yellow);
    else
        gf_drawText(141, 91, std::string("# ") + "simaddon" + ": ...", yellow);
    const std::uint32_t thirdparty = w.thirdpartyCount.load();
    if (thirdparty > 0)
        gf_drawText(278, 91, fmt::format("# thirdp: {}", thirdparty), green);
    else
        gf_drawText(278, 91, "# thirdp: ...", yellow);

    const bool rtConnected = w.rtConnected.load() != 0;
    // Logged in is not enough for green: a service that stopped answering
    // shows as a failure at once, not when its aircraft have run out.
    const bool weatherAnswers = w.weatherUnanswered.load() == 0;
    const bool trafficAnswers = w.trafficUnanswered.load() == 0;
    // serviceNotYet takes precedence over the connection state. Its black matches the band's
    // background and the black "RT" label, so the lamp seems absent until the service has its
    // turn. Otherwise green needs the login and answers from both weather and traffic.
    lf_fill({425, 30, 453, 112},
            w.serviceNotYet.load() ? black : (rtConnected && weatherAnswers && trafficAnswers ? green : red));
    gf_drawText(430, 63, "RT", black);
    if (rtConnected) {
        gf_drawText(458, 35, t.serviceText, green);
        const std::uint32_t weather = w.weatherLamp.load();
        // A stopped lamp shows no word at all. Any other state shows it, in green just for
        // g_lampOk with answers coming in; a lamp at g_lampOk whose requests go unanswered turns
        // yellow. Traffic below follows the same rule.
        if (weather != g_lampStopped)
            gf_drawText(458, 63, "Weather", weather == g_lampOk && weatherAnswers ? green : yellow);
        const std::uint32_t traffic = w.trafficLamp.load();
        if (traffic != g_lampStopped)
            gf_drawText(458, 91, "Traffic", traffic == g_lampOk && trafficAnswers ? green : yellow);
    }
    // Drawn after both fills because the two lamps meet at x 425; a later fill could cover the
    // divider.
    lf_line(425, 29, 425, 112, black);
}

// Adds the numbers to the right of the "Weather" and "Traffic" words, on the same text heights 63
// and 91, and leaves them out without a service connection.
void lf_paintServiceValues() {
    const StatusWindowState& w = g_statusWindow;
    if (!w.rtConnected.load())
        return;
    const std::uint32_t weather = w.weatherLamp.load();
    const std::int32_t qnh = w.qnh.load();
    // An idle lamp still shows the last value, unlike the other states. A qnh below 1 is taken as
    // no value and hidden.
    if ((weather == g_lampOk || weather == g_lampIdle) && qnh >= 1)
        gf_drawText(642, 63, fmt::format("qnh: {:4}", qnh), green);
    const std::uint32_t traffic = w.trafficLamp.load();
    if (traffic == g_lampOk || traffic == g_lampIdle)
        gf_drawText(642, 91, fmt::format("live: {:3}", w.liveCount.load()), green);
}

// "s" unless the count is 1 or negative.
std::string lf_counted(const char* word, long long count) {
    return std::string(word) + gf_pluralS(count);
}

// Text heights come from the row of the setting a label belongs to, so moving a setting's row
// moves its label along. Yellow mostly marks a choice that deserves notice, grey one that does not
// apply.
void lf_paintLabelsUpperRows(const TextCopies& t) {
    const int r119 = ALL_INSTALL_PATH.row, r147 = LIG_AUTOMATIC.row, r175 = SCAN_AIRPORTS.row,
              r203 = MATCHING_DEPTH.row;
    gf_drawText(25, r119, "Install path:", lf_greyUnless(MSFS_2020.get()));

    // Yellow while a rescan is requested. lf_scanDone switches the request off after the scan and
    // invalidates this band, which brings the label back to black; the airport scan label works
    // alike.
    gf_drawText(25, r147, "Scan for liveries", SCAN_LIVERIES.get() ? yellow : black);
    gf_drawText(237, r147, "Automatic", black);
    gf_drawText(343, r147, "Prioritize", black);
    gf_drawText(450, SUPPRESS_STUB.row, "STUB", lf_greyUnless(SUPPRESS_STUB.get()));
    gf_drawText(672, LOG.row, "Log", black);
    gf_drawText(768, ALWAYS_ON_TOP.row, "Stay on top", ALWAYS_ON_TOP.get() ? yellow : black);

    gf_drawText(25, r175, "Scan for addon airports", SCAN_AIRPORTS.get() ? yellow : black);
    const std::uint32_t copied = g_statusWindow.offlineLearningCount.load();
    // Nothing is shown for zero. The plural ending follows the count: 1 gives "1 airport in ...",
    // 3 gives "3 airports in ...".
    if (copied >= 1)
        gf_drawText(
            217, r175,
            fmt::format("{} airport{} in {} folder", copied, gf_pluralS(copied), t.offlineLearningFolder),
            yellow);
    gf_drawText(672, NAV_LIGHTS_WHILE_PARKED.row, "Nav lights", black);
    gf_drawText(768, LEARN_SOFT.row, "Learn Soft", black);

    gf_drawText(5, r203, "Max aircraft matching depth", black);
    gf_drawText(253, LIGHT_AIRCRAFT.row, "Optional:", black);
    // These three labels ask the control itself whether it is enabled rather than testing a
    // setting, so they follow gf_enableControl without a rule of their own.
    gf_drawTextEnabled(343, LIGHT_AIRCRAFT.row, "Light aircraft", ui::isEnabled(LIGHT_AIRCRAFT.controlId));
    gf_drawTextEnabled(450, HELICOPTERS.row, "Helicopters", ui::isEnabled(HELICOPTERS.controlId));
    gf_drawTextEnabled(556, HIGH_PERF_AIRCRAFT.row, "FighterJets",
                       ui::isEnabled(HIGH_PERF_AIRCRAFT.controlId));
    // Uses the same condition by which lf_enableRunControls enables the CALLSIGN_OBJECTIDS
    // control, so label and control grey together.
    gf_drawText(672, CALLSIGN_OBJECTIDS.row, "objectids", lf_greyUnless(MSFS_2020.get()));
    // The colours are the reverse of the other check boxes: here it is the switched-off state that
    // stands out in yellow.
    gf_drawText(768, GUID_CHANGES.row, "GUID changes", GUID_CHANGES.get() ? black : yellow);
}

void lf_paintLabelsMiddleRows(const TextCopies& t) {
    // Read once, so that all the time shift labels in the right-hand block turn grey or black
    // together within one paint.
    const bool timeShift = g_statusWindow.timeShiftAvailable.load() != 0;
    const int r231 = LATERAL_RANGE.row;
    gf_drawText(5, r231, "Traffic injection", black);
    gf_drawText(167, r231, "radius:", black);
    gf_drawText(260, r231, "nm,  or", black);
    gf_drawText(343, AUTO_RANGE.row, "auto range", black);
    // The height limit belongs to the automatic range, so its label and unit are greyed while
    // AUTO_RANGE is off.
    gf_drawText(430, AUTO_RANGE_ABOVE_HEIGHT.row, "ah:", lf_greyUnless(AUTO_RANGE.get()));
    gf_drawText(510, AUTO_RANGE_ABOVE_HEIGHT.row, "ft", lf_greyUnless(AUTO_RANGE.get()));
    gf_drawText(672, TIME_SHIFT_HOURS.row, "Sim Time", lf_greyUnless(timeShift));
    // The unit agrees with the number in the edit field beside it: 1 reads "hour", 2 reads
    // "hours". Days and minutes are built the same way.
    gf_drawText(788, TIME_SHIFT_HOURS.row, lf_counted("hour", TIME_SHIFT_HOURS.get()),
                lf_greyUnless(timeShift));

    const int r259 = BLOCK_CALLSIGN.row;
    gf_drawText(5, r259, "Callsigns", black);
    gf_drawText(172, r259, "block:", black);
    gf_drawText(440, CALLSIGN_2_OBJECTID.row, "oid:", black);
    // Both tests are needed: the setting may hold entries while no text for a selected one has
    // been stored, and a leftover text must not show once the setting is empty.
    if (!CALLSIGN_2_OBJECTID.empty() && !t.selectedObjectText.empty())
        gf_drawText(556, CALLSIGN_2_OBJECTID.row, t.selectedObjectText, black);
    gf_drawText(652, TIME_SHIFT_DAYS.row, "Time shift:", lf_greyUnless(timeShift));
    gf_drawText(788, TIME_SHIFT_DAYS.row, lf_counted("day", TIME_SHIFT_DAYS.get()), lf_greyUnless(timeShift));

    const int r287 = COLLISION_USER_GND.row;
    gf_drawText(5, r287, "Collision avoidance", black);
    gf_drawText(237, r287, "User ground", black);
    gf_drawText(343, COLLISION_USER_AIR.row, "User air", black);
    gf_drawText(450, COLLISION_LIVE_PARKED_GND.row, "Live X parked", black);
    gf_drawText(672, KEEP_SIM_TIME_PAR.row, "Save", lf_greyUnless(timeShift));
    gf_drawText(788, TIME_SHIFT_MINS.row, lf_counted("minute", TIME_SHIFT_MINS.get()),
                lf_greyUnless(timeShift));
}

// Grey tells the user that a limit still has its default value, yellow that it was changed.
ui::Colour lf_greyAtDefault(const IntParameter& setting) {
    return setting.get() == setting.defaultValue ? grey : yellow;
}

// RT_PARKTRAFFIC_ONLY greys most of the parking labels, as those settings then have no bearing. It
// is read once, so the whole group changes together.
void lf_paintLabelsParkingRows() {
    const StatusWindowState& w = g_statusWindow;
    const bool busy = w.parkingBusy.load() != 0;
    const bool parkOnly = RT_PARKTRAFFIC_ONLY.get();
    const int r315 = CUSTOM_MAX_PARK.row;
    gf_drawText(5, r315, busy ? "Airport parking active" : "Airport parking", busy ? yellow : black);
    gf_drawText(217, r315, "generic max park:", lf_greyAtDefault(CUSTOM_MAX_PARK));
    gf_drawText(536, MAX_LIVE.row, "max live:", lf_greyAtDefault(MAX_LIVE));

    const int r343 = AIRPORT_RANGE.row;
    const std::int32_t minutes = w.minutesToRenewal.load();
    // The countdown needs a loaded airport and no parking work in progress. INITIAL_LOAD_ONLY
    // suppresses it unless RT_PARKTRAFFIC_ONLY is set as well. Of the minutes, 1 to 19 are shown;
    // 0 and 20 or more are not.
    if (w.parkAirportLoaded.load() && !busy && (!INITIAL_LOAD_ONLY.get() || parkOnly) && minutes >= 1 &&
        minutes < 20)
        gf_drawText(5, r343, fmt::format("(next in {} min)", minutes), black);
    gf_drawText(139, DESTINATION.row, "destination:", black);
    gf_drawText(303, r343, "range:", black);
    gf_drawText(393, r343, "nm", black);
    gf_drawText(440, AIRPORT_HEIGHT.row, "height above gnd:", black);
    gf_drawText(621, AIRPORT_HEIGHT.row, "ft", black);

    const ui::Colour parking = parkOnly ? grey : black;
    gf_drawText(25, PARK_FAKE.row, "Fake", parking);
    gf_drawText(91, WEEK.row, "Week", parking);
    gf_drawText(171, PARK_SOFT.row, "Soft", parking);
    gf_drawText(264, parking_percentage.row, "wanted: ", parking);
    gf_drawText(363, parking_percentage.row, "%", parking);
    // RT_PARKTRAFFIC_ONLY is tested first, so the label is grey even when INITIAL_LOAD_ONLY is on
    // and would otherwise make it yellow.
    gf_drawText(450, INITIAL_LOAD_ONLY.row, "ILO",
                parkOnly ? grey : (INITIAL_LOAD_ONLY.get() ? yellow : black));
    gf_drawText(506, MAX_FIT_FL.row, "Max fit:", parking);
    gf_drawText(662, RT_PARKTRAFFIC_ONLY.row, "PT only", black);
}

// Leaves the band black without a parking airport. Otherwise it writes two lines of text, cut down
// to the airport label alone when the airport file is not usable.
void lf_paintParkingBand(const TextCopies& t) {
    if (t.parkAirportIcao.empty())
        return;
    const StatusWindowState& w = g_statusWindow;
    // The top of the text is variable; the second line follows 28 pixels below, so a top of 400
    // puts it at 428.
    const int line1 = static_cast<int>(w.parkingTextTop.load());
    const int line2 = line1 + 28;
    const bool fileOk = w.airportFileOk.load() != 0;
    gf_drawText(5, line1, t.parkAirportLabel, fileOk ? green : yellow);
    // The label has been drawn in yellow by now; the details after this point would describe a
    // file that did not load properly.
    if (!fileOk)
        return;
    const bool parkOnly = RT_PARKTRAFFIC_ONLY.get();
    // The leading blank separates the name from the label drawn before it. A handmade file adds "
    // (h)" after the publisher, as in " Name, Publisher (h), wk=3".
    gf_drawText(85, line1,
                fmt::format(" {}, {}{}, wk={}", t.parkAirportName, t.parkAirportPublisher,
                            w.handmadeFile.load() ? " (h)" : "", w.trafficWeek.load()),
                green);
    if (w.softStaticMarker.load())
        gf_drawText(370, line1, "*S*", green);
    if (!parkOnly)
        gf_drawText(430, line1, fmt::format("qf: {}", t.qualityText), green);
    // Red marks a reservation that is set but not valid; without a reservation the place stays
    // empty.
    if (!t.reservedStand.empty())
        gf_drawText(571, line1, fmt::format("reserved stand: {}", t.reservedStand),
                    w.reservedStandValid.load() ? green : red);
    gf_drawText(748, line1, fmt::format("# updates: {:4}", w.standUpdates.load()), green);

    gf_drawText(5, line2, fmt::format("# stands: {:3}", w.standCount.load()), green);
    gf_drawText(111, line2, fmt::format("parked live: {:3}", w.parkedLive.load()), green);
    const float fitLive = w.avgFitLive.load();
    // An average of zero is treated as no average and left out, as for the static one below.
    if (fitLive > 0.0f)
        gf_drawText(249, line2, "average fit: " + gf_formatOneDecimal(fitLive), green);
    // Loaded once because three decisions below rest on it: whether the static count shows,
    // whether a limit is printed, and its number. Separate loads could contradict each other
    // within one paint.
    const std::int32_t maxPark = w.maxPark.load();
    if (maxPark > 0) {
        gf_drawText(430, line2, fmt::format("parked static: {:3}", w.parkedStatic.load()), green);
        const float fitStatic = w.avgFitStatic.load();
        // The static average is also left out while WEEK is on, though the static count before it
        // stays.
        if (!WEEK.get() && fitStatic > 0.0f)
            gf_drawText(571, line2, "average fit: " + gf_formatOneDecimal(fitStatic), green);
    }
    // A limit of 120 with 80 percent reads "max park: 120 (=80 %)"; zero is replaced by words.
    // With RT_PARKTRAFFIC_ONLY the whole entry is dropped.
    if (!parkOnly)
        gf_drawText(708, line2,
                    maxPark != 0 ? fmt::format("max park: {:3} (={} %)", maxPark, w.maxParkPercent.load())
                                 : std::string("no max park live"),
                    green);
}

// Copies both texts under the message line's own mutex and draws after releasing it, so threads
// that post messages do not wait for the drawing.
void lf_paintMessageBand() {
    std::string information, error;
    {
        std::lock_guard lock(g_messageLine.mutex);
        information = g_messageLine.information;
        error = g_messageLine.error;
    }
    // An error wins over an information text, which is not drawn but stays stored and can reappear
    // once the error is cleared. The red fill must come before the text, as it covers the green
    // laid by lf_paintFrame.
    if (!error.empty()) {
        lf_fill(gf_bandRect(StatusBand::message), red);
        gf_drawText(3, 455, error, yellow);
    } else if (!information.empty()) {
        gf_drawText(3, 455, information, yellow);
    }
}

// Clears the painter pointer however the paint ends.
struct PaintScope {
    // Publishes the painter in g_statusWindow, where the drawing helpers find it without a
    // parameter. Just the address is kept, so the painter must outlive the scope.
    explicit PaintScope(ui::Painter& painter) { g_statusWindow.painter = &painter; }
    ~PaintScope() { g_statusWindow.painter = nullptr; }
    // A copy would reset the pointer when destroyed, possibly in the middle of a paint, and the
    // next lf_line or lf_fill would use null.
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
};

} // namespace

void gf_drawTextEnabled(int x, int y, const std::string& text, bool enabled) {
    gf_drawText(x, y, text, enabled ? black : grey);
}

void gf_paintStatusWindow(ui::Painter& painter) {
    // Declared before any drawing, so the pointer is valid for all the steps below and is cleared
    // even if one of them throws.
    PaintScope scope(painter);
    const TextCopies texts = lf_copyTexts();
    // The order matters from here on: backgrounds first, then grid and texts, since later drawing
    // covers earlier drawing.
    lf_paintFrame();
    lf_paintHeader();
    lf_paintGrid();
    lf_paintStatusBand(texts);
    lf_paintServiceValues();
    lf_paintLabelsUpperRows(texts);
    lf_paintLabelsMiddleRows(texts);
    lf_paintLabelsParkingRows();
    lf_paintParkingBand(texts);
    lf_paintMessageBand();
}
