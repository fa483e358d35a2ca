/*
 * Reads the picture size out of H.264 and H.265 sequence parameter sets. Each parser finds the
 * start of the SPS payload, then walks its fields in stream order with a NalBitReader, since a
 * field's position depends on the lengths of those before it. Fields that are not wanted are still
 * decoded for that reason. Failed reads give 0 and slip past the range checks, so the ok() test
 * near the end decides whether the parse counts.
 */
#include "media/picsize/picture_size.h"

#include "media/picsize/bit_reader.h"

namespace zv::picsize {
namespace {

// Fields whose value is bounded by a small limit are taken from codes of at most 9 bits; a
// longer code stands for 32, which every such limit refuses.
uint32_t ShortUe(NalBitReader& r) {
    const uint32_t value = r.Ue();
    // Nine bits hold at most four leading zeros, so the largest value let through is 15 + 15 = 30.
    return r.LastCodeLength() > 9 ? 32 : value;
}

// The deltas must be decoded, not just skipped, because a scale of 0 ends the list early and only
// the running value shows where.
void SkipScalingList(NalBitReader& r, int size) {
    int lastScale = 8;
    int nextScale = 8;
    for (int j = 0; j < size && nextScale != 0 && r.ok(); ++j) {
        const int delta = r.Se();
        // The second modulo brings negative sums into 0..255: a last scale of 8 with a delta of
        // -10 gives -2, then 254.
        nextScale = ((lastScale + delta) % 256 + 256) % 256;
        if (nextScale != 0) lastScale = nextScale;
    }
}

constexpr uint32_t kMaxMacroblockCount = 0x7FFFFFF;

}  // namespace

bool ParseH264SpsSize(const uint8_t* data, int length, int* width, int* height) {
    if (data == nullptr || length < 5) return false;
    if (data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 1) return false;
    // The low five bits are the unit type: 0x67 gives 7.
    if ((data[4] & 0x1F) != 7) return false;

    NalBitReader r(data + 5, static_cast<size_t>(length - 5));
    const uint32_t profileIdc = r.Bits(8);
    r.Skip(16);                          // constraint flags, level_idc
    if (ShortUe(r) >= 32) return false;  // seq_parameter_set_id

    uint32_t chromaFormatIdc = 1;
    if (profileIdc >= 100) {
        chromaFormatIdc = ShortUe(r);
        if (chromaFormatIdc > 3) return false;
        if (chromaFormatIdc == 3) r.Skip(1);         // separate_colour_plane_flag
        // The fields hold the depth minus 8. The second is read only when the first passed, which
        // is also the order in the stream.
        if (r.Ue() > 4 || r.Ue() > 4) return false;  // luma, chroma bit depth at most 12
        r.Skip(1);                                   // qpprime_y_zero_transform_bypass_flag
        if (r.Flag()) {                              // seq_scaling_matrix_present_flag
            // The first six lists are 4x4 with 16 entries, the rest 8x8 with 64; only 4:4:4 video
            // carries all six of the larger ones.
            const int lists = chromaFormatIdc == 3 ? 12 : 8;
            for (int i = 0; i < lists && r.ok(); ++i) {
                if (r.Flag()) SkipScalingList(r, i < 6 ? 16 : 64);
            }
        }
    }
    r.Ue();  // log2_max_frame_num_minus4
    const uint32_t pocType = ShortUe(r);
    if (pocType == 0) {
        r.Ue();  // log2_max_pic_order_cnt_lsb_minus4
    } else if (pocType == 1) {
        r.Skip(1);  // delta_pic_order_always_zero_flag
        r.Se();     // offset_for_non_ref_pic
        r.Se();     // offset_for_top_to_bottom_field
        const uint32_t cycle = r.Ue();
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && r.ok(); ++i) r.Se();
    } else if (pocType != 2) {
        return false;
    }
    if (ShortUe(r) > 30) return false;  // max_num_ref_frames
    r.Skip(1);                          // gaps_in_frame_num_value_allowed_flag
    // 64-bit values keep the products with 16 and 2 below from wrapping before they are narrowed.
    const uint64_t widthMbs = uint64_t{r.Ue()} + 1;
    const uint64_t heightMapUnits = uint64_t{r.Ue()} + 1;
    if (widthMbs >= kMaxMacroblockCount || heightMapUnits >= kMaxMacroblockCount) return false;
    const bool frameMbsOnly = r.Flag();
    if (!frameMbsOnly) r.Skip(1);  // mb_adaptive_frame_field_flag
    r.Skip(1);                     // direct_8x8_inference_flag
    if (r.Flag()) {                // frame cropping: read, not applied
        for (int i = 0; i < 4; ++i) r.Ue();
    }
    r.Skip(1);  // vui_parameters_present_flag
    if (!r.ok()) return false;

