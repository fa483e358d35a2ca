// Fuzz target: a folder's "FilePlayOrder.csv" is outside data. Its bytes are read as the order file of a
// folder: every row found names a file other than the order file, under its own name, with a play id
// between 1 and the number of lines.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/base/core/text_convert.h"
#include "player/play/core/folder_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv_play_order_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / zv::play::kFilePlayOrderName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    FileOrderMap order;
    if (zv::play::GetDirectoryFillesPlayOrder(StringToWString(folder.string()), &order) != 0) std::abort();
    const auto lines = static_cast<int>(std::count(data, data + size, '\n')) + 1;
    for (const auto& [name, info] : order) {
        if (name != info.fileName || name == zv::play::kFilePlayOrderName) std::abort();
        if (info.filePlayId < 1 || info.filePlayId > lines) std::abort();
    }
    return 0;
}
