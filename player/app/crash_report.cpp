#include "player/app/crash_report.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <glog/logging.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <new>

namespace {

// The report file, named by the start time, made only when there is something to write (open and write are
// safe inside a signal handler).
char g_crashReportPath[4096];
int g_crashReport = -1;

void WriteCrashReport(const char* data, size_t size) {
    if (g_crashReport < 0)
        g_crashReport = ::open(g_crashReportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_crashReport >= 0 && ::write(g_crashReport, data, size) < 0) return;
}

// Room for the handler, its stack trace and the symbols it looks up.
constexpr size_t kSignalStackBytes = 256 * 1024;
std::atomic<bool> g_signalStacks{false};

// The alternate signal stack of one thread, given up when the thread ends.
class SignalStack {
public:
    SignalStack() {
        void* memory = ::mmap(nullptr, kSignalStackBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kSignalStackBytes;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(memory, kSignalStackBytes);
            return;
        }
        memory_ = memory;
    }
    ~SignalStack() {
        if (!memory_) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(memory_, kSignalStackBytes);
    }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

private:
    void* memory_ = nullptr;
};

void UseSignalStack() {
    thread_local SignalStack stack;
}

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* StartWithSignalStack(void* start) {
    const ThreadStart call = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    UseSignalStack();
    return call.routine(call.argument);
}

}  // namespace

// Every thread of the process, whoever starts it (the toolkit, SDL, FFmpeg, the program's own), passes here:
// once crash reports are on, it gets its signal stack before it runs.
extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread,
                                                                     const pthread_attr_t* attr,
                                                                     void* (*routine)(void*),
                                                                     void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!g_signalStacks.load(std::memory_order_acquire)) return real(thread, attr, routine, argument);
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (!start) return real(thread, attr, routine, argument);
    const int result = real(thread, attr, &StartWithSignalStack, start);
    if (result != 0) delete start;
    return result;
}

namespace zv {

void InstallCrashReport(const std::string& logFolder) {
    char name[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(name, sizeof name, "crash-%Y%m%d-%H%M%S.txt", &local);
    std::snprintf(g_crashReportPath, sizeof g_crashReportPath, "%s%s", logFolder.c_str(), name);
    google::InstallFailureSignalHandler();
    google::InstallFailureWriter(&WriteCrashReport);
    // glog installs its handler for the normal stack: move it onto the alternate one.
    for (const int signal : {SIGSEGV, SIGILL, SIGFPE, SIGABRT, SIGBUS}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_sigaction == nullptr) continue;
        action.sa_flags |= SA_ONSTACK;
        ::sigaction(signal, &action, nullptr);
    }
    UseSignalStack();
    g_signalStacks.store(true, std::memory_order_release);
}

}  // namespace zv
