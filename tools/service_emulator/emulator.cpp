#include "service_emulator/emulator.h"
#include "service_emulator/control_routes.h"

#include <fmt/format.h>
#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace emu {

namespace {

constexpr const char* kFaultHeader = "X-Emulator-Fault";

// Whether serve() recorded the request this worker thread is answering; a
// worker answers one request at a time, and the logger runs right after.
thread_local bool t_recorded = false;
// The fault of the request this worker thread is answering.
thread_local const Fault* t_currentFault = nullptr;

// Sets the worker's current fault for one handler call.
class CurrentFault {
public:
    explicit CurrentFault(const Fault& fault) { t_currentFault = &fault; }
    ~CurrentFault() { t_currentFault = nullptr; }
    CurrentFault(const CurrentFault&) = delete;
    CurrentFault& operator=(const CurrentFault&) = delete;
};

// A body no JSON reader accepts: cut in half, then an unbalanced tail.
void lf_spoilBody(httplib::Response& response) {
    std::string body = response.body.substr(0, response.body.size() / 2) + "\x01}{";
    std::string type = response.get_header_value("Content-Type");
    response.set_content(body, type.empty() ? "application/json" : type.c_str());
}

// httplib keys its routes by std::regex; an escaped literal path makes that a
// plain comparison whose depth depends on the pattern, not on the request.
std::string lf_literalPattern(std::string_view path) {
    std::string pattern;
    for (char c : path) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

std::size_t lf_bodyBytes(const httplib::Response& response) {
    return response.body.empty() ? response.content_length_ : response.body.size();
}

} // namespace

const Fault* currentFault() {
    return t_currentFault;
}

void Router::exact(std::string method, std::string path, Handler handler) {
    m_exact.push_back({std::move(method), std::move(path), std::move(handler)});
}

void Router::prefix(std::string prefix, Handler handler) {
    m_prefix.push_back({"GET", std::move(prefix), std::move(handler)});
}

Emulator::Emulator() : m_server(std::make_unique<httplib::Server>()) {
    // Short keep-alive: a finished client's idle connection must not hold up
    // stop() for long.
    m_server->set_keep_alive_timeout(1);
    // Requests that never reached serve() (another method on an unknown
    // path) are recorded once answered.
    m_server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        if (!t_recorded)
            record(request, response, {});
        t_recorded = false;
    });
}

Emulator::~Emulator() {
    stop();
}

void Emulator::add(std::unique_ptr<RouteModule> module) {
    module->install(m_router);
    m_modules.push_back(std::move(module));
}

int Emulator::start(const std::string& host, int port) {
    if (m_thread.joinable())
        throw std::runtime_error("emulator already started");
    // GET and HEAD are routed here (they carry no body); other methods go to
    // httplib's routing, which reads the body first.
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return preRoute(request, response) ? httplib::Server::HandlerResponse::Handled
                                           : httplib::Server::HandlerResponse::Unhandled;
    });
    for (const auto& route : m_router.m_exact) {
        if (route.method == "GET")
            continue;
        auto handler = [this, &route](const httplib::Request& request, httplib::Response& response) {
            serve(route.handler, request, response);
        };
        const std::string pattern = lf_literalPattern(route.path);
        if (route.method == "POST")
            m_server->Post(pattern, handler);
        else if (route.method == "PUT")
            m_server->Put(pattern, handler);
        else if (route.method == "DELETE")
            m_server->Delete(pattern, handler);
        else
            throw std::runtime_error("emulator: unsupported method " + route.method);
    }
    m_host = host;
    m_port = port == 0 ? m_server->bind_to_any_port(host) : (m_server->bind_to_port(host, port) ? port : -1);
    if (m_port <= 0)
        throw std::runtime_error(fmt::format("emulator: cannot listen on {}:{}", host, port));
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "Emulator");
        m_server->listen_after_bind();
        m_listenEnded.store(true);
    });
    return m_port;
}

