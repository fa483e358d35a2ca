/*
 * Runs one TCP client connection at a time: ConnectTo opens it, WatchComm starts a thread that
 * reads frames and passes them to a callback, and WriteComm sends from the caller's thread.
 * StopComm closes the connection and joins the thread; once WatchComm has started one, ConnectTo
 * refuses to connect again until StopComm has run. m_csComm covers connecting, writing and the
 * hand-over of thread and descriptor, while the atomic m_hSocket lets a close begin during a
 * write. Connection numbers keep late writes and closes away from a newer connection.
 */
#include "player/algolink/core/socket_comm.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "player/algolink/core/alg_message.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHostTextBytes = 259;

// The milliseconds left until deadline for poll; -1 (no limit) when there is no deadline.
int RemainingMs(bool limited, Clock::time_point deadline) {
    if (!limited) return -1;
    // The cast rounds down and the clamp stops at 0, so with 0.6 ms left, or a deadline already
    // past, poll looks once and does not wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT32_MAX));
}

// Waits for events on fd; > 0 when ready, 0 on time-out, < 0 on failure.
int PollFor(int fd, short events, int32_t timeoutMs) {
    const bool limited = timeoutMs >= 0;
    // Fixed once, before the loop, so that signals cannot stretch the wait: if one interrupts a
    // 1000 ms wait after 300 ms, the next poll gets 700.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, RemainingMs(limited, deadline));
        if (result >= 0 || errno != EINTR) return result;
    }
}

std::string DottedText(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

std::string HostText(const wchar_t* host) {
    std::string text = WStringToString(host);
    zv::CutUtf8(text, kHostTextBytes);
    return text;
}

}  // namespace

void SockAddrIn::Clear() {
    std::memset(static_cast<sockaddr_in*>(this), 0, sizeof(sockaddr_in));
}

bool SockAddrIn::CreateFrom(const wchar_t* host, const wchar_t* port, sa_family_t family) {
    try {
        Clear();
        // Both lookups answer in host byte order while sockaddr_in holds network order. Port 8080
        // is 0x1F90 and must lie in memory as 1F 90.
        sin_addr.s_addr = htonl(CSocketComm::GetIPAddress(host));
        sin_port = htons(CSocketComm::GetPortNumber(port));
        sin_family = family;
        return !IsNull();
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("SockAddrIn::CreateFrom"), "CreateFrom Exception");
        return false;
    }
}

CSocketComm::CSocketComm() = default;

CSocketComm::~CSocketComm() {
    StopComm();
}

uint64_t CSocketComm::GetConnectionId() const {
    // connection_ keeps the last number after a close, so the open state has to be asked as well.
    // 0 stands for no connection.
    return IsOpen() ? connection_.load() : 0;
}

uint16_t CSocketComm::GetPortNumber(const wchar_t* port) {
    try {
        if (port == nullptr || *port == L'\0') return 0;
        // The first character decides: a digit means a port number, and anything after the digits
        // is ignored, so "80x" gives 80. Other texts are looked up as service names.
        if (std::iswdigit(*port)) return static_cast<uint16_t>(std::wcstol(port, nullptr, 10));
        const std::string name = WStringToString(port);
        servent entry{};
        servent* found = nullptr;
        char buffer[1024];
        if (::getservbyname_r(name.c_str(), nullptr, &entry, buffer, sizeof buffer, &found) != 0 || !found)
            return 0;
        return ntohs(static_cast<uint16_t>(found->s_port));
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::GetPortNumber"), "GetPortNumber Exception");
        return 0;
    }
}

