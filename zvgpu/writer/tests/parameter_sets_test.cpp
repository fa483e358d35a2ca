// The parameter sets taken from a key frame: which units, in which order, with which start codes.
#include <gtest/gtest.h>

#include <vector>

#include "zvgpu/writer/parameter_sets.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame and the exact bytes expected from it; the expected start codes have four bytes even
// where the frame's have three.
struct Case {
    const char* name;
    int videoType;
    Bytes frame;
    Bytes sets;
};

// Compares whole byte strings, so a wrong order, a lost payload byte or a start code of the wrong
// length each fails.
TEST(ParameterSets, KeepsTheCodecsParameterSetsInStreamOrder) {
    const Case cases[] = {
        {"h264 sps pps idr",
         0,
         {0, 0, 0, 1, 0x67, 0xAA, 0xBB, 0, 0, 1, 0x68, 0xCC, 0, 0, 1, 0x65, 0xDD},
         {0, 0, 0, 1, 0x67, 0xAA, 0xBB, 0, 0, 0, 1, 0x68, 0xCC}},
        {"h264 sei first, pps last",
         0,
         {0, 0, 1, 0x06, 0x11, 0, 0, 0, 1, 0x67, 0x22, 0, 0, 1, 0x68},
         {0, 0, 0, 1, 0x67, 0x22, 0, 0, 0, 1, 0x68}},
        {"h264 empty unit", 0, {0, 0, 1, 0, 0, 1, 0x67, 0xAA}, {0, 0, 0, 1, 0x67, 0xAA}},
        {"h264 p frame", 0, {0, 0, 0, 1, 0x41, 0x9A, 0x12}, {}},
        {"start code at the very end", 0, {0xAA, 0, 0, 1}, {}},
        {"h265 vps sps pps idr",
         1,
         {0,    0, 0, 1, 0x40, 0x01, 0x0C, 0, 0, 1, 0x42, 0x01,
          0xAA, 0, 0, 1, 0x44, 0x01, 0xBB, 0, 0, 1, 0x26, 0x01},
         {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0, 0, 0, 1, 0x42, 0x01, 0xAA, 0, 0, 0, 1, 0x44, 0x01, 0xBB}},
        {"h264 read as h265", 1, {0, 0, 0, 1, 0x67, 0xAA, 0, 0, 1, 0x68, 0xBB}, {}},
        {"other video type", 2, {0, 0, 0, 1, 0x67, 0xAA}, {}},
    };
    // In "h264 read as h265", 0x67 and 0x68 shift down to types 51 and 52, outside 32 to 34, so
    // nothing is kept. In "start code at the very end" the search stops before position 1, as no
    // byte follows the code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zvgpu::CollectParameterSets(c.frame.data(), c.frame.size(), c.videoType), c.sets);
    }
}

}  // namespace
