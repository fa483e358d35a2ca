/*
 * Brings stored attach records of either length into one zero-filled structure, and reads event
 * texts out of its slots.
 */
#include "player/play/core/media_attach_info.h"

#include <algorithm>
#include <cstring>

namespace zv::play {

std::optional<StMediaAttachInfo_t> ReadAttachRecord(const uint8_t* data, int length) {
    if (!data || length < kAttachHeadBytes) return std::nullopt;
    StMediaAttachInfo_t record{};
    if (length == kAttachShortBytes) {
        std::memcpy(&record, data, kAttachHeadBytes);
        for (int i = 0; i < kEventSlotCount; ++i) {
            // The 27 head bytes and six texts of 8 make 75; text 2 starts at 27 + 16 = 43.
            std::memcpy(record.event[i], data + kAttachHeadBytes + 8 * i, 8);
        }
    } else {
        std::memcpy(&record, data, std::min<size_t>(static_cast<size_t>(length), sizeof record));
    }
    return record;
}

std::string EventSlotText(const StMediaAttachInfo_t& record, int slot) {
    if (slot < 0 || slot >= 12) return {};
    const char* text = record.event[slot];
    // A text that fills its slot has no closing zero, so the search stops at the slot's end.
    return std::string(text, strnlen(text, sizeof record.event[slot]));
}

}  // namespace zv::play
