/*
 * Tests the bits from low to high: mask 0x0005 gives channels 1 and 3, mask 0 none.
 */
#include "player/pages/core/cut_request.h"

namespace zv::pages {

std::vector<int> CutChannels(uint16_t channelMask) {
    std::vector<int> channels;
    for (int channel = 1; channel <= 16; ++channel) {
        if (channelMask & (1u << (channel - 1))) channels.push_back(channel);
    }
    return channels;
}

}  // namespace zv::pages
