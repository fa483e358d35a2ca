#pragma once
// Paths in the system's temporary folder that belong to this test process alone.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace zv::shell::test {

inline std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("zv" + std::to_string(getpid()) + "-" + name);
}

}  // namespace zv::shell::test
