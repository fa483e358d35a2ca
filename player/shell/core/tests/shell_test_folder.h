#pragma once
// A program folder of its own for each test: the settings file, the Info folder and the default output
// folders live there, and the settings record starts from its process-start values.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "player/base/core/program_paths.h"
#include "player/base/core/tests/temp_path.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/system_config.h"

namespace zv::shell::test {

// The standard output of a shell command, without its last line end.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "Congfig");
        std::filesystem::create_directories(folder_ / "Info");
        zv::SetProgramFolder(StringToWString(folder_.string()));
        zv::SetConfigFile(StringToWString(ConfigPath().string()));
        zv::SetInfoDir(StringToWString((folder_ / "Info").string()));
        g_SysTemInfo = SystemConfigInfo();
        zv::PublishSystemInfo();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path ConfigPath() const { return folder_ / "Congfig" / "SysTemConfig.ini"; }

    static std::string ReadBytes(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The file as UTF-16LE with the byte-order mark, lines ended by CR LF.
    static std::string Utf16File(const std::wstring& text) { return "\xFF\xFE" + zv::WideToUtf16Le(text); }
    void WriteConfig(const std::wstring& text) const { WriteBytes(ConfigPath(), Utf16File(text)); }

    std::filesystem::path folder_;
};

}  // namespace zv::shell::test
