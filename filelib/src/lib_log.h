#pragma once
// The library's log lines, on the one log at the information level (standard error), component "filelib".

namespace zv::krd {

void LibLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zv::krd