uint32_t CSocketComm::GetIPAddress(const wchar_t* host) {
    try {
        std::string text;
        if (host != nullptr) {
            text = HostText(host);
        } else {
            char name[256] = {};
            if (::gethostname(name, sizeof name - 1) != 0) return INADDR_NONE;
            text = name;
        }
        in_addr address{};
        // Numeric addresses are settled here without a name lookup. inet_aton also takes short
        // forms: "127.1" becomes 127.0.0.1.
        if (::inet_aton(text.c_str(), &address) != 0) return ntohl(address.s_addr);
        if (text == "255.255.255.255") return INADDR_NONE;

        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        if (::getaddrinfo(text.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return INADDR_NONE;
        // If the name has several IPv4 addresses, the one listed last is returned.
        uint32_t last = INADDR_NONE;
        for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next)
            last = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
        ::freeaddrinfo(list);
        return last;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::GetIPAddress"), "GetIPAddress Exception");
        return INADDR_NONE;
    }
}

bool CSocketComm::GetLocalName(wchar_t* name, size_t size) {
    try {
        if (name == nullptr || size == 0) {
            errno = EINVAL;
            return false;
        }
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0) return false;
        std::string text = host;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* list = nullptr;
        // A failed lookup is not an error; the name from gethostname then stays the answer.
        if (::getaddrinfo(host, nullptr, &hints, &list) == 0 && list != nullptr) {
            if (list->ai_canonname != nullptr) text = list->ai_canonname;
            ::freeaddrinfo(list);
        }
        const std::wstring wide = StringToWString(text);
        // size counts wide characters including the terminator. A name of 10 needs 11; with 10 the
        // call fails with ENOBUFS and copies nothing.
        if (wide.size() + 1 > size) {
            errno = ENOBUFS;
            return false;
        }
        zv::CopyWideBounded(name, size, wide);
        return true;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::GetLocalName"), "GetLocalName Exception");
        return false;
    }
}

bool CSocketComm::GetPeerName(SockAddrIn& address) const {
    try {
        address.Clear();
        const int fd = m_hSocket.load();
        if (fd < 0) return false;
        socklen_t length = sizeof(sockaddr_in);
        return ::getpeername(fd, reinterpret_cast<sockaddr*>(static_cast<sockaddr_in*>(&address)), &length) ==
               0;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::GetPeerName"), "GetPeerName Exception");
        return false;
    }
}

bool CSocketComm::ConnectTo(const wchar_t* host, const wchar_t* port, int family, int sockType,
                            char* localAddress, size_t localAddressSize) {
    int fd = -1;
    try {
        if (IsOpen()) return false;
        // Read before waiting for m_csComm, so a StopComm that comes during that wait also changes
        // the count and makes this attempt give up.
        const uint64_t stopTicket = stopCount_.load();
        std::lock_guard<std::mutex> guard(m_csComm);
        // Both tests are needed. StopComm moves the thread handle out before it joins, and from
        // then until the join is over only receiverActive_ shows that the old thread may still be
        // using its descriptor.
        if (m_hThread.joinable() || receiverActive_) return false;

        // Non-blocking, so that connect returns at once and the wait for it can be limited by
        // poll.
        fd = ::socket(family, (sockType == 0 ? SOCK_STREAM : sockType) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        SockAddrIn server;
        bool connected = server.CreateFrom(host, port, AF_INET);
        if (connected) {
            {
                // m_csComm stays locked for the whole connect, so StopComm cannot use it to reach
                // this socket. connectingFd_ has its own lock, held only briefly.
                std::lock_guard<std::mutex> connecting(connectingLock_);
                connectingFd_ = fd;
            }
            // StopComm counts itself before it looks for a connect to abandon; one of the two sees the other.
            connected = stopCount_.load() == stopTicket;
            if (connected &&
                ::connect(fd, reinterpret_cast<const sockaddr*>(static_cast<sockaddr_in*>(&server)),
                          sizeof(sockaddr_in)) != 0) {
                // The socket also becomes writable when the connect was refused, so poll alone
                // does not tell success. SO_ERROR holds the outcome, and 0 means connected.
                connected = errno == EINPROGRESS && PollFor(fd, POLLOUT, connectTimeoutMs_.load()) > 0;
                int error = 0;
                socklen_t length = sizeof error;
                connected =
                    connected && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
            // Withdrawn before the descriptor can be closed below; otherwise StopComm could shut
            // down an unrelated socket that had been given the same number.
            std::lock_guard<std::mutex> connecting(connectingLock_);
            connectingFd_ = -1;
        }
        if (!connected) {
            ::close(fd);
            return false;
        }

        LogInfoA(ZV_LOG_LOCATION("CSocketComm::ConnectTo"), "server ip address:%s,port:%d",
                 DottedText(server.sin_addr).c_str(), ntohs(server.sin_port));
        SockAddrIn local;
        socklen_t length = sizeof(sockaddr_in);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(static_cast<sockaddr_in*>(&local)), &length);
        const std::string localText = DottedText(local.sin_addr);
        if (strcasecmp(localText.c_str(), "127.0.0.1") != 0 &&
            strcasecmp(localText.c_str(), "0.0.0.0") != 0 &&
            strcasecmp(localText.c_str(), "255.255.255.255") != 0) {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::ConnectTo"), "use getsockname ip");
            m_sockAddr = local;
        } else {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::ConnectTo"), "use networklist ip");
        }
        const std::string ownText = DottedText(m_sockAddr.sin_addr);
        if (localAddress != nullptr) zv::CopyUtf8Bounded(localAddress, localAddressSize, ownText);
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::ConnectTo"), "client ip address:%s,port:%d", ownText.c_str(),
                 ntohs(local.sin_port));

        if (local.sin_port == 0) {
            ::close(fd);
            return false;
        }
        // The number is stored before the descriptor. The other way round, a thread that found the
        // socket open could still read the number of the previous connection.
        connection_.store(++lastConnection_);
        m_hSocket.store(fd);
        return true;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::ConnectTo"), "ConnectTo Exception");
        // Once m_hSocket holds the descriptor, the normal close path owns it; before that it must
        // be closed here or it would leak.
        if (fd >= 0 && m_hSocket.load() != fd) ::close(fd);
        return false;
    }
}

