/*
 * Implements a small loopback server whose accept thread starts one thread per connection. That
 * thread runs the test's script and then keeps reading until the peer closes or the server stops,
 * so bytes sent after the script are recorded too. The test's thread follows it through the
 * received bytes and the peer-closed flag, which are updated under the connection's lock and
 * announced through its condition variable. Helpers at the end build and split frames of three
 * big-endian words, type, length and zero, followed by the body.
 */
#include "player/algolink/core/tests/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zv::algolink::test {
namespace {

constexpr size_t kMaxConnections = 32;
constexpr milliseconds kPollSlice{20};

using Clock = std::chrono::steady_clock;

// 50001, or 0xC351, becomes the bytes 00 00 C3 51.
void AppendBigEndian32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t ReadBigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // The cast matters where char is signed: 0xC3 would otherwise become -61 and set all the
    // higher bits.
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

ServerConnection::~ServerConnection() {
    Close();
}

// send may take only part of the bytes, so the loop goes on from there. A failure drops the rest
// without telling the script, and MSG_NOSIGNAL turns a closed peer into such a failure instead of
// a SIGPIPE.
void ServerConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size() && fd_ >= 0) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void ServerConnection::SendHeader(uint32_t type, uint32_t length) {
    std::string header;
    AppendBigEndian32(header, type);
    AppendBigEndian32(header, length);
    AppendBigEndian32(header, 0);
    Send(header);
}

bool ServerConnection::ReadSome(size_t max, milliseconds timeout) {
    if (fd_ < 0 || peerClosed_) return false;
    pollfd entry{fd_, POLLIN, 0};
    // A time-out returns true: the result means that reading may go on, not that bytes have come.
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, std::min(max, sizeof buffer), 0);
    std::lock_guard<std::mutex> guard(lock_);
    if (n <= 0) {
        peerClosed_ = true;
    } else {
        received_.append(buffer, static_cast<size_t>(n));
    }
    changed_.notify_all();
    return n > 0;
}

// count is the total since the connection began: with 12 bytes already there, a count of 20 reads
// at most 8 more and leaves later bytes to later reads.
bool ServerConnection::ReadUntilCount(size_t count, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Received().size() < count && Clock::now() < deadline &&
           ReadSome(count - Received().size(), kPollSlice)) {
    }
    return Received().size() >= count;
}

bool ServerConnection::ReadUntilClosed(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!peerClosed_ && Clock::now() < deadline) ReadSome(65536, kPollSlice);
    return peerClosed_;
}

bool ServerConnection::ReadSlowly(size_t total, size_t chunk, milliseconds pause, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Received().size() < total && Clock::now() < deadline && !peerClosed_) {
        ReadSome(std::min(chunk, total - Received().size()), kPollSlice);
        std::this_thread::sleep_for(pause);
    }
    return Received().size() >= total;
}

void ServerConnection::Close() {
    // A second call, such as the destructor's, finds -1 and does nothing. peerClosed_ is left
    // alone, so closing this side does not by itself satisfy WaitForClose.
    std::lock_guard<std::mutex> guard(lock_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string ServerConnection::Received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

bool ServerConnection::WaitForBytes(size_t count, milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return received_.size() >= count; });
}

bool ServerConnection::WaitForClose(milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return peerClosed_.load(); });
}

ScriptedServer::ScriptedServer(Script script, bool listen) : script_(std::move(script)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("bind");
    port_ = ntohs(address.sin_port);
    if (listen) Listen();
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    stop_ = true;
    // The acceptor is joined first, as it adds to handlers_; the listening socket is closed last,
    // as the acceptor polls it. Scripts must return by themselves, since stop_ only ends the
    // reading after them.
    acceptor_.join();
    for (std::thread& handler : handlers_) handler.join();
    ::close(listenFd_);
}

void ScriptedServer::Listen() {
    if (::listen(listenFd_, 8) != 0) throw std::runtime_error("listen");
}

void ScriptedServer::AcceptLoop() {
    while (!stop_) {
        pollfd entry{listenFd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(kPollSlice.count())) <= 0 || !(entry.revents & POLLIN)) {
            // A socket that does not listen yet reports POLLHUP at once: wait out the slice.
            if (entry.revents != 0) std::this_thread::sleep_for(kPollSlice);
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> guard(lock_);
        // Beyond 32 a connection is accepted and closed at once, without being counted or given to
        // the script.
        if (connections_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<ServerConnection>(fd, connections_.size());
        connections_.push_back(connection);
        // The thread holds its own shared_ptr and a test may hold another, so the received bytes
        // can still be read after the socket is closed.
        handlers_.emplace_back([this, connection] {
            script_(*connection);
            while (!stop_ && !connection->PeerClosed() && connection->fd_ >= 0)
                connection->ReadSome(65536, kPollSlice);
            connection->Close();
        });
        changed_.notify_all();
    }
}

size_t ScriptedServer::ConnectionCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return connections_.size();
}

std::shared_ptr<ServerConnection> ScriptedServer::WaitForConnection(size_t index,
                                                                    milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, timeout, [&] { return connections_.size() > index; })) return nullptr;
    return connections_[index];
}

// FrameBytes(7, "hello") is 17 bytes: the length 5 moves at from 0 to 17 and the result is true.
// With the last byte missing, 4 bytes remain for a length of 5 and it is false. Frames split
// before a failure stay in the vector, which is added to and not cleared.
bool ParseFrames(const std::string& bytes, std::vector<Frame>& frames) {
    size_t at = 0;
    while (bytes.size() - at >= 12) {
        const uint32_t length = ReadBigEndian32(bytes, at + 4);
        if (ReadBigEndian32(bytes, at + 8) != 0 || bytes.size() - at - 12 < length) return false;
        frames.push_back({ReadBigEndian32(bytes, at), bytes.substr(at + 12, length)});
        at += 12 + length;
    }
    return at == bytes.size();
}

std::string FrameBytes(uint32_t type, const std::string& body) {
    std::string bytes;
    AppendBigEndian32(bytes, type);
    AppendBigEndian32(bytes, static_cast<uint32_t>(body.size()));
    AppendBigEndian32(bytes, 0);
    return bytes + body;
}

}  // namespace zv::algolink::test
