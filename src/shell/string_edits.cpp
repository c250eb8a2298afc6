// The callsign and destination boxes.
#include "core/airports.h"
#include "core/log.h"
#include "core/message_line.h"
#include "core/requests.h"
#include "core/setting_controls.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/text_utils.h"
#include "shell/edit_boxes.h"

#include <fmt/format.h>

namespace {

// Callsigns of the traffic service are four to eight characters long.
constexpr std::size_t kShortestCallsign = 4;
constexpr std::size_t kLongestCallsign = 8;
constexpr std::size_t kIcaoCodeLength = 4;

// Characters, not bytes, of a box's text (valid UTF-8): a typed letter
// outside ASCII counts once, as the user sees it.
std::size_t lf_characterCount(std::string_view text) {
    // Every byte except a UTF-8 continuation byte (10xxxxxx) counts. "Ä1B2" is the five bytes C3
    // 84 31 42 32; 84 is skipped, so the result is 4.
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

// An empty box means unblock. Rejected or repeated input puts the stored callsign back into the
// box and leaves the setting and the request alone, so a typing error never changes what is
// blocked.
void lf_blockCallsign() {
    gf_clearMessage();
    const std::string text = gf_editTextUtf8(BLOCK_CALLSIGN.controlId);
    if (text.empty()) {
        if (!BLOCK_CALLSIGN.empty())
            lf_unblockCallsign();
        return;
    }
    const std::size_t length = lf_characterCount(text);
    if (length < kShortestCallsign || length > kLongestCallsign) {
        gf_showMessage(fmt::format("callsign \"{}\" is not valid", text), true);
        gf_showStringParameter(BLOCK_CALLSIGN);
        return;
    }
    // Upper case comes before the comparison: with "ABC123" stored, typing "abc123" is reported as
    // already set and raises no second request.
    const std::string callsign = gf_upperAscii(text);
    if (callsign == BLOCK_CALLSIGN.get()) {
        gf_showMessage(fmt::format("callsign \"{}\" was already set ...", callsign), true);
        gf_showStringParameter(BLOCK_CALLSIGN);
        return;
    }
    // The setting is written before the request is raised, so whoever serves the request finds the
    // new callsign.
    gf_setStringParameter(BLOCK_CALLSIGN, callsign);
    gf_showStringParameter(BLOCK_CALLSIGN);
    gf_enableControl(g_unblockButton, true);
    gf_showMessage(fmt::format("live aircraft with callsign \"{}\" will be blocked", callsign), true);
    gf_raiseRequest(g_blockRequest);
}

void lf_unblockCallsign() {
    // A copy, because the message below still names the callsign after the setting has been
    // emptied.
    const std::string callsign = BLOCK_CALLSIGN.get();
    if (callsign.empty())
        return;
    gf_setStringParameter(BLOCK_CALLSIGN, std::string());
    gf_showStringParameter(BLOCK_CALLSIGN);
    gf_enableControl(g_unblockButton, false);
    gf_showMessage(fmt::format("no more blocking of live aircraft \"{}\"", callsign), true);
    gf_raiseRequest(g_blockRequest);
}

void lf_destinationEntered() {
    gf_clearMessage();
    const std::string text = gf_editTextUtf8(DESTINATION.controlId);
    // Emptying the destination raises no request; it only makes the re-read button usable again,
    // which setting a destination disables.
    if (text.empty()) {
        // Not saved: the next start still knows the destination.
        DESTINATION.store(std::string());
        gf_enableControl(g_reReadButton, true);
        gf_showMessage("destination set to empty", true);
        return;
    }
    if (lf_characterCount(text) != kIcaoCodeLength) {
        gf_showMessage(fmt::format("destination \"{}\" is not valid", text), true);
        gf_showStringParameter(DESTINATION);
        return;
    }
    const std::string code = gf_upperAscii(text);
    if (code == DESTINATION.get()) {
        gf_showMessage(fmt::format("destination \"{}\" was already set ...", code), true);
        gf_showStringParameter(DESTINATION);
        return;
    }
    // The length test accepts four characters of whatever kind; this lookup decides whether they
    // name an airport.
    if (!gf_findAirport(code)) {
        gf_showMessage(fmt::format("destination \"{}\" is unknown ...", code), true);
        gf_showStringParameter(DESTINATION);
        return;
    }
    gf_setDestination(code);
}

// Does not check the code itself: both the destination box and the start-up look the airport up
// first. The start-up then serves the raised request at once instead of leaving it to the main
// loop.
void gf_setDestination(const std::string& icao) {
    gf_setStringParameter(DESTINATION, icao);
    gf_showStringParameter(DESTINATION);
    gf_showMessage(fmt::format("New destination: {}", icao), true);
    gf_raiseRequest(g_destinationRequest);
    gf_enableControl(g_reReadButton, false);
}
