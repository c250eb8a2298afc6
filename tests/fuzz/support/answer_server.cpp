/*
 * Serves canned texts for a fixed set of POST paths. Each request's handler calls back into the
 * server object, which looks the path up in a route table; one mutex guards that table, because
 * the target's thread fills it while the server's thread reads it.
 */
#include "support/answer_server.h"

#include "service_emulator/emulator.h"
#include "traffic_client/rt_request.h"

#include <httplib.h>

#include <cstdlib>

namespace fuzz {

namespace {

class AnswerRoutes : public emu::RouteModule {
public:
    explicit AnswerRoutes(std::function<void(const std::string&, httplib::Response&)> respond)
        : m_respond(std::move(respond)) {}
    void install(emu::Router& router) override {
        for (const char* path : {"/v4/auth", "/v4/deauth", "/v4/nearestmetar", "/v4/weather", "/v4/traffic"})
            router.exact("POST", path, [this, path](const httplib::Request&, httplib::Response& response) {
                m_respond(path, response);
            });
    }

private:
    std::function<void(const std::string&, httplib::Response&)> m_respond;
};

} // namespace

AnswerServer::AnswerServer() : m_emulator(std::make_unique<emu::Emulator>()) {
    m_emulator->add(
        std::make_unique<AnswerRoutes>([this](const std::string& path, httplib::Response& response) {
            std::function<void()> action;
            {
                // The action is copied under the lock but runs after its release, so it may itself
                // call answer() or onRequest() without deadlocking on the mutex. A path nobody has
                // set gets a new entry here, with an empty text and no action.
                std::lock_guard lock(m_mutex);
                Route& route = m_routes[path];
                response.set_content(route.answer, "application/json");
                action = route.action;
            }
            if (action)
                action();
        }));
    // Port 0 lets the system pick a free port, so the URL can be read only after the start.
    m_emulator->start("127.0.0.1", 0);
    ::setenv(g_serviceUrlVariable, m_emulator->url("").c_str(), 1);
    // A proxy set in the environment must never see these requests.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
}

AnswerServer::~AnswerServer() {
    m_emulator->stop();
    ::unsetenv(g_serviceUrlVariable);
}

void AnswerServer::answer(const std::string& path, std::string text) {
    std::lock_guard lock(m_mutex);
    m_routes[path].answer = std::move(text);
}

void AnswerServer::onRequest(const std::string& path, std::function<void()> action) {
    std::lock_guard lock(m_mutex);
    m_routes[path].action = std::move(action);
}

} // namespace fuzz
