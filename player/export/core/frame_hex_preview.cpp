/*
 * Renders up to 16 leading bytes as uppercase hex pairs, so 0x0A and 0xFF become "0A FF"; size 0
 * gives an empty text without reading data.
 */
#include "player/export/core/frame_hex_preview.h"

std::string FrameHexPreview(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789ABCDEF";
    constexpr size_t kShown = 16;
    std::string text;
    for (size_t i = 0; i < size && i < kShown; ++i) {
        if (i != 0) text += ' ';
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
    }
    if (size > kShown) text += " ...";
    return text;
}
