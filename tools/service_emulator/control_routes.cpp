/*
 * Lets a client read the request log and change the fault plan over HTTP, through handlers that
 * work directly on the emulator's own log and plan, so a change affects requests served
 * afterwards.
 */
#include "service_emulator/control_routes.h"
#include <httplib.h>

namespace emu {

void ControlRoutes::install(Router& router) {
    const std::string prefix(kControlPrefix);
    // The emulator records a request after its handler has run, so the answer does not list this
    // request itself.
    router.exact("GET", prefix + "requests", [this](const httplib::Request&, httplib::Response& response) {
        std::string text;
        for (const auto& record : m_emulator.requests().records())
            text += record.line() + "\n";
        response.set_content(text, "text/plain");
    });
    router.exact("POST", prefix + "faults",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     std::string error;
                     auto fault = parseFault(request.body, error);
                     // A rule that cannot be parsed leaves the plan unchanged, and the parser's
                     // message goes back to the client.
                     if (!fault) {
                         response.status = 400;
                         response.set_content(error + "\n", "text/plain");
                         return;
                     }
                     m_emulator.faults().add(std::move(*fault));
                     response.set_content("ok\n", "text/plain");
                 });
    router.exact("DELETE", prefix + "faults", [this](const httplib::Request&, httplib::Response& response) {
        m_emulator.faults().clear();
        response.set_content("ok\n", "text/plain");
    });
}

} // namespace emu
