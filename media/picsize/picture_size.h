#pragma once
// Picture size of a key frame, read from its sequence parameter set.
//
// Shared by the container library and the media engine so both give the same answers.
// Every function returns true (or 1) with its outputs written, or false (0) with nothing written.
//  - ParseH264SpsSize: the frame must begin 00 00 00 01 followed by an SPS NAL unit (type 7).
//    width = 16 x macroblock columns; height = 16 x map units x (2 - frame_mbs_only_flag), cropping
//    ignored; a height of 1072 is reported as 1080.
//  - ParseH265SpsSize: the first SPS (type 33) after a 00 00 01 start code, VPS/PPS passed over;
//    the uncropped luma size; fails when luma and chroma bit depths differ.
//  - GetResolutionByIFrame: codec 0 parses H.264, any other value H.265; 1 found, 0 not.
// Reads are bounded by the data given and by the end of the NAL unit; nothing is allocated.

#include <cstdint>

namespace zv::picsize {

struct H265SpsSize {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t general_profile_idc = 0;
    uint32_t general_level_idc = 0;
};

bool ParseH264SpsSize(const uint8_t* data, int length, int* width, int* height);
bool ParseH265SpsSize(const uint8_t* data, int length, H265SpsSize* result);
int GetResolutionByIFrame(const uint8_t* frame, int length, int codec, int16_t* height, int16_t* width);

}  // namespace zv::picsize
