#pragma once
// The frame of the algorithm-server protocol: a 12-byte header of three big-endian unsigned 32-bit fields
// (message type, body length, reserved 0) followed by the body, which has no terminator on the wire.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zv::algolink {

inline constexpr size_t kAlgHeaderSize = 12;

// Player to server.
inline constexpr uint32_t kAlgRegister = 50000;      // body "0", first on every connection
inline constexpr uint32_t kAlgFilePlayed = 50001;    // device id, file name, warn type, start, end
inline constexpr uint32_t kAlgReserved = 50002;      // accepted, never sent
inline constexpr uint32_t kAlgGpsSimuSpeed = 50003;  // "$GPSSIMUSPEED,<speed>;<device id>"

// The largest body the receive side takes; a longer length field is a protocol error.
inline constexpr uint32_t kAlgMaxBodyLength = 16u << 20;

struct AlgFrameHeader {
    uint32_t type = 0;
    uint32_t length = 0;
    uint32_t reserved = 0;

    // A type of 0 or below, taken as signed, is a keep-alive: the header alone, whatever its length says.
    bool IsKeepAlive() const { return static_cast<int32_t>(type) <= 0; }
};

AlgFrameHeader ParseAlgHeader(const uint8_t (&bytes)[kAlgHeaderSize]);

// The size of a frame buffer that always holds the frame of a text of textBytes bytes: the UTF-8 body takes
// at most three bytes per input byte, plus the header and a zero byte after the body.
constexpr size_t AlgFrameBufferSize(size_t textBytes) {
    return 3 * textBytes + kAlgHeaderSize + 1;
}

}  // namespace zv::algolink

// Builds the frame of one outgoing message into frame (frameSize bytes): the header, the body and a zero byte
// after it, which is not sent. Type 50000 carries "0" whatever the text; types 50001 to 50003 carry the text
// re-encoded as UTF-8 (bytes that are not well-formed UTF-8 become U+FFFD). Returns 0 and the body length
// in *bodyLength, or -1 and nothing defined for any other type, an empty text, the text "exception", or a
// frame that does not fit. The caller sends 12 + *bodyLength bytes.
int32_t PackAlgMessage(uint32_t type, uint8_t* frame, size_t frameSize, std::string_view text,
                       int32_t* bodyLength);
