// The traffic service for the fuzz targets: the service emulator's server on
// a free loopback port, answering each request of API v4 with whatever text
// the target set for its path, and ORVL_SERVICE_URL pointing at it. The
// readers then take a fuzzed answer exactly as they take the service's:
// through their own request, the transfer frame and their answer code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace emu {
class Emulator;
}

namespace fuzz {

class AnswerServer {
public:
    AnswerServer();
    ~AnswerServer();
    AnswerServer(const AnswerServer&) = delete;
    AnswerServer& operator=(const AnswerServer&) = delete;

    // The answer to every later request of the path ("/v4/auth", ...); an
    // empty text until set.
    void answer(const std::string& path, std::string text);
    // Runs on the server's thread when a request of the path arrives, before
    // it is answered; a reader's stop flag can be raised there, so that a
    // reader skips its pause after that request.
    void onRequest(const std::string& path, std::function<void()> action);

private:
    struct Route {
        std::string answer;
        std::function<void()> action;
    };
    std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::unique_ptr<emu::Emulator> m_emulator;
};

} // namespace fuzz
