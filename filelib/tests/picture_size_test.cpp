// Picture size from the parameter sets, judged against FFmpeg's own reading of real streams and
// against hand-made parameter sets.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "filelib/include/zv_file_lib.h"
#include "filelib/tests/test_support.h"
#include "media/picsize/picture_size.h"

namespace {

using filelib_test::FixtureDir;
using filelib_test::ReadBytes;

// The last value of each field that the trace_headers filter printed.
std::map<std::string, long> TraceFields(const std::filesystem::path& path) {
    std::map<std::string, long> fields;
    std::ifstream f(path);
    std::string line;
    // A matching line ends in a position, a field name, its raw bits and the decimal value; other
    // lines of the trace are passed over, and a missing file gives an empty map.
    const std::regex field(R"(\]\s+\d+\s+(\w+)\s+[01]+\s+=\s+(-?\d+)\s*$)");
    std::smatch m;
    while (std::getline(f, line)) {
        if (std::regex_search(line, m, field)) fields.emplace(m[1], std::stol(m[2]));  // first SPS wins
    }
    return fields;
}

struct Size {
    int width;
    int height;
};

// Both outputs start as -7, so a call that fails without writing them leaves 65529 in each field
// of the returned Size. The result check is not fatal, and a Size comes back either way.
Size Parse(const std::vector<uint8_t>& frame, int codec, int expect_result = 1) {
    int16_t h = -7;
    int16_t w = -7;
    EXPECT_EQ(ZV_GetResolutionByIFrame(frame.data(), static_cast<int>(frame.size()), codec, &h, &w),
              expect_result);
    return Size{static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
}

TEST(PictureSize, RealH264StreamsAgreeWithFfmpeg) {
    for (const char* name : {"baseline_176x144.h264", "main_640x360.h264", "high_1920x1080.h264",
                             "high444_352x288.h264", "high_1280x720.h264", "interlaced_720x576.h264"}) {
        SCOPED_TRACE(name);
        const auto path = FixtureDir() / "picsize" / name;
        auto fields = TraceFields(path.string() + ".trace");
        // operator[] below would add a 0 for a missing name, so the test stops here rather than
        // compare with made-up sizes.
        ASSERT_TRUE(fields.count("pic_width_in_mbs_minus1")) << "no SPS in FFmpeg's trace";
        const int width = 16 * (fields["pic_width_in_mbs_minus1"] + 1);
        // A map unit is one macroblock row of a frame if the flag is 1, and of a field if it is 0:
        // a stored 67 gives 16 * 68 * 1 = 1088, and 17 with a flag of 0 gives 16 * 18 * 2 = 576.
        const int height =
            16 * (fields["pic_height_in_map_units_minus1"] + 1) * (2 - fields["frame_mbs_only_flag"]);
        const Size got = Parse(ReadBytes(path), 0);
        EXPECT_EQ(got.width, width);
        EXPECT_EQ(got.height, height);
    }
    // 1920 x 1080 is coded as 1088 lines and stays 1088.
    EXPECT_EQ(Parse(ReadBytes(FixtureDir() / "picsize" / "high_1920x1080.h264"), 0).height, 1088);
    EXPECT_EQ(Parse(ReadBytes(FixtureDir() / "picsize" / "interlaced_720x576.h264"), 0).height, 576);
}

TEST(PictureSize, RealHevcStreamsAgreeWithFfmpeg) {
    for (const char* name : {"hevc8_416x240.hevc", "hevc10_1280x720.hevc", "hevc8_1920x1080.hevc"}) {
        SCOPED_TRACE(name);
        const auto path = FixtureDir() / "picsize" / name;
        auto fields = TraceFields(path.string() + ".trace");
        ASSERT_TRUE(fields.count("pic_width_in_luma_samples")) << "no SPS in FFmpeg's trace";
        const Size got = Parse(ReadBytes(path), 1);
        EXPECT_EQ(got.width, fields["pic_width_in_luma_samples"]);
        EXPECT_EQ(got.height, fields["pic_height_in_luma_samples"]);
    }
}

// Writes the bits of a parameter set and packs them as a NAL unit with emulation prevention.
class BitWriter {
public:
    void Bits(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>((value >> i) & 1));
    }
    // Unsigned Exp-Golomb: v + 1 in binary, after as many zeros as it has digits beyond the first.
    // For v = 3 the code is 4, len is 2 and 00100 is written; the 64-bit sum keeps the largest v
    // from wrapping to 0.
    void Ue(uint32_t v) {
        const uint64_t code = uint64_t{v} + 1;
        int len = 0;
        while ((code >> len) > 1) ++len;
        Bits(0, len);
        Bits(code, len + 1);
    }
    // Positive values take the odd codes and the rest the even ones: 41 becomes 81, -37 becomes 74
    // and 0 stays 0.
    void Se(int32_t v) {
        Ue(v > 0 ? static_cast<uint32_t>(2 * v - 1) : static_cast<uint32_t>(-2 * int64_t{v}));
    }
    // Packs a copy of the bits, highest first. The prefix goes out as given, neither escaped nor
    // counted in the run of zeros.
    std::vector<uint8_t> Nal(std::vector<uint8_t> prefix) const {
        std::vector<uint8_t> raw;
        std::vector<uint8_t> bits = bits_;
        bits.push_back(1);  // rbsp stop bit
        while (bits.size() % 8) bits.push_back(0);
        for (size_t i = 0; i < bits.size(); i += 8) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b) byte = static_cast<uint8_t>((byte << 1) | bits[i + b]);
            raw.push_back(byte);
        }
        int zeros = 0;
        for (uint8_t byte : raw) {
            // 00 00 and then a byte of 0 to 3 could pass for a start code or an escape, so a 3 is
            // put between. 00 00 00 becomes 00 00 03 00, where the last zero counts as the first
            // of a new run.
            if (zeros >= 2 && byte <= 3) {
                prefix.push_back(3);
                zeros = 0;
            }
            prefix.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return prefix;
    }

private:
    std::vector<uint8_t> bits_;
};

