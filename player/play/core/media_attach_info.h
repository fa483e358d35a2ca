#pragma once
// Reading a recording's attach records: recorders store them as 219 bytes, or as 75 bytes with six 8-byte
// event texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "player/pages/core/media_attach_record.h"

namespace zv::play {

inline constexpr int kAttachHeadBytes = 27;
inline constexpr int kAttachShortBytes = 75;
inline constexpr int kEventSlotCount = 6;

// The record of `length` stored bytes: a 75-byte record has its six texts moved into their 16-byte slots; any
// other length is taken up to 219 bytes. Bytes past what was stored are zero. Nothing under 27 bytes.
std::optional<StMediaAttachInfo_t> ReadAttachRecord(const uint8_t* data, int length);

// The text of event slot i (0 to 11), never reading past the slot.
std::string EventSlotText(const StMediaAttachInfo_t& record, int slot);

}  // namespace zv::play
