#pragma once
// Reading of one ".grec" record file: the header checked at open, records read one by one with the payload of
// one record and the header of the next in one read, and the key frames found on the first seek.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::pxn {

inline constexpr uint32_t kHeaderSize = 128;
inline constexpr uint32_t kRecordHeaderSize = 16;
inline constexpr uint32_t kMaxPayload = 8u << 20;

struct GrecHeader {
    uint64_t startUs = 0;
    uint64_t endUs = 0;
    uint8_t frameRate = 0;
    uint8_t streamType = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    int32_t encoding = 0;
    int32_t rateCode = 0;
    char terminal[64] = {};
};

struct GrecRecord {
    uint64_t ptsUs = 0;
    uint32_t type = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

class GrecFile {
public:
    GrecFile() = default;
    ~GrecFile();
    GrecFile(const GrecFile&) = delete;
    GrecFile& operator=(const GrecFile&) = delete;

    // Opens a regular file without blocking and checks its header. false for anything else.
    bool Open(const std::string& path);
    const GrecHeader& Header() const { return header_; }
    // The next record; false at the end of the file or at a damaged record.
    bool Read(GrecRecord& record);
    void SeekBegin();
    // To the key frame at or before the time; the first key frame when the time lies before it. false when
    // the file holds no key frame.
    bool SeekKeyFrame(uint64_t timeUs);

private:
    bool ParseRecordHeader(const uint8_t* bytes, uint64_t at);
    void FindKeyFrames();

    int fd_ = -1;
    uint64_t fileSize_ = 0;
    GrecHeader header_;
    // The record the next read returns: its place, and its header when already read (valid_).
    uint64_t next_ = kHeaderSize;
    bool nextValid_ = false;
    uint64_t nextPts_ = 0;
    uint32_t nextType_ = 0;
    uint32_t nextSize_ = 0;
    std::vector<uint8_t> buffer_;
    bool keysFound_ = false;
    std::vector<std::pair<uint64_t, uint64_t>> keys_;  // pts and place of every key frame, in file order
};

}  // namespace zv::pxn
