/*
 * Turns a message type and a text into the bytes of one outgoing frame, and reads the three fields
 * of an incoming header back out of their 12 bytes. PackAlgMessage settles the body for the type,
 * checks that it fits and only then writes, so a refused message leaves the caller's buffer
 * untouched. Nothing is kept between calls.
 */
#include "player/algolink/core/alg_message.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "player/base/core/text_convert.h"

namespace zv::algolink {
namespace {

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void WriteBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

}  // namespace

AlgFrameHeader ParseAlgHeader(const uint8_t (&bytes)[kAlgHeaderSize]) {
    return {ReadBigEndian32(bytes), ReadBigEndian32(bytes + 4), ReadBigEndian32(bytes + 8)};
}

}  // namespace zv::algolink

int32_t PackAlgMessage(uint32_t type, uint8_t* frame, size_t frameSize, std::string_view text,
                       int32_t* bodyLength) {
    using namespace zv::algolink;
    if (frame == nullptr || bodyLength == nullptr || frameSize < kAlgHeaderSize) return -1;
    std::string body;
    if (type == kAlgRegister) {
        body = "0";
    } else if (type == kAlgFilePlayed || type == kAlgReserved || type == kAlgGpsSimuSpeed) {
        if (text.empty() || text == "exception") return -1;
        body = WStringToString(StringToWString(std::string(text)));
    }
    // A type not handled above has left body empty and is refused here. The subtraction cannot
    // wrap, because frameSize was checked on entry. The body "0" needs 12 + 1 + 1 = 14 bytes; with
    // a frame of 13 the test reads 2 > 1 and the call fails.
    if (body.empty() || body.size() + 1 > frameSize - kAlgHeaderSize || body.size() > INT32_MAX) return -1;

    WriteBigEndian32(frame, type);
    WriteBigEndian32(frame + 4, static_cast<uint32_t>(body.size()));
    WriteBigEndian32(frame + 8, 0);
    std::memcpy(frame + kAlgHeaderSize, body.data(), body.size());
    frame[kAlgHeaderSize + body.size()] = 0;
    *bodyLength = static_cast<int32_t>(body.size());
    return 0;
}
