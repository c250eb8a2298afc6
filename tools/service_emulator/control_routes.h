// Remote control of a running emulator, for a demo or a test that runs it as
// its own process. Faults never apply below "/_emulator/".
//   GET    /_emulator/requests   the request log, one line per request
//   POST   /_emulator/faults     adds the fault rule in the body (text form)
//   DELETE /_emulator/faults     removes every fault rule
#pragma once

#include "service_emulator/emulator.h"

namespace emu {

// The path prefix of the control routes.
inline constexpr std::string_view kControlPrefix = "/_emulator/";

class ControlRoutes : public RouteModule {
public:
    explicit ControlRoutes(Emulator& emulator) : m_emulator(emulator) {}
    void install(Router& router) override;

private:
    Emulator& m_emulator;
};

} // namespace emu
