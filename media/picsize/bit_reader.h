#pragma once
// A bounded reader of the bits of one NAL unit. Emulation prevention bytes (03 after two zero
// bytes) are skipped; a start code (00 00 00, 00 00 01, 00 00 02) ends the unit. Any read past
// the end sets the failed flag and yields 0, so a parse checks ok() once at its end or at a limit.

#include <cstddef>
#include <cstdint>

namespace zv::picsize {

class NalBitReader {
public:
    NalBitReader(const uint8_t* data, size_t length) : data_(data), length_(length) {}

    uint32_t Bits(int count);
    bool Flag() { return Bits(1) != 0; }
    void Skip(int count);
    // Exp-Golomb codes; a code with more than 31 leading zeros fails the reader.
    uint32_t Ue();
    int32_t Se();
    // The length in bits of the last code Ue() read.
    int LastCodeLength() const { return lastCodeLength_; }
    bool ok() const { return !failed_; }

private:
    int NextBit();
    bool LoadByte();

    const uint8_t* data_;
    size_t length_;
    size_t pos_ = 0;  // next byte to load
    uint32_t current_ = 0;
    int bitsLeft_ = 0;
    int zeros_ = 0;  // zero bytes just loaded, for emulation prevention
    int lastCodeLength_ = 0;
    bool failed_ = false;
};

}  // namespace zv::picsize
