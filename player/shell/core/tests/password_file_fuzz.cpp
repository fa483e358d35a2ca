// Fuzz target: the saved password file "Info/devicekey.dat" is outside data. Its bytes are read as the file
// and deciphered under a host key: the cipher bytes stay within the file's limit, and a password comes back
// only from a whole cipher text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/video_password.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("zv_password_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        zv::SetInfoDir(StringToWString(path.string() + "/"));
        return path;
    }();
    std::ofstream(GetDeviceKeyFilePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const std::vector<uint8_t> cipher = GetLocalSavedPasswordContent();
    if (cipher.size() > 260 || (!cipher.empty() && cipher.size() * 2 != size)) std::abort();
    // The key of the name "0", which every computer tries last; derived once, as it takes a while.
    static const std::vector<uint8_t> key = [] {
        std::vector<uint8_t> bytes(32);
        DeriveKey("0", bytes.data());
        return bytes;
    }();
    bool ok = false;
    const std::vector<uint8_t> plain = AesDecrypt(cipher, key.data(), &ok);
    if (ok && (cipher.empty() || cipher.size() % 16 != 0 || plain.size() >= cipher.size())) std::abort();
    return 0;
}
