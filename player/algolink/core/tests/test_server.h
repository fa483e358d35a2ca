#pragma once
// A TCP server for the link's tests: a thread on 127.0.0.1 with a port of the system's choosing, one thread
// per accepted connection, each following the test's script and recording every byte it receives. Every
// wait is bounded.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::algolink::test {

using std::chrono::milliseconds;

// One accepted connection, as the script sees it (on the connection's thread).
class ServerConnection {
public:
    ServerConnection(int fd, size_t index) : fd_(fd), index_(index) {}
    ~ServerConnection();

    size_t Index() const { return index_; }
    void Send(const std::string& bytes);
    // The 12-byte header of a frame, big-endian.
    void SendHeader(uint32_t type, uint32_t length);
    // Reads until count bytes in all have come (or within the time, or until the peer closes); true when
    // they have.
    bool ReadUntilCount(size_t count, milliseconds timeout);
    // Reads for the given time at most; true when the peer closed meanwhile.
    bool ReadUntilClosed(milliseconds timeout);
    // Reads at most chunk bytes, then pauses, until total bytes have come; true when they have.
    bool ReadSlowly(size_t total, size_t chunk, milliseconds pause, milliseconds timeout);
    // Closes the server's side.
    void Close();

    std::string Received() const;
    bool PeerClosed() const { return peerClosed_.load(); }
    bool WaitForBytes(size_t count, milliseconds timeout) const;
    bool WaitForClose(milliseconds timeout) const;

private:
    friend class ScriptedServer;
    // One read of at most max bytes within the time; false when the peer closed or the read failed.
    bool ReadSome(size_t max, milliseconds timeout);

    int fd_;
    size_t index_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::string received_;
    std::atomic<bool> peerClosed_{false};
};

class ScriptedServer {
public:
    using Script = std::function<void(ServerConnection&)>;
    // The script runs for each accepted connection; afterwards the connection is read until the peer
    // closes it or the server stops. Without listen the port is bound but refuses connections until Listen.
    explicit ScriptedServer(Script script, bool listen = true);
    ~ScriptedServer();

    uint16_t Port() const { return port_; }
    void Listen();
    size_t ConnectionCount() const;
    // The connection of that index (from 0), once accepted; null when it has not come within the time.
    std::shared_ptr<ServerConnection> WaitForConnection(size_t index, milliseconds timeout) const;

private:
    void AcceptLoop();

    Script script_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::shared_ptr<ServerConnection>> connections_;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

// A frame as the player sends it.
struct Frame {
    uint32_t type = 0;
    std::string body;
};
// Splits received bytes into whole frames; false when bytes are left over or a length runs past the end.
bool ParseFrames(const std::string& bytes, std::vector<Frame>& frames);
// The bytes of a frame.
std::string FrameBytes(uint32_t type, const std::string& body);

}  // namespace zv::algolink::test
