#pragma once
// The periodic worker: one thread that calls ZVThreadRealization again and again, with a pause of 1 ms after
// each turn, until Stop. A turn that finds nothing to do calls IdleUntilWoken, and the pause after it lasts
// until Wake or Stop instead.
//
// A subclass stops the thread in its own destructor (after making its running turn end quickly), since the
// base destructor runs after the subclass's part is gone.

#include <atomic>
#include <memory>
#include <thread>

class CZVThread {
public:
    CZVThread();
    virtual ~CZVThread();
    CZVThread(const CZVThread&) = delete;
    CZVThread& operator=(const CZVThread&) = delete;

    // Starts the worker thread and returns its native handle; when a worker runs already, returns its handle
    // and starts nothing. The argument is not used. Throws std::system_error when no thread can be started.
    std::thread::native_handle_type Start(void* arg = nullptr);
    // Asks the worker to end and, called from another thread, waits until the turn in progress has finished
    // and the thread has ended. Called from the worker's own thread it only asks: the thread ends after the
    // running turn. Always true.
    bool Stop();
    // Ends the pause after the current or next turn at once. Any thread.
    void Wake();

protected:
    // One turn of work. arg is always null.
    virtual void ZVThreadRealization(void* arg) = 0;
    // Called from within a turn: the pause after this turn lasts until Wake or Stop. A Wake that came after
    // the turn began ends the pause at once, so work queued before Wake is never left waiting.
    void IdleUntilWoken();

private:
    struct Control;
    static void Run(CZVThread* self, std::shared_ptr<Control> control);

    std::atomic<std::shared_ptr<Control>> control_;
    std::thread worker_;
};
