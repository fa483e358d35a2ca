#pragma once
// The media engine's one-time start (its video output and network layers) on a thread of its own: started
// while the main frame is built, it is done before a recording given to the program opens, instead of on the
// path to that recording's first picture.

#include <thread>

class EngineWarmUp {
public:
    // Makes a live decoder without a window on the warm-up's thread and ends it there.
    EngineWarmUp();
    // Waits for the warm-up.
    ~EngineWarmUp();
    EngineWarmUp(const EngineWarmUp&) = delete;
    EngineWarmUp& operator=(const EngineWarmUp&) = delete;

private:
    std::thread thread_;
};