void Emulator::stop() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (!m_thread.joinable())
        return;
    // httplib ignores stop() until its accept loop runs, and start() may have
    // returned before the server thread got there.
    while (!m_server->is_running() && !m_listenEnded.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server->stop();
    m_thread.join();
}

std::string Emulator::url(std::string_view path) const {
    return fmt::format("http://{}:{}{}", m_host, m_port, path);
}

bool Emulator::waitUnlessStopped(int ms) {
    std::unique_lock lock(m_stopMutex);
    if (ms < 0) {
        m_stopSignal.wait(lock, [this] { return m_stopping; });
        return false;
    }
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

bool Emulator::preRoute(const httplib::Request& request, httplib::Response& response) {
    if (request.method != "GET" && request.method != "HEAD")
        return false;
    for (const auto& route : m_router.m_exact) {
        if (route.method == "GET" && route.path == request.path) {
            serve(route.handler, request, response);
            return true;
        }
    }
    for (const auto& route : m_router.m_prefix) {
        if (request.path.starts_with(route.path)) {
            serve(route.handler, request, response);
            return true;
        }
    }
    serve([](const httplib::Request&, httplib::Response& r) { r.status = 404; }, request, response);
    return true;
}

// The one path of every routed request: faults around the handler, and the
// request recorded before httplib writes the answer, so that a client never
// sees an answer whose request is not in the log yet.
void Emulator::serve(const Handler& handler, const httplib::Request& request, httplib::Response& response) {
    const bool controlled = request.path.starts_with(kControlPrefix);
    const auto fault = controlled ? std::nullopt : m_faults.take(request.method, request.path);
    respond(handler, fault, request, response);
    if (response.status == -1)
        response.status = 200;
    record(request, response, fault ? fault->effects() : std::string());
    t_recorded = true;
}

void Emulator::respond(const Handler& handler, const std::optional<Fault>& fault,
                       const httplib::Request& request, httplib::Response& response) {
    if (!fault) {
        handler(request, response);
        return;
    }
    response.set_header(kFaultHeader, fault->effects());
    if (fault->delayMs > 0 && !waitUnlessStopped(fault->delayMs))
        return;
    if (fault->hang) {
        waitUnlessStopped(fault->hangMs);
        response.status = 503;
        return;
    }
    if (fault->status > 0) {
        response.status = fault->status;
        response.set_content(fmt::format("emulated status {}\n", fault->status), "text/plain");
        return;
    }
    {
        CurrentFault current(*fault);
        handler(request, response);
    }
    if (fault->empty)
        response.body.clear();
    if (fault->malformed)
        lf_spoilBody(response);
    if (fault->truncateAt >= 0 || fault->stallAt >= 0)
        cutBody(*fault, response);
}

void Emulator::record(const httplib::Request& request, const httplib::Response& response, std::string fault) {
    const auto question = request.target.find('?');
    m_requests.record({request.method, request.path,
                       question == std::string::npos ? std::string() : request.target.substr(question + 1),
                       response.status, lf_bodyBytes(response), std::move(fault)});
}

// The full length is announced, but only part of the body is sent; then the
// connection is closed (truncate) or left silent until stop (stall).
void Emulator::cutBody(const Fault& fault, httplib::Response& response) {
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    const bool stall = fault.stallAt >= 0;
    const std::size_t keep = std::min<std::size_t>(
        body->size(), static_cast<std::size_t>(stall ? fault.stallAt : fault.truncateAt));
    std::string type = response.get_header_value("Content-Type");
    if (type.empty())
        type = "application/octet-stream";
    response.set_content_provider(
        body->size(), type,
        [this, body, keep, stall](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (offset < keep) {
                const std::size_t n = std::min(length, keep - offset);
                return sink.write(body->data() + offset, n);
            }
            if (stall)
                waitUnlessStopped(-1);
            return false;
        });
}

} // namespace emu
