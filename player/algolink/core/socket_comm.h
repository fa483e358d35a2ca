#pragma once
// A blocking TCP client with one receive thread. It connects to a host and port given as text, sends whole
// frames under a lock with a time-out, and its receive thread reads frames (alg_message.h) and hands each
// message to the receive callback; when the connection ends it calls the close callback once.
//
// Closing from any thread shuts the connection down, which wakes the receive thread and any write in
// progress; the descriptor itself is closed only once no thread can still use it, so its number is never
// reused under a running read or write. Each connection has a number of its own (GetConnectionId): callers
// that prepared a write for one connection name it, and such a write never reaches a later connection.

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// An IPv4 socket address in the system's layout; null when both address and port are 0.
struct SockAddrIn : sockaddr_in {
    SockAddrIn() { Clear(); }
    void Clear();
    bool IsNull() const { return sin_addr.s_addr == 0 && sin_port == 0; }
    // Zeroes the record, then sets the address (GetIPAddress) and the port (GetPortNumber), both in network
    // order, and the family. True when the record is not null.
    bool CreateFrom(const wchar_t* host, const wchar_t* port, sa_family_t family = AF_INET);
};

class CSocketComm {
public:
    using RecvCallback = std::function<void(int32_t type, const char* body, int32_t length)>;
    using CloseCallback = std::function<void(int32_t code)>;

    static constexpr int32_t kRecvBufferSize = 32768;
    static constexpr int32_t kDefaultTimeoutMs = 120000;
    static constexpr int32_t kDefaultConnectTimeoutMs = 20000;

    // Touches neither the network nor anything else: safe for a process-wide object.
    CSocketComm();
    // StopComm.
    virtual ~CSocketComm();
    CSocketComm(const CSocketComm&) = delete;
    CSocketComm& operator=(const CSocketComm&) = delete;

    bool IsOpen() const { return m_hSocket.load() >= 0; }
    bool IsStart() const { return started_.load(); }
    // The number of the open connection, unique for the object's life; 0 while none is open.
    uint64_t GetConnectionId() const;

    // Connects to host:port (family AF_INET; socket type 0 means a stream) and writes the local address as
    // dotted text into localAddress (bounded by its size). False while a connection is open or the receive
    // thread of the last one has not been stopped, and when the connection cannot be made within the
    // connect time-out; true when the socket is open afterwards.
    bool ConnectTo(const wchar_t* host, const wchar_t* port, int family, int sockType, char* localAddress,
                   size_t localAddressSize);
    // Stores each callback that is not empty. The callbacks run on the receive thread.
    void InitParam(RecvCallback onReceive, CloseCallback onClose);
    // Starts the receive thread; false when one exists, the socket is not open or no thread can start.
    bool WatchComm();
    // One read of at most size bytes within timeoutMs (-1: no limit): the bytes read, 0 for a null buffer or
    // size 0, -1 on failure, time-out or when the peer closed.
    int32_t ReadComm(char* buffer, int32_t size, int32_t timeoutMs);
    // Sends the whole buffer within timeoutMs (-1: no limit): the length, 0 when nothing could be sent in
    // time (the stream stays clean) or data is null, -1 when the socket is not open or the send failed. A
    // send that fails or stops part-way closes the connection, so the next frame starts a clean stream.
    int32_t WriteComm(const char* data, int32_t length, int32_t timeoutMs);
    // As above, but only onto the given connection: -1 when another connection (or none) is open.
    int32_t WriteComm(const char* data, int32_t length, int32_t timeoutMs, uint64_t connection);
    // Shuts the connection down in both directions; nothing happens when none is open.
    void CloseComm();
    // CloseComm when the given connection is the open one.
    void CloseConnection(uint64_t connection);
    // CloseComm, abandons a connect in progress, and waits until the receive thread has ended; called on the
    // receive thread itself it does not wait for its own end.
    void StopComm();

    // The receive thread's read time-out (default 120 s) and the connect time-out (default 20 s).
    void SetReadTimeout(int32_t timeoutMs) { readTimeoutMs_ = timeoutMs; }
    void SetConnectTimeout(int32_t timeoutMs) { connectTimeoutMs_ = timeoutMs; }

    // Decimal digits when the text starts with a digit, else the port of that service name (0: none).
    static uint16_t GetPortNumber(const wchar_t* port);
    // The IPv4 address of a dotted text or host name (the last one the name resolves to), or of the local
    // host for null, in host order; 0xFFFFFFFF when nothing resolves.
    static uint32_t GetIPAddress(const wchar_t* host);
    // The local host's name (its canonical name when it resolves) into name of size characters; false with
    // errno EINVAL for a null buffer or size 0, ENOBUFS when it does not fit.
    static bool GetLocalName(wchar_t* name, size_t size);
    bool GetPeerName(SockAddrIn& address) const;

protected:
    virtual void OnEvent(int32_t /*event*/) {}
    // The receive loop; runs on the receive thread until the connection ends.
    virtual void Run();
    static int SocketThreadProc(CSocketComm* self);

    std::atomic<int> m_hSocket{-1};
    SockAddrIn m_sockAddr;
    std::thread m_hThread;
    // Serialises connecting, every frame write and the closing of descriptors.
    std::mutex m_csComm;

private:
    int32_t ReadFrom(int fd, char* buffer, int32_t size, int32_t timeoutMs);
    bool ReadExactly(int fd, char* buffer, size_t size);
    // WriteComm onto the given connection, or onto whichever is open.
    int32_t WriteOnto(const char* data, int32_t length, int32_t timeoutMs,
                      std::optional<uint64_t> connection);
    int32_t WriteLocked(const char* data, int32_t length, int32_t timeoutMs);
    // Marks the connection closed and shuts it down; the descriptor is closed now, or when the receive
    // thread has ended. Called with m_csComm held.
    void ShutdownLocked();
    void RetireLocked(int fd);
    void CallClose();
    bool StillOpen(uint64_t connection) const { return IsOpen() && connection_.load() == connection; }

    std::atomic<uint64_t> connection_{0};
    std::atomic<uint64_t> stopCount_{0};
    uint64_t lastConnection_ = 0;
    // The descriptor of a closed connection whose receive thread may still hold it.
    int retiredFd_ = -1;
    bool receiverActive_ = false;
    std::atomic<bool> started_{false};
    std::mutex connectingLock_;
    int connectingFd_ = -1;
    std::mutex callbackLock_;
    RecvCallback onReceive_;
    CloseCallback onClose_;
    std::atomic<int32_t> readTimeoutMs_{kDefaultTimeoutMs};
    std::atomic<int32_t> connectTimeoutMs_{kDefaultConnectTimeoutMs};
};