struct H264Sps {
    int profile = 66;
    int chroma_format_idc = 1;
    bool scaling_lists = false;
    int width_mbs = 20;
    int height_map_units = 15;
    bool frame_mbs_only = true;
    int crop_bottom = 0;
    std::vector<uint8_t> prefix = {0, 0, 0, 1, 0x67};
};

// The fields must stand in the order of the standard, since nothing marks where one ends: a field
// too many or too few shifts the reading of those behind it.
std::vector<uint8_t> MakeH264Sps(const H264Sps& s) {
    BitWriter w;
    w.Bits(s.profile, 8);
    w.Bits(0, 8);
    w.Bits(40, 8);
    w.Ue(0);
    // Profiles 66 and 77 carry none of these fields and go straight on to
    // log2_max_frame_num_minus4.
    if (s.profile >= 100) {
        w.Ue(s.chroma_format_idc);
        if (s.chroma_format_idc == 3) w.Bits(0, 1);
        w.Ue(0);
        w.Ue(0);
        w.Bits(0, 1);
        w.Bits(s.scaling_lists, 1);
        if (s.scaling_lists) {
            const int lists = s.chroma_format_idc == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i) {
                w.Bits(1, 1);
                const int size = i < 6 ? 16 : 64;
                // The scale starts at 8 and runs 49, 12, 53, 16 and so on. A 0 would end the list
                // early, and a reader would take the deltas left over for later fields.
                for (int j = 0; j < size; ++j) w.Se(j % 2 ? -37 : 41);  // never reaches a next scale of 0
            }
        }
    }
    w.Ue(0);  // log2_max_frame_num_minus4
    w.Ue(0);  // pic_order_cnt_type
    w.Ue(2);
    w.Ue(1);  // max_num_ref_frames
    w.Bits(0, 1);
    w.Ue(s.width_mbs - 1);
    w.Ue(s.height_map_units - 1);
    w.Bits(s.frame_mbs_only, 1);
    if (!s.frame_mbs_only) w.Bits(0, 1);
    w.Bits(1, 1);
    w.Bits(s.crop_bottom > 0, 1);
    if (s.crop_bottom > 0) {
        w.Ue(0);
        w.Ue(0);
        w.Ue(0);
        // The offset counts pairs of lines in a 4:2:0 frame, so 8 lines are written as 4.
        w.Ue(s.crop_bottom / 2);
    }
    w.Bits(0, 1);
    std::vector<uint8_t> nal = w.Nal(s.prefix);
    for (uint8_t b : {0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80}) nal.push_back(b);  // a PPS follows
    return nal;
}