    // 120 columns and 45 map units give 1920 x 720 with frame macroblocks only, and 1920 x 1440
    // otherwise. 67 map units give 1072, which becomes 1080.
    const uint16_t w = static_cast<uint16_t>(16 * widthMbs);
    uint16_t h = static_cast<uint16_t>(16 * heightMapUnits * (frameMbsOnly ? 1 : 2));
    if (h == 1072) h = 1080;
    *width = w;
    *height = h;
    return true;
}

bool ParseH265SpsSize(const uint8_t* data, int length, H265SpsSize* result) {
    if (data == nullptr || length < 3) return false;
    int sps = -1;
    // i stands on the first header byte after a start code; it stops one short of the end because
    // the second header byte is read too.
    for (int i = 3; i < length - 1; ++i) {
        if (data[i - 3] != 0 || data[i - 2] != 0 || data[i - 1] != 1) continue;
        // Refuses the whole frame when a unit has the forbidden bit set or a layer id other than
        // 0; the id spans the low bit of this byte and the top five of the next.
        if ((data[i] & 0x80) != 0 || (data[i] & 0x01) != 0 || data[i + 1] > 7) return false;
        // 0x42 >> 1 is 33, an SPS.
        if (((data[i] >> 1) & 63) == 33) {
            sps = i;
            break;
        }
    }
    if (sps < 0 || length < 20) return false;

    NalBitReader r(data + sps + 2, static_cast<size_t>(length - sps - 2));
    r.Skip(4);  // sps_video_parameter_set_id
    const uint32_t maxSubLayersMinus1 = r.Bits(3);
    if (maxSubLayersMinus1 > 6) return false;
    r.Skip(1);  // sps_temporal_id_nesting_flag

    H265SpsSize out;
    r.Skip(3);  // general_profile_space, general_tier_flag
    out.general_profile_idc = r.Bits(5);
    // Compatibility flags, source flags and reserved bits, 80 in all, lie between the profile and
    // the level.
    r.Skip(32 + 4 + 44);
    out.general_level_idc = r.Bits(8);
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = r.Flag();
        levelPresent[i] = r.Flag();
    }
    // The flag pairs are padded to eight entries: with 2 sub-layers, 4 bits were read and 12 are
    // skipped.
    if (maxSubLayersMinus1 > 0) r.Skip(2 * static_cast<int>(8 - maxSubLayersMinus1));
    for (uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i]) r.Skip(88);
        if (levelPresent[i]) r.Skip(8);
    }
    if (r.Ue() > 15) return false;  // sps_seq_parameter_set_id
    const uint32_t chromaFormatIdc = r.Ue();
    if (chromaFormatIdc > 3) return false;
    if (chromaFormatIdc == 3) r.Skip(1);  // separate_colour_plane_flag
    out.width = r.Ue();
    out.height = r.Ue();
    if (r.Flag()) {  // conformance window: read, not applied
        for (int i = 0; i < 4; ++i) r.Ue();
    }
    const uint32_t lumaDepth = r.Ue();
    const uint32_t chromaDepth = r.Ue();
    if (!r.ok() || lumaDepth != chromaDepth) return false;
    *result = out;
    return true;
}

int GetResolutionByIFrame(const uint8_t* frame, int length, int codec, int16_t* height, int16_t* width) {
    if (height == nullptr || width == nullptr) return 0;
    int w = 0;
    int h = 0;
    if (codec == 0) {
        if (!ParseH264SpsSize(frame, length, &w, &h)) return 0;
    } else {
        H265SpsSize sps;
        if (!ParseH265SpsSize(frame, length, &sps)) return 0;
        // The outputs carry a 16-bit pattern: 40000 comes out as -25536 and is 40000 again when
        // cast to uint16_t.
        w = static_cast<int>(sps.width & 0xFFFF);
        h = static_cast<int>(sps.height & 0xFFFF);
    }
    *height = static_cast<int16_t>(static_cast<uint16_t>(h));
    *width = static_cast<int16_t>(static_cast<uint16_t>(w));
    return 1;
}

}  // namespace zv::picsize
