/*
 * Checks the arguments, has the picture size parser read the frame, and hands the sizes over as
 * unsigned values.
 */
#include "zvgpu/src/resolution_by_sps.h"

#include "media/picsize/picture_size.h"

namespace zvgpu {

int ZVPLAY_GetResolutionBySPS(int codec, const uint8_t* frame, int length, uint16_t* width,
                              uint16_t* height) {
    if (!frame || length <= 0 || !width || !height) return 0;
    int16_t h = 0;
    int16_t w = 0;
    // The height goes before the width here, the reverse of this function's own order.
    if (!zv::picsize::GetResolutionByIFrame(frame, length, codec, &h, &w)) return 0;
    *width = static_cast<uint16_t>(w);
    *height = static_cast<uint16_t>(h);
    return 1;
}

}  // namespace zvgpu
