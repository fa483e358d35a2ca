#pragma once
// The queue that carries calls to the map page: filled from any thread, drained by a timer of the UI
// thread while the page is ready, all waiting calls in one run.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "player/pages/core/map_scripts.h"

namespace zv::maps {

// What the queue drains into: the browser that shows the page.
class MapScriptRunner {
public:
    virtual ~MapScriptRunner() = default;
    // The main frame has finished loading the current page.
    virtual bool IsBrowserReady() const = 0;
    virtual void ExecuteScript(const std::wstring& text) = 0;
};

class MapScriptQueue {
public:
    // Above this many waiting calls the position updates are dropped, then the oldest other calls; the
    // convert flag and the language a fresh page needs are kept.
    static constexpr std::size_t kLimit = 100;
    // The timer period of the UI thread's drain.
    static constexpr unsigned kTickMs = 20;

    // Any thread.
    void QueueScript(MapScript script);
    // Drops the waiting calls but the settings (convert flag, language), which a page not ready yet still
    // needs: a play stopped before the page is ready must not leave it in its built-in language.
    void ClearScriptQueue();
    std::size_t Size() const;

    // One tick of the UI thread: trims an overfull queue, then, when the runner reports a ready page,
    // runs every waiting call in one script, in order. Returns how many calls ran.
    std::size_t ScriptTimerProc(MapScriptRunner& runner);

    // The calls joined into one script; one call that throws does not keep the others from running.
    static std::wstring JoinScripts(const std::deque<MapScript>& scripts);

private:
    void TrimLocked();

    mutable std::mutex lock_;
    std::deque<MapScript> scripts_;
};

}  // namespace zv::maps
