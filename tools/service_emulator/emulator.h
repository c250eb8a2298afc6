// The service emulator: one loopback HTTP server for the outside services the
// program talks to (the maker's download server now; the traffic service's
// API joins as another route module).
//
// A route module adds its routes to a Router: exact paths for any method, and
// path prefixes for GET (a folder of files). Every request goes through one
// wrapper that records it in the request log and applies the fault plan, so
// a new module gets logging and fault injection for free. Routing matches
// plain strings; no regular expression ever runs on a request path.
//
// Threads: start() runs the server on a thread of its own; handlers run on the
// server's worker threads. A hang or a stall waits on the emulator's stop
// signal, so stop() (and the destructor) always end promptly.
#pragma once

#include "service_emulator/faults.h"
#include "service_emulator/request_log.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The HTTP library stays out of this header: it is large, and every test that
// starts an emulator includes it.
namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace emu {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class Router {
public:
    // One path, one method ("GET", "POST", ...). A request body is read
    // before the handler runs.
    void exact(std::string method, std::string path, Handler handler);
    // Every GET (and HEAD) path that begins with prefix.
    void prefix(std::string prefix, Handler handler);

private:
    friend class Emulator;
    struct Route {
        std::string method; // exact routes only
        std::string path;   // the exact path or the prefix
        Handler handler;
    };
    std::vector<Route> m_exact;
    std::vector<Route> m_prefix;
};

class RouteModule {
public:
    virtual ~RouteModule() = default;
    virtual void install(Router& router) = 0;
};

class Emulator {
public:
    Emulator();
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Adds a module's routes; only before start().
    void add(std::unique_ptr<RouteModule> module);
    // Binds host:port (port 0: a free port) and serves on a thread of its
    // own. Answers the bound port; throws std::runtime_error when the address
    // cannot be bound.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    // Wakes every hanging request and stops the server. Idempotent.
    void stop();

    int port() const { return m_port; }
    // "http://host:port" followed by path.
    std::string url(std::string_view path = "/") const;
    FaultPlan& faults() { return m_faults; }
    RequestLog& requests() { return m_requests; }

    // Waits up to ms milliseconds (ms < 0: without limit) or until stop();
    // false when stopped. For handlers that must wait.
    bool waitUnlessStopped(int ms);

private:
    void serve(const Handler& handler, const httplib::Request& request, httplib::Response& response);
    void respond(const Handler& handler, const std::optional<Fault>& fault, const httplib::Request& request,
                 httplib::Response& response);
    void record(const httplib::Request& request, const httplib::Response& response, std::string fault);
    void cutBody(const Fault& fault, httplib::Response& response);
    // Answers whether the request was handled here (the library's "handled").
    bool preRoute(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<httplib::Server> m_server;
    Router m_router;
    std::vector<std::unique_ptr<RouteModule>> m_modules;
    FaultPlan m_faults;
    RequestLog m_requests;
    std::string m_host;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

} // namespace emu
