#pragma once
// The context of one open recording container, as the library keeps it. The analysis page reads
// the four header copies, the mvot's segment count and the segment table straight from it after
// ZV_Custommp4Open, so the members keep this order and these widths.

#include <cstdint>
#include <cstdio>

// The five header objects, each padded to the 512 bytes of the ver 2.1 layout; the older layout
// fills only the front of each copy and leaves the rest zero.
struct FilePropertiesObject {
    uint8_t guid[16];
    uint32_t size;
    char describe[32];  // byte 31: the has-attach flag
    uint32_t start_time;
    uint32_t end_time;
    uint32_t fileSize;
    uint8_t video_track;
    uint8_t audio_track;
    uint8_t nchn;
    uint8_t tz_byte;
    uint8_t reserved[444];
};

struct VideoStreamPropertiesObject {
    uint8_t guid[16];
    uint32_t size;
    uint32_t scale;  // 1000
    uint16_t width;
    uint16_t height;
    float frame_rate;
    uint32_t flags;  // 0x00080000
    uint32_t compress;
    uint32_t unset_a;  // 72 until the properties are set, then 0
    uint32_t unset_b;
    uint16_t bit_count;  // 24
    uint16_t reserved_a;
    uint32_t reserved_b;
    uint8_t reserved[456];
};

struct AudioStreamPropertiesObject {
    uint8_t guid[16];
    uint32_t size;
    uint32_t scale;  // 1000
    uint16_t channels;
    uint16_t bits_per_sample;
    uint32_t sample_rate;
    uint32_t compressor;
    uint32_t sample_size;
    uint32_t frame_samples;  // the seventh value of ZV_FileSetAudio
    uint32_t reserved_a;
    uint8_t reserved[464];
};

struct MdatVectorObject {
    uint8_t guid[16];
    uint32_t size;
    uint32_t segment_count;
    uint8_t reserved[488];
};

struct MdatSegmentObject {
    uint8_t guid[16];
    uint32_t segment_size;
    uint32_t seg_start_ms;
    uint32_t seg_end_ms;
    uint32_t video_frames;
    uint32_t audio_frames;
    uint32_t video_capacity;
    uint32_t audio_capacity;
    uint32_t attach_frames;
    uint8_t reserved[464];
};

#pragma pack(push, 1)
struct VideoIndexEntry {
    uint32_t offset;  // in memory: absolute file position
    uint32_t length;
    uint64_t pts;
    uint32_t framestarttime;
    uint8_t bkey;
    uint8_t reserved[7];
};

struct AudioIndexEntry {
    uint32_t offset;  // in memory: absolute file position
    uint32_t length;
    uint64_t reserved_a;
    uint32_t framestarttime;
    uint32_t reserved_b;
};
#pragma pack(pop)

// The head of an attach entry; the payload follows it within the entry.
struct AttachIndexHead {
    uint32_t length;
    uint32_t framestarttime;
};

// First 36 bytes of each 512-byte slot of the segment table.
struct MdatSegment {
    uint32_t offset;  // absolute file position of the segment header
    uint32_t seg_start_ms;
    uint32_t seg_end_ms;
    uint32_t video_frames;
    uint32_t audio_frames;
    uint32_t attach_frames;
    uint32_t video_capacity;
    uint32_t audio_capacity;
    uint32_t attach_capacity;
};

constexpr uint32_t kSegmentSlotSize = 512;

struct Custommp4Lock;

struct Custommp4File {
    FILE* stream;
    char file_name[32];
    uint8_t open_mode;  // 0 read, 1 write, 2 update, 3 update or create
    int32_t open_offset;
    uint32_t file_pos;
    uint8_t* write_buffer;
    uint32_t buffered_length;
    uint32_t version;  // 200 older layout, 201 ver 2.1
    FilePropertiesObject fpot;
    VideoStreamPropertiesObject video_properties;
    AudioStreamPropertiesObject audio_properties;
    MdatVectorObject mvot;
    MdatSegmentObject msot;
    uint8_t* segment_table;  // segment_count slots of kSegmentSlotSize bytes
    VideoIndexEntry* video_table;
    AudioIndexEntry* audio_table;
    uint8_t* attach_table;
    uint32_t video_table_capacity;
    uint32_t audio_table_capacity;
    uint32_t attach_table_capacity;
    uint32_t total_video_frames;
    uint32_t total_audio_frames;
    uint32_t total_attach_frames;
    uint32_t current_segment;
    uint32_t current_video_offset;
    uint32_t current_audio_offset;
    uint32_t current_attach_offset;
    int32_t video_table_segment;
    int32_t audio_table_segment;
    uint32_t global_video_number;
    uint32_t global_audio_number;
    uint32_t attach_entry_size;
    uint32_t fpot_length;
    uint32_t video_properties_length;
    uint32_t audio_properties_length;
    uint32_t mvot_length;
    int32_t header_size;
    uint32_t msot_length;
    uint32_t video_table_room;
    uint32_t audio_table_room;
    uint32_t attach_table_room;
    int32_t data_offset;
    uint8_t key[64];
    int32_t key_length;
    Custommp4Lock* lock;
    // Library-private state after this point.
    uint64_t physical_size;   // length of the file at opening
    uint64_t last_record_ms;  // writing: time of the last record written
    bool any_record_written;
    // Reading: file bytes fetched ahead of the records that follow the last one read, so that
    // small records cost no call to the system of their own.
    uint8_t* read_ahead;
    uint32_t read_ahead_pos;  // absolute file position of read_ahead[0]
    uint32_t read_ahead_length;
};
