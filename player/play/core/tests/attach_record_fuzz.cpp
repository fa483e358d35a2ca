// Fuzz target: a recording's attach records are outside data. Each input is one stored record: a record comes
// back only from 27 bytes or more, the event texts of a 75-byte record are its six 8-byte texts, and no text
// of a slot reaches past its 16 bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "player/play/core/media_attach_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int length = static_cast<int>(std::min<size_t>(size, 4096));
    const std::optional<StMediaAttachInfo_t> record = zv::play::ReadAttachRecord(data, length);
    if (record.has_value() != (length >= zv::play::kAttachHeadBytes)) std::abort();
    if (!record) return 0;
    if (std::memcmp(&*record, data, zv::play::kAttachHeadBytes) != 0) std::abort();
    for (int slot = 0; slot < 12; ++slot) {
        const std::string text = zv::play::EventSlotText(*record, slot);
        if (text.size() > 16 || text.find('\0') != std::string::npos) std::abort();
        if (length == zv::play::kAttachShortBytes && slot < zv::play::kEventSlotCount) {
            const char* stored = reinterpret_cast<const char*>(data) + zv::play::kAttachHeadBytes + 8 * slot;
            if (text != std::string(stored, strnlen(stored, 8))) std::abort();
        }
    }
    return 0;
}
