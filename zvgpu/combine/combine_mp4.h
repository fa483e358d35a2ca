#pragma once
// The grid combiner of media files: up to sixteen files decoded side by side, each scaled into its cell of a
// black canvas, encoded as H.264 or H.265 into one file, in one blocking run.

#include <string>
#include <vector>

#include "zvgpu/include/zvgpu.h"

namespace zvgpu::combine {

class CCombineMp4 {
public:
    CCombineMp4(std::string outputPath, const VideoDecodeParam& video, const CombineGridParam& grid);

    // Copies count input records (1 to 16, each path ending within its 520 bytes). false for anything else.
    bool SetInputs(const CombineInputFile* inputs, int count);
    // The whole run: 0 when the combine ran, 1 when it failed.
    int startEncode();

private:
    struct Input;
    int Run(std::vector<Input>& inputs);

    std::string outputPath_;
    VideoDecodeParam video_;
    CombineGridParam grid_;
    std::vector<std::string> paths_;
    std::vector<int> cells_;
};

}  // namespace zvgpu::combine
