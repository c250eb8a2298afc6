// What the load of a park airport's stand file learns about the file, and
// what the load needs of the park airport it loads for.
//
// The caller (the traffic manager) keeps the summary, which its window
// shows and the save of the learned file reads back, and gives the load
// its frame. Threads: main-loop thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The summary of the park airport's file: its airport_name, publisher and
// altitude parameters, and the learned file the load looked for. Cleared
// (empty texts, altitude 0) before each load, filled by gf_readApf; read when
// the learned file is saved.
struct ApfSummary {
    std::string name;
    std::string publisher;
    std::int32_t altitude = 0; // feet
    // Where the save writes, so that the next load of the same file reads
    // what was saved even when the file's publisher does not match its
    // folder; empty when the load looked for none.
    std::string learnedFile;
};

// What the load needs of the park airport it loads for, and where it hands
// up what it learns on the way. A hand-up left empty is not called.
struct ApfLoadFrame {
    // A park airport is chosen: the load refuses to run without one.
    bool parkAirportSet = false;
    // The file's altitude (feet), as soon as it is read.
    std::function<void(double)> elevationRead;
    // The file was read completely (also when it holds no stands).
    std::function<void()> loaded;
    // The learned file turned the automatic range on: it is computed now.
    std::function<void()> autoLateralRange;
};
