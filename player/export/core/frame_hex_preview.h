#pragma once
// The first bytes of a frame as hexadecimal text for the frame table.

#include <cstddef>
#include <cstdint>
#include <string>

// The first min(size, 16) bytes as "%02X" pairs separated by blanks, and " ..." after them when the frame is
// longer.
std::string FrameHexPreview(const uint8_t* data, size_t size);
