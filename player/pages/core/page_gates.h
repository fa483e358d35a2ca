#pragma once
// The two guards of the driving-record page: one disk search at a time, and one timeline double click at a
// time. Each is a flag under its own lock; the search's is taken on the UI thread and given back by the
// search thread.

#include <mutex>

namespace zv::pages {

class SearchGate {
public:
    // False while a search runs; else the search is marked running.
    bool TryStart();
    void Finish();
    bool Running() const;

private:
    mutable std::mutex lock_;
    bool busy_ = false;
};

class DoubleClickGate {
public:
    enum class Start {
        kStart,       // the double click is served
        kTimeError,   // a time play is being set up: the operator is told
        kAlreadyBusy  // a double click is being served: logged only
    };
    Start Begin();
    // The time play's jobs are being built (between the wait and the hand-over).
    void SetTimelinePlay(bool on);
    // Every way out of a served double click.
    void End();
    bool Busy() const;

private:
    mutable std::mutex lock_;
    bool busy_ = false;
    bool timelinePlay_ = false;
};

}  // namespace zv::pages
