#pragma once
// Folder trees of recordings for the folder searches' tests and benchmarks.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zv::search::test {

// Writes a file of the bytes (one byte when none are given), making its folders.
inline void PutFile(const std::string& path, const std::string& bytes = "x") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace zv::search::test