void CSocketComm::InitParam(RecvCallback onReceive, CloseCallback onClose) {
    try {
        std::lock_guard<std::mutex> guard(callbackLock_);
        // An empty callback leaves the installed one in place, so either can be replaced alone.
        if (onReceive) {
            onReceive_ = std::move(onReceive);
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::InitParam"), "重新为recvdata赋值");
        }
        if (onClose) onClose_ = std::move(onClose);
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::InitParam"), "InitParam Exception");
    }
}

bool CSocketComm::WatchComm() {
    try {
        std::lock_guard<std::mutex> guard(m_csComm);
        if (m_hThread.joinable() || receiverActive_ || !IsOpen()) return false;
        // Set before the thread exists, so that a close right after its start already leaves the
        // descriptor open for it. It stays true after the thread's own end, until StopComm clears
        // it. If the thread cannot be created, the flag is taken back, or later connects would be
        // refused.
        receiverActive_ = true;
        try {
            m_hThread = std::thread(SocketThreadProc, this);
            started_ = true;
        } catch (...) {
            receiverActive_ = false;
            throw;
        }
        return true;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::WatchComm"), "WatchComm Exception");
        return false;
    }
}

// Time-out, error and the peer's close all give -1; 0 comes back only when there is no buffer or
// no size. A positive result may be less than size, which ReadExactly makes up for.
int32_t CSocketComm::ReadFrom(int fd, char* buffer, int32_t size, int32_t timeoutMs) {
    if (fd < 0) return -1;
    if (buffer == nullptr || size <= 0) return 0;
    if (PollFor(fd, POLLIN, timeoutMs) <= 0) return -1;
    ssize_t received;
    do {
        received = ::recv(fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::ReadComm"), "recv error,GetLastError()=%d", errno);
        return -1;
    }
    if (received == 0) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::ReadComm"), "recv=0");
        return -1;
    }
    return static_cast<int32_t>(received);
}

int32_t CSocketComm::ReadComm(char* buffer, int32_t size, int32_t timeoutMs) {
    try {
        return ReadFrom(m_hSocket.load(), buffer, size, timeoutMs);
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::ReadComm"), "ReadComm Exception");
        return -1;
    }
}

