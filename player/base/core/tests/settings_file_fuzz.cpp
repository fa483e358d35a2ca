// Fuzz target: a settings file is outside data. Its bytes are loaded, edited, saved and loaded again: the
// second load must give what was set and removed, every other key as the first load read it, and a file
// whose text lost bytes must be kept whole beside it as ".bad".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "player/base/core/ini_file.h"
#include "player/base/core/ini_text_decoding.h"
#include "player/base/core/text_convert.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("zv_settings_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr const wchar_t* kUntouched[][2] = {
    {L"CONFIG", L"MapType"}, {L"CONFIG", L"RecordChn"}, {L"CONFIG", L"Equalize"}, {L"CONFIG", L"[broken"},
    {L"Other", L"Voice"},    {L"config", L"x"},         {L"", L"Language"},       {L"Lang0", L"OK"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path path = Folder() / "SysTemConfig.ini";
    const std::filesystem::path bad = Folder() / "SysTemConfig.ini.bad";
    const std::wstring widePath = StringToWString(path.string());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::filesystem::remove(bad);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const std::optional<zv::IniFile> before = zv::IniFile::Load(widePath);
    std::optional<zv::IniText> text = zv::IniText::Read(widePath);
    Check(before && text);
    text->Set(L"CONFIG", L"Language", L"7");
    text->Set(L"config", L"SnapPath", L"/fuzz/snap");
    text->Remove(L"CONFIG", L"SaveFilePath");
    text->Set(L"Fuzz", L"Key", L"v");
    Check(text->Save(widePath));

    const std::optional<zv::IniFile> after = zv::IniFile::Load(widePath);
    Check(after.has_value());
    Check(after->Get(L"CONFIG", L"Language") == L"7");
    Check(after->Get(L"CONFIG", L"SnapPath") == L"/fuzz/snap");
    Check(!after->Get(L"CONFIG", L"SaveFilePath"));
    Check(after->Get(L"Fuzz", L"Key") == L"v");
    for (const auto& [section, key] : kUntouched)
        Check(after->Get(section, key) == before->Get(section, key));

    const bool lossless = zv::DecodeIniBytes(bytes).lossless;
    Check(std::filesystem::exists(bad) == !lossless);
    if (!lossless) Check(ReadAll(bad) == bytes);
    return 0;
}
