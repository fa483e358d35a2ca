// Fuzz target: what the algorithm server sends is outside data. The bytes arrive on a connection and go
// through the receive loop: the frames it hands on must be those a plain reading of the byte stream finds
// (keep-alives dropped, the loop ending at a length past the limit or at a frame cut short), each body
// followed by a zero byte.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "player/algolink/core/alg_message.h"
#include "player/algolink/core/socket_comm.h"

namespace {

using Frame = std::pair<int32_t, std::string>;

uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

std::vector<Frame> PlainReading(const uint8_t* data, size_t size) {
    std::vector<Frame> frames;
    for (size_t pos = 0; size - pos >= zv::algolink::kAlgHeaderSize;) {
        const uint32_t type = BigEndian(data + pos);
        const uint32_t length = BigEndian(data + pos + 4);
        pos += zv::algolink::kAlgHeaderSize;
        if (static_cast<int32_t>(type) <= 0) continue;
        if (length > zv::algolink::kAlgMaxBodyLength || size - pos < length) break;
        frames.emplace_back(static_cast<int32_t>(type),
                            std::string(reinterpret_cast<const char*>(data + pos), length));
        pos += length;
    }
    return frames;
}

// The receive loop of a connection whose other end has sent the bytes and closed.
class StreamComm final : public CSocketComm {
public:
    std::vector<Frame> Receive(const uint8_t* data, size_t size) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
        if (::write(ends[1], data, size) != static_cast<ssize_t>(size)) std::abort();
        ::close(ends[1]);
        std::vector<Frame> frames;
        InitParam(
            [&frames](int32_t type, const char* body, int32_t length) {
                if (length < 0 || body[length] != '\0') std::abort();
                frames.emplace_back(type, std::string(body, static_cast<size_t>(length)));
            },
            [](int32_t) {});
        SetReadTimeout(1000);
        m_hSocket = ends[0];
        Run();
        CloseComm();
        return frames;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StreamComm comm;
    if (comm.Receive(data, size) != PlainReading(data, size)) std::abort();
    return 0;
}
