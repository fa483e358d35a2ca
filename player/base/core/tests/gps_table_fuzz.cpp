// Fuzz target: "GPS/table.txt" is outside data. The first two bytes give the number of points to read (little
// endian), the rest is the table; positions are then corrected with what was loaded, and a failed load must
// leave a grid that corrects nothing.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/base/core/gps_correction.h"
#include "player/base/core/text_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path table =
        std::filesystem::temp_directory_path() / ("zv_gps_table_fuzz_" + std::to_string(::getpid()) + ".txt");
    if (size < 2) return 0;
    const int count = data[0] | (data[1] << 8);
    std::ofstream(table, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));

    const bool loaded = zv::LoadGpsOffsetTableFrom(StringToWString(table.string()), count);
    for (const auto& [lon, lat] : {std::pair{116.3, 39.9}, {72.0, 10.0}, {72.05, 10.05}, {137.9, 54.9}}) {
        double outLon = 0;
        double outLat = 0;
        const int result = CorrectGpsByTable(lon, lat, outLon, outLat);
        if (result != 0 && result != -2) std::abort();
        if (result == -2 && (outLon != lon || outLat != lat)) std::abort();
        // An empty grid (all zero) has every estimate leave it.
        if (!loaded && result != -2) std::abort();
    }
    return 0;
}
