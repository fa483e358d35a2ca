#pragma once
// Crash reports: glog's failure signal handler writes a report into the log folder when the program
// crashes. It runs on an alternate signal stack, so that a thread that overflowed its stack is reported too.

#include <string>

namespace zv {

// Installs the failure handler, writing "crash-<start time>.txt" into logFolder (a path ending in "/") when
// there is something to write. From then on the handler runs on an alternate signal stack, which the calling
// thread gets now and every thread the process starts later gets when it starts.
void InstallCrashReport(const std::string& logFolder);

}  // namespace zv
