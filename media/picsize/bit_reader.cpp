/*
 * Serves the bits of one NAL unit, most significant first. Bits, Skip, Ue and Se all draw on
 * NextBit, which calls LoadByte once the eight bits of the current byte are used. The first
 * failure latches failed_, and later reads give 0 without touching the data.
 */
#include "media/picsize/bit_reader.h"

namespace zv::picsize {

bool NalBitReader::LoadByte() {
    while (pos_ < length_) {
        const uint8_t byte = data_[pos_];
        if (zeros_ >= 2 && byte <= 2) {  // the next start code: the unit ends here
            length_ = pos_;
            break;
        }
        ++pos_;
        if (zeros_ >= 2 && byte == 3) {
            zeros_ = 0;
            continue;
        }
        zeros_ = byte == 0 ? zeros_ + 1 : 0;
        current_ = byte;
        bitsLeft_ = 8;
        return true;
    }
    failed_ = true;
    return false;
}

int NalBitReader::NextBit() {
    if (failed_) return 0;
    if (bitsLeft_ == 0 && !LoadByte()) return 0;
    --bitsLeft_;
    return static_cast<int>((current_ >> bitsLeft_) & 1u);
}

uint32_t NalBitReader::Bits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | static_cast<uint32_t>(NextBit());
    return failed_ ? 0 : value;
}

void NalBitReader::Skip(int count) {
    for (int i = 0; i < count && !failed_; ++i) NextBit();
}

uint32_t NalBitReader::Ue() {
    int zeros = 0;
    while (NextBit() == 0) {
        if (failed_ || ++zeros > 31) {
            failed_ = true;
            return 0;
        }
    }
    lastCodeLength_ = 2 * zeros + 1;
    // Three leading zeros and the bits 010 give 8 - 1 + 2 = 9.
    const uint64_t value = (uint64_t{1} << zeros) - 1 + Bits(zeros);
    return failed_ ? 0 : static_cast<uint32_t>(value);
}

int32_t NalBitReader::Se() {
    const uint32_t code = Ue();
    const int64_t magnitude = (int64_t{code} + 1) / 2;
    // Odd codes are positive and even ones negative: 1, 2, 3, 4 give 1, -1, 2, -2.
    return static_cast<int32_t>((code & 1u) ? magnitude : -magnitude);
}

}  // namespace zv::picsize
