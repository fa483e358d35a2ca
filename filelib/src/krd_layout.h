/*
 * Holds the identifiers, limits and two sets of sizes that describe how a container is arranged on
 * disk. The header reader picks one Layout from the describe text and copies it into the file
 * context, and later reads take their sizes from there. Capacities, entry sizes and table rooms
 * depend on each other, so a change to one has to be carried through the rest.
 */
#pragma once
// Fixed values of the container layouts.

#include <cstdint>

namespace zv::krd {

// The GUIDs are compared as 16 raw bytes, so they are written in file order.
inline constexpr uint8_t kFpotGuid[16] = {0x11, 0xD2, 0xD3, 0xAB, 0xBA, 0xA9, 0xCF, 0x11,
                                          0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
inline constexpr uint8_t kVideoPropertiesGuid[16] = {0x41, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                                                     0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
inline constexpr uint8_t kAudioPropertiesGuid[16] = {0xE3, 0xCB, 0x1A, 0x4B, 0x0B, 0x10, 0xD0, 0x11,
                                                     0xA3, 0x9B, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
inline constexpr uint8_t kMvotGuid[16] = {0x20, 0xDB, 0xFE, 0x4C, 0xF6, 0x75, 0xCF, 0x11,
                                          0x9C, 0x0F, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB};
inline constexpr uint8_t kMsotGuid[16] = {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45,
                                          0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8};

inline constexpr uint32_t kVersionOld = 200;
inline constexpr uint32_t kVersion21 = 201;

// Capacities are per segment, not per container.
inline constexpr uint32_t kVideoCapacity = 3000;
inline constexpr uint32_t kAudioCapacity = 4000;
inline constexpr uint32_t kAttachCapacity = 150;
inline constexpr uint32_t kVideoEntrySize = 28;
inline constexpr uint32_t kAudioEntrySize = 24;
inline constexpr uint32_t kAttachHeadSize = 8;
// The whole object in the old layout, and the leading part of the 512-byte one in 2.1.
inline constexpr uint32_t kFpotCommonLength = 68;
inline constexpr uint32_t kHasAttachByte = 31;  // within describe

// Nothing at or beyond this absolute file position is read or written.
inline constexpr uint32_t kPositionLimit = 0x10000000;
// Records up to this length that follow a frame in the file are fetched together with it, up to
// the room of the read-ahead buffer.
inline constexpr uint32_t kReadAheadRecordLimit = 16384;
inline constexpr uint32_t kReadAheadRoom = 65536;
inline constexpr uint32_t kReadAheadRecordCount = 64;

// 26 characters, so the text and its NUL stay clear of the flag at byte 31. IsVersion21 depends on
// its ending.
inline constexpr const char kDescribe[] = "This is h.264 file ver 2.1";

// Sizes are in bytes. The initializers below are positional, so fields must not be reordered
// alone.
struct Layout {
    uint32_t version;
    uint32_t fpot_length;
    uint32_t video_properties_length;
    uint32_t audio_properties_length;
    uint32_t mvot_length;
    int32_t header_size;
    uint32_t msot_length;
    uint32_t video_table_room;
    uint32_t audio_table_room;
    uint32_t attach_entry_size;
    uint32_t attach_table_room;
    int32_t data_offset;
};

// header_size is the sum of the four object lengths, 68 + 56 + 48 + 28 = 200; data_offset is the
// segment header plus the table rooms, 48 + 84000 + 96000 + 19200 = 199248.
inline constexpr Layout kOldLayout{kVersionOld, 68, 56, 48, 28, 200, 48, 84000, 96000, 128, 19200, 199248};
// Lengths and rooms are multiples of 512: 3000 video entries need 84000 bytes and get 84480.
inline constexpr Layout kLayout21{kVersion21, 512,   512,   512, 512,   2048,
                                  512,        84480, 96256, 256, 38400, 219648};

uint32_t FourCC(const char* text);

}  // namespace zv::krd
