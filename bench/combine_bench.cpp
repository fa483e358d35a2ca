// Grid combine speed: DIRADERU_StartCombin on 2 x 2 and 4 x 4 inputs against ffmpeg running the same filter
// graph with the same encoder settings on the same inputs, in the same run. Printed as a ratio of wall times
// (above 1: the engine is faster).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zvgpu/combine/grid_layout.h"
#include "zvgpu/include/zvgpu.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Only the DIRADERU_StartCombin call is timed; setup comes before the clock starts and
// DIRADERU_EndCombin after it is read. A non-zero result gives -1 in place of a time.
double EngineSeconds(const std::vector<std::string>& inputs, int grid, const std::string& output) {
    EngineHandle slot = nullptr;
    // 1280, 720 and 25 appear again in the GridFilterText call of FfmpegSeconds; change both
    // together or the two sides no longer do the same work.
    const VideoDecodeParam video{1280, 720, 0, 25, 0};
    CombineGridParam param{};
    param.inputCount = static_cast<int32_t>(inputs.size());
    param.gridCount = grid;
    DIRADERU_InitOutputAviParam(&slot, output.c_str(), &video, &param);
    std::vector<CombineInputFile> files(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        // The vector's elements start zeroed and the copy stops one byte short of the array, so
        // the path stays terminated; a longer one would be cut off.
        std::strncpy(files[i].path, inputs[i].c_str(), sizeof files[i].path - 1);
        files[i].cell = static_cast<int32_t>(i);
    }
    DIRADERU_InitInputAvisParam(&slot, files.data(), static_cast<int32_t>(files.size()));
    const auto begin = Clock::now();
    const int result = DIRADERU_StartCombin(&slot);
    const double seconds = SecondsSince(begin);
    DIRADERU_EndCombin(&slot);
    return result == 0 ? seconds : -1;
}

// The time covers the whole command, including the start of the shell and of ffmpeg, and is -1
// when the command fails.
double FfmpegSeconds(const std::vector<std::string>& inputs, int grid, const std::string& output) {
    std::vector<int> cells;
    std::string command = "ffmpeg -v error -y";
    for (size_t i = 0; i < inputs.size(); ++i) {
        command += " -i " + inputs[i];
        cells.push_back(static_cast<int>(i));
    }
    std::string graph = zvgpu::combine::GridFilterText(grid, 1280, 720, cells, {25, 1});
    // The graph names its sources [in0], [in1] and so on, while the command line needs ffmpeg's
    // stream labels, so [in3] becomes [3:v]. The closing bracket in the label keeps [in1] from
    // matching [in10].
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string label = "[in" + std::to_string(i) + "]";
        graph.replace(graph.find(label), label.size(), "[" + std::to_string(i) + ":v]");
    }
    // The single quotes keep the shell from interpreting the graph's brackets and separators. 250
    // frames is the length of each input made in main, 10 s at 25 frames a second.
    command += " -filter_complex '" + graph + "' -map '[out]' -frames:v 250 -c:v libx264 -pix_fmt yuv420p" +
               " -me_range 16 -qdiff 4 -qcomp 0.6 -g 50 -bf 3 " + output;
    const auto begin = Clock::now();
    return Run(command) ? SecondsSince(begin) : -1;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / "zv_combine_bench";
    fs::create_directories(folder);
    std::vector<std::string> inputs;
    for (int i = 0; i < 16; ++i) {
        const std::string path = (folder / ("in" + std::to_string(i) + ".mp4")).string();
        // An input already in the folder is reused, and ffmpeg runs only for those not there.
        if (!fs::exists(path) &&
            !Run("ffmpeg -v error -y -f lavfi -i testsrc2=s=640x360:r=25 -frames:v 250 -pix_fmt yuv420p "
                 "-c:v libx264 -preset veryfast " +
                 path)) {
            std::fprintf(stderr, "cannot make the inputs\n");
            return 1;
        }
        inputs.push_back(path);
    }
    std::printf("grid  engine s  ffmpeg s  ratio (ffmpeg / engine)\n");
    for (const int grid : {4, 16}) {
        // The 2 x 2 grid takes the first four of the 16 inputs.
        const std::vector<std::string> used(inputs.begin(), inputs.begin() + grid);
        const double engine = EngineSeconds(used, grid, (folder / "engine.mp4").string());
        const double ffmpeg = FfmpegSeconds(used, grid, (folder / "ffmpeg.mp4").string());
        // The side is printed from the cell count, 4 as 2x2 and 16 as 4x4. A failed engine run
        // shows -1.00 s and a ratio of 0.00.
        std::printf("%2dx%-2d %8.2f  %8.2f  %5.2f\n", grid == 4 ? 2 : 4, grid == 4 ? 2 : 4, engine, ffmpeg,
                    engine > 0 ? ffmpeg / engine : 0.0);
    }
    fs::remove_all(folder);
    return 0;
}
