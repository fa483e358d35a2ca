// Writes the password-file fuzz target's seeds: files the program saves for a short and a long password.
//   make_password_fuzz_seeds <seed folder>
#include <filesystem>
#include <string>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/video_password.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    zv::SetInfoDir(StringToWString(folder.string() + "/"));
    for (const std::string& password : {std::string("secret"), std::string(100, 'p')}) {
        SaveUserVideoPasswordToLocalFile(password);
        std::filesystem::rename(GetDeviceKeyFilePath(),
                                folder / ("saved-" + std::to_string(password.size())));
    }
    return 0;
}
