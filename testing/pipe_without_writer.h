#pragma once
// A call that must not wait on a named pipe nobody writes to: it runs on a thread of its own while the test
// holds the pipe without a writer, and counts as returning only if it came back before any writer was opened.
// A call stuck on the pipe fails the test and is freed (a writer and a reader come and go), so the test ends.

#include <chrono>
#include <filesystem>
#include <functional>

#include "testing/wait_until.h"

namespace zv::test {

// Runs call while the pipe at path has no writer; returns whether it returned within bound.
bool ReturnsWithoutWriter(const std::filesystem::path& pipe, const std::function<void()>& call,
                          std::chrono::milliseconds bound = kWaitBound);

}  // namespace zv::test
