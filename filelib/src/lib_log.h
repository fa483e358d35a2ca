#pragma once
// The library's log: printf-style lines on standard output.

namespace zv::krd {

void LibLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zv::krd
