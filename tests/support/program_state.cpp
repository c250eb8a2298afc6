#include "support/program_state.h"

#include "core/exit_request.h"
#include "core/output_file.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/write_failure.h"

namespace test {

void defaultSettings() {
    for (Parameter* setting : gf_allSettings()) {
        if (auto* flag = dynamic_cast<BoolParameter*>(setting))
            flag->store(flag->defaultValue);
        else if (auto* number = dynamic_cast<IntParameter*>(setting))
            number->store(number->defaultValue);
        else if (auto* real = dynamic_cast<FloatParameter*>(setting))
            real->store(real->defaultValue);
        else if (auto* text = dynamic_cast<StringParameter*>(setting))
            text->store(text->defaultValue);
    }
    // The working ranges as a first start derives them from these settings.
    // A traffic run's automatic range leaves the airport mark raised, and
    // with it the Traffic Reader drops every airborne report high above the
    // park airport.
    gf_setLateralRange(LATERAL_RANGE.get());
    g_manualLateralRange.store(0);
    g_autoRangeAtAirport.store(false);
}

void endExit() {
    g_exitSequence = nullptr;
    g_exitReason.store(ExitReason::notYetSet);
    g_exitInProgress.store(0);
    g_closeRequested.store(0);
    g_userClosed.store(0);
    g_readerError.store(0);
    g_restarting.store(false);
}

void healthyDisk() {
    gf_clearWriteFault();
    gf_noteWriteFailure({}, 0);
    g_writeFailed.store(false);
    gf_takeSettingsResetNotice();
}

} // namespace test
