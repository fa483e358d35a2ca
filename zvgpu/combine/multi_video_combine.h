#pragma once
// The grid combiner of live streams: up to sixteen raw H.264/H.265 streams pushed access unit by access unit,
// each decoded and laid into its cell of a black canvas, encoded into one file step by step. The caller makes
// every call of one object from one thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "zvgpu/combine/combine_pipeline.h"
#include "zvgpu/include/zvgpu.h"

namespace zvgpu::combine {

class CMultiVideoCombine {
public:
    CMultiVideoCombine(std::string outputPath, const VideoDecodeParam& output, const CombineGridParam& grid);
    ~CMultiVideoCombine();

    // Opens the output file and its encoder: 0 or a negative code (-1 for a size or rate below 1).
    int OpenOutput();
    // Copies the inputs' records (1 to 16, their cells inside the grid), opens a decoder per input and builds
    // the grid: 0 or a negative code; -1 for bad counts or cells.
    int InitInputs(const CombineInputStream* inputs, int count);
    // One access unit of an input (null data drains that input's decoder): 0 when a picture went into the
    // grid, AVERROR(EAGAIN) when the decoder wants more, -1 for an input that is not open.
    int DecodeMultiVideoFrame(int input, const uint8_t* data, int size, int frameType);
    // Feeds the input's last picture again, padded to a multiple of 16 in both directions with its last
    // column and row: 0 or a negative code; -1 when the input has no picture yet or is not open.
    int DecodeMultiVideoInputLastFrame(int input);
    // Encodes every picture the grid gives out for now: 0 or a negative code.
    int EncodeToMultiVideo();
    // Flushes the grid, drains the encoder and writes the trailer: 0 or a negative code.
    int UnitMultiVideo();

private:
    struct Input;
    Input* OpenedInput(int input) const;
    // Hands input index's stored picture to the grid as a picture of width x height, timed by its counter.
    int Feed(int index, Input& in, int width, int height);

    std::string outputPath_;
    VideoDecodeParam output_;
    CombineGridParam grid_;
    std::vector<std::unique_ptr<Input>> inputs_;
    CombinePipeline pipeline_;
};

}  // namespace zvgpu::combine