TEST(PictureSize, HandMadeH264ParameterSets) {
    struct Case {
        const char* name;
        H264Sps sps;
        int result;
        int width;
        int height;
    };
    // 67 rows make 16 * 67 = 1072 lines, yet 1080 is expected; the 68 rows of the cropped case
    // stay 1088.
    H264Sps rows1072;
    rows1072.width_mbs = 120;
    rows1072.height_map_units = 67;
    H264Sps scaling;
    scaling.profile = 100;
    scaling.scaling_lists = true;
    scaling.width_mbs = 40;
    scaling.height_map_units = 30;
    H264Sps scaling444 = scaling;
    scaling444.profile = 244;
    scaling444.chroma_format_idc = 3;
    H264Sps cropped;
    cropped.profile = 77;
    cropped.height_map_units = 68;
    cropped.crop_bottom = 8;
    H264Sps interlaced;
    interlaced.width_mbs = 45;
    interlaced.height_map_units = 18;
    interlaced.frame_mbs_only = false;
    H264Sps threeByte;
    threeByte.prefix = {0, 0, 1, 0x67};
    H264Sps notSps;
    notSps.prefix = {0, 0, 0, 1, 0x68};
    H264Sps chroma4;
    chroma4.profile = 100;
    chroma4.chroma_format_idc = 4;
    const Case cases[] = {
        {"1072 lines report 1080", rows1072, 1, 1920, 1080},
        {"scaling lists are skipped", scaling, 1, 640, 480},
        {"twelve scaling lists of 4:4:4", scaling444, 1, 640, 480},
        {"cropping does not change the size", cropped, 1, 320, 1088},
        {"field coding doubles the map units", interlaced, 1, 720, 576},
        {"three-byte first start code", threeByte, 0, 0, 0},
        {"first unit not an SPS", notSps, 0, 0, 0},
        {"chroma_format_idc above 3", chroma4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Size got = Parse(MakeH264Sps(c.sps), 0, c.result);
        if (c.result == 1) {
            EXPECT_EQ(got.width, c.width);
            EXPECT_EQ(got.height, c.height);
        } else {
            EXPECT_EQ(got.width, static_cast<uint16_t>(-7)) << "outputs written on failure";
        }
    }
    // The scaling lists make an SPS far longer than 64 bytes; it ends the data with no unit after it.
    std::vector<uint8_t> alone = MakeH264Sps(scaling);
    // The 8 bytes of the PPS come off. The lists alone hold 6 * 16 + 2 * 64 = 224 deltas of 13
    // bits, which is 364 bytes.
    alone.resize(alone.size() - 8);
    ASSERT_GT(alone.size(), 64u);
    EXPECT_EQ(Parse(alone, 0).width, 640);
}

TEST(PictureSize, TruncatedParameterSetsAreRefusedAtEveryLength) {
    H264Sps s;
    s.profile = 100;
    s.scaling_lists = true;
    std::vector<uint8_t> full = MakeH264Sps(s);
    full.resize(full.size() - 8);
    // n is the number of bytes kept, from an empty buffer up to two bytes short of the whole; with
    // the PPS gone, each cut falls inside the SPS unit.
    for (size_t n = 0; n + 1 < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        int16_t h = 0;
        int16_t w = 0;
        EXPECT_EQ(ZV_GetResolutionByIFrame(cut.data(), static_cast<int>(cut.size()), 0, &h, &w), 0) << n;
    }
}

std::vector<uint8_t> MakeHevcSps(int width, int height, bool window, int luma_depth, int chroma_depth) {
    BitWriter w;
    w.Bits(0, 4);  // vps id
    w.Bits(0, 3);  // max_sub_layers_minus1
    w.Bits(1, 1);
    w.Bits(0, 2);
    w.Bits(0, 1);
    w.Bits(1, 5);  // Main
    w.Bits(0x60000000, 32);
    w.Bits(0, 4);
    // These zeros follow the zero bytes that end the flags above, so Nal puts in several escape
    // bytes ahead of the size, and a reader has to take them out to find it.
    w.Bits(0, 44);
    w.Bits(93, 8);
    w.Ue(0);
    w.Ue(1);
    w.Ue(width);
    w.Ue(height);
    w.Bits(window, 1);
    // The offsets count chroma samples: at 4:2:0 a 4 takes off 8, which would make 1920 x 1080 of
    // 1928 x 1088.
    if (window) {
        w.Ue(0);
        w.Ue(4);
        w.Ue(0);
        w.Ue(4);
    }
    // Depths are stored as the excess over 8, so 10 bits are written as 2.
    w.Ue(luma_depth - 8);
    w.Ue(chroma_depth - 8);
    w.Ue(4);
    // A VPS comes first and is passed over.
    return w.Nal({0, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01, 0xFF, 0xFF, 0x01, 0x60, 0x00, 0, 0, 0, 1, 0x42, 0x01});
}

TEST(PictureSize, HandMadeHevcParameterSets) {
    EXPECT_EQ(Parse(MakeHevcSps(1920, 1080, false, 8, 8), 1).height, 1080);
    const Size windowed = Parse(MakeHevcSps(1928, 1088, true, 8, 8), 1);
    EXPECT_EQ(windowed.width, 1928);  // the window is read, not applied
    EXPECT_EQ(windowed.height, 1088);
    EXPECT_EQ(Parse(MakeHevcSps(1280, 720, false, 10, 10), 1).width, 1280);
    Parse(MakeHevcSps(1280, 720, false, 10, 8), 1, 0);  // unequal bit depths
}

}  // namespace
