// service_emulator: the outside services on loopback, for the demo and for
// manual runs of the program.
//
//   service_emulator [--host H] [--port N] [--port-file F] [--downloads DIR]
//                    [--traffic SCENARIO.json] [--log F|-] [--fault PATH:EFFECTS]...
//
// --port 0 (the default) takes a free port. The chosen address is printed as
// "listening on http://HOST:PORT" once the server accepts connections (and
// the port alone written to --port-file), so a script can point
// ORVL_DOWNLOAD_URL at "http://HOST:PORT/downloads/" and ORVL_SERVICE_URL at
// "http://HOST:PORT" (the traffic service, with --traffic). Runs until SIGINT
// or SIGTERM.
#include "service_emulator/control_routes.h"
#include "service_emulator/download_routes.h"
#include "service_emulator/emulator.h"
#include "service_emulator/traffic_routes.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string portFile;
    std::string downloads;
    std::string traffic;
    std::string log;
    std::vector<emu::Fault> faults;
};

[[noreturn]] void lf_usage(const std::string& problem) {
    std::cerr << "service_emulator: " << problem << "\n"
              << "usage: service_emulator [--host H] [--port N] [--port-file F] [--downloads DIR]\n"
              << "                        [--traffic SCENARIO.json] [--log F|-] [--fault "
                 "PATH:EFFECT[,EFFECT...]]...\n"
              << "effects: status=N delay=MS hang hang=MS truncate=BYTES stall=BYTES drop empty malformed\n"
              << "         answer=N times=N method=M\n";
    std::exit(2);
}

Options lf_parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h")
            lf_usage("the loopback stand-in for the download server and the traffic service");
        if (i + 1 >= argc)
            lf_usage("missing value after " + name);
        const std::string value = argv[++i];
        if (name == "--host") {
            options.host = value;
        } else if (name == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (*end != 0 || port < 0 || port > 65535)
                lf_usage("bad port " + value);
            options.port = static_cast<int>(port);
        } else if (name == "--port-file") {
            options.portFile = value;
        } else if (name == "--downloads") {
            options.downloads = value;
        } else if (name == "--traffic") {
            options.traffic = value;
        } else if (name == "--log") {
            options.log = value;
        } else if (name == "--fault") {
            std::string error;
            auto fault = emu::parseFault(value, error);
            if (!fault)
                lf_usage(error);
            options.faults.push_back(std::move(*fault));
        } else {
            lf_usage("unknown option " + name);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = lf_parseOptions(argc, argv);

    // Block the stop signals before any thread starts, so that only sigwait
    // below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    emu::Emulator emulator;
    std::ofstream logFile;
    if (options.log == "-") {
        emulator.requests().echoTo(&std::cout);
    } else if (!options.log.empty()) {
        logFile.open(options.log, std::ios::app);
        if (!logFile)
            lf_usage("cannot open log file " + options.log);
        emulator.requests().echoTo(&logFile);
    }
    if (!options.downloads.empty())
        emulator.add(std::make_unique<emu::DownloadRoutes>(options.downloads));
    emulator.add(std::make_unique<emu::ControlRoutes>(emulator));
    for (const auto& fault : options.faults)
        emulator.faults().add(fault);

    try {
        if (!options.traffic.empty())
            emulator.add(
                std::make_unique<emu::TrafficRoutes>(emulator, emu::Scenario::fromFile(options.traffic)));
        const int port = emulator.start(options.host, options.port);
        if (!options.portFile.empty())
            std::ofstream(options.portFile) << port << "\n";
        std::cout << "listening on " << emulator.url("") << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "service_emulator: " << e.what() << "\n";
        return 1;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    emulator.stop();
    emulator.requests().echoTo(nullptr);
    return 0;
}
