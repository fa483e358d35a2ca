// Fuzz target: any bytes as a ".grec" file, opened, read to the end, sought and read again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/pxn/grec_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In the run's own temporary folder, which the test run removes.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("grec_fuzz_" + std::to_string(getpid()) + ".grec"))
            .string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    zv::pxn::GrecFile file;
    if (!file.Open(path)) return 0;
    zv::pxn::GrecRecord record;
    uint64_t sum = 0;
    while (file.Read(record)) {
        if (record.size > 0) sum += record.data[0] + record.data[record.size - 1];
    }
    if (file.SeekKeyFrame(file.Header().startUs + 1000000)) {
        for (int i = 0; i < 4 && file.Read(record); ++i) sum += record.size;
    }
    return static_cast<int>(sum & 0);
}
