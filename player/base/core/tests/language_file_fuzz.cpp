// Fuzz target: the language file is outside data (a user may replace it). Its bytes are read as the language
// file and texts are looked up in every language: each comes back, at most 258 characters long.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zv_language_fuzz_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Naming the file again has it read again.
    zv::SetLanguageFile(StringToWString(file.string()));

    for (const unsigned language : {0u, 2u}) {
        zv::SetLanguageIndex(language);
        for (const wchar_t* key : {L"OK", L"Long", L"", L"[Lang0]"}) {
            if (GetLangString(key).size() > 258) std::abort();
        }
    }
    if (GetLangString(L"OK", L"2").size() > 258) std::abort();
    return 0;
}