bool CSocketComm::ReadExactly(int fd, char* buffer, size_t size) {
    for (size_t done = 0; done < size;) {
        const int32_t want = static_cast<int32_t>(std::min<size_t>(size - done, kRecvBufferSize));
        // The time-out starts anew for each piece, so a long body that keeps arriving is not cut
        // off; only a silence of that length ends the read. A size of 0 never gets here and
        // succeeds at once.
        const int32_t got = ReadFrom(fd, buffer + done, want, readTimeoutMs_.load());
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The caller holds m_csComm, which keeps frames from different threads from mixing in the stream.
// Returns the full length, 0 if the time ran out before the first byte, or -1.
int32_t CSocketComm::WriteLocked(const char* data, int32_t length, int32_t timeoutMs) {
    const int fd = m_hSocket.load();
    const bool limited = timeoutMs >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    int32_t sent = 0;
    while (sent < length) {
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, RemainingMs(limited, deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && sent == 0) return 0;
        // A changed m_hSocket means that CloseComm has begun on another thread. Returning releases
        // m_csComm, which CloseComm waits for before it lets go of the descriptor.
        if (m_hSocket.load() != fd) {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::WriteComm"), "WriteComm send Close");
            return -1;
        }
        // Part of the frame is out already. The server would take the start of the next frame for
        // the missing rest, so the connection cannot be used further and is shut down.
        if (ready == 0) {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::WriteComm"), "send part data,GetLastError=%d", ETIMEDOUT);
            ShutdownLocked();
            return -1;
        }
        const ssize_t n = ready < 0 ? -1
                                    : ::send(fd, data + sent, static_cast<size_t>(length - sent),
                                             MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            // The socket can refuse bytes although poll reported it ready. The loop then polls
            // again against the same deadline.
            if (ready > 0 && (errno == EAGAIN || errno == EINTR)) continue;
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::WriteComm"), "GetLastError()=%d", errno);
            ShutdownLocked();
            return -1;
        }
        sent += static_cast<int32_t>(n);
    }
    return sent;
}

int32_t CSocketComm::WriteComm(const char* data, int32_t length, int32_t timeoutMs) {
    return WriteOnto(data, length, timeoutMs, std::nullopt);
}

int32_t CSocketComm::WriteComm(const char* data, int32_t length, int32_t timeoutMs, uint64_t connection) {
    return WriteOnto(data, length, timeoutMs, connection);
}

int32_t CSocketComm::WriteOnto(const char* data, int32_t length, int32_t timeoutMs,
                               std::optional<uint64_t> connection) {
    const auto usable = [&] {
        return connection ? *connection != 0 && GetConnectionId() == *connection : IsOpen();
    };
    try {
        if (!usable()) {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::WriteComm"), "WriteComm socket Close");
            return -1;
        }
        if (data == nullptr || length <= 0) return 0;
        std::lock_guard<std::mutex> guard(m_csComm);
        // Asked again because the wait for the lock can last as long as another thread's write,
        // and the connection may have been closed or replaced meanwhile.
        if (!usable()) {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::WriteComm"), "WriteComm send Close");
            return -1;
        }
        return WriteLocked(data, length, timeoutMs);
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::WriteComm"), "CSocketComm::WriteComm Exception");
        return -1;
    }
}

void CSocketComm::RetireLocked(int fd) {
    // While a receive thread is on record, the descriptor is only set aside for StopComm to close.
    // One slot is enough, since ConnectTo opens no new connection until that flag is cleared.
    if (receiverActive_) {
        retiredFd_ = fd;
    } else {
        ::close(fd);
    }
}

// For callers that hold m_csComm already; CloseComm would lock the same mutex a second time. The
// exchange gives the descriptor to exactly one closer, and a later one gets -1 and returns.
void CSocketComm::ShutdownLocked() {
    const int fd = m_hSocket.exchange(-1);
    if (fd < 0) return;
    ::shutdown(fd, SHUT_RDWR);
    RetireLocked(fd);
}

void CSocketComm::CloseComm() {
    // Done before taking the lock. A writer may hold it for its whole time-out, and it is this
    // exchange and the shutdown that make it stop early.
    const int fd = m_hSocket.exchange(-1);
    if (fd < 0) return;
    // The shutdown wakes a read or write in progress on the descriptor; it is closed once they have let go.
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard<std::mutex> guard(m_csComm);
    RetireLocked(fd);
}

void CSocketComm::CloseConnection(uint64_t connection) {
    if (connection != 0 && GetConnectionId() == connection) CloseComm();
}

void CSocketComm::StopComm() {
    try {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::StopComm"), "enter  StopComm");
        ++stopCount_;
        {
            // Has to come before m_csComm is taken below, because ConnectTo keeps that lock until
            // its connect ends. The shutdown ends its poll early.
            std::lock_guard<std::mutex> connecting(connectingLock_);
            if (connectingFd_ >= 0) ::shutdown(connectingFd_, SHUT_RDWR);
        }
        if (IsOpen()) {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::StopComm"), "CloseComm");
            CloseComm();
        }
        std::thread receiver;
        {
            std::lock_guard<std::mutex> guard(m_csComm);
            // Moving the handle out under the lock leaves it to one caller, so two StopComm calls
            // at once cannot both join the thread.
            receiver = std::move(m_hThread);
            started_ = false;
        }
        if (receiver.joinable()) {
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::StopComm"), "kill Thread");
            if (receiver.get_id() == std::this_thread::get_id()) {
                // Called from a callback of the receive thread: it ends when the callback returns, and it no
                // longer reads the descriptor.
                receiver.detach();
            } else {
                // Joined without m_csComm: the ending thread closes its connection through
                // CloseComm, which needs that lock, so holding it here would deadlock.
                receiver.join();
            }
            std::lock_guard<std::mutex> guard(m_csComm);
            receiverActive_ = false;
            // Closed only now. Earlier, the system could give the number to another socket while
            // the receive thread was still reading from it.
            if (retiredFd_ >= 0) ::close(retiredFd_);
            retiredFd_ = -1;
            LogInfoA(ZV_LOG_LOCATION("CSocketComm::StopComm"), "leave  kill Thread");
        }
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::StopComm"), "leave  StopComm");
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::StopComm"), "StopComm Exception");
    }
}

void CSocketComm::CallClose() {
    CloseCallback onClose;
    {
        std::lock_guard<std::mutex> guard(callbackLock_);
        // The copy is called after the lock is released, so the callback may call InitParam
        // itself.
        onClose = onClose_;
    }
    if (onClose) onClose(0);
}

void CSocketComm::Run() {
    using namespace zv::algolink;
    // Both are read once and kept, so the loop and the close at its end concern only the
    // connection this thread was started for.
    const int fd = m_hSocket.load();
    const uint64_t connection = connection_.load();
    try {
        std::vector<char> body;
        while (StillOpen(connection)) {
            uint8_t headerBytes[kAlgHeaderSize];
            if (!ReadExactly(fd, reinterpret_cast<char*>(headerBytes), sizeof headerBytes)) {
                LogInfoA(ZV_LOG_LOCATION("CSocketComm::Run"), StillOpen(connection)
                                                                  ? "读取字节头时与服务器连接断开"
                                                                  : "读取字节头失败且sock已经关闭");
                break;
            }
            const AlgFrameHeader header = ParseAlgHeader(headerBytes);
            if (header.IsKeepAlive()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // A body of exactly 16777216 bytes is still taken. Beyond that the thread gives up the
            // connection, because without reading the body it could not find the start of the next
            // frame.
            if (header.length > kAlgMaxBodyLength) {
                LogInfoA(ZV_LOG_LOCATION("CSocketComm::Run"), "body length %u of type %u out of range",
                         header.length, header.type);
                break;
            }
            // The extra byte stays 0, so the callback can treat the body as a C string. A length
            // of 0 gives a buffer of one zero byte, and the callback is still called.
            body.assign(size_t{header.length} + 1, 0);
            if (!ReadExactly(fd, body.data(), header.length)) {
                LogInfoA(ZV_LOG_LOCATION("CSocketComm::Run"), StillOpen(connection)
                                                                  ? "读取数据内容时与服务器连接断开"
                                                                  : "读取数据内容失败且sock已经关闭");
                LogInfoA(ZV_LOG_LOCATION("CSocketComm::Run"), "接收到异常数据退出");
                break;
            }
            RecvCallback onReceive;
            {
                std::lock_guard<std::mutex> guard(callbackLock_);
                onReceive = onReceive_;
            }
            if (onReceive)
                onReceive(static_cast<int32_t>(header.type), body.data(),
                          static_cast<int32_t>(header.length));
        }
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::Run"), "CSocketComm::Run Exception");
    }
    // However the loop ended, this connection is over: close it so that the owner sees it closed, then tell
    // the owner once.
    CloseConnection(connection);
    CallClose();
}

int CSocketComm::SocketThreadProc(CSocketComm* self) {
    // Run calls the close callback outside its own try block. An exception from there must be
    // caught here, because one that leaves a thread function ends the process.
    try {
        self->Run();
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CSocketComm::SocketThreadProc"), "SocketThreadProc Exception");
    }
    return 1;
}
