/*
 * Keeps a registered connection to the test server from a single link thread. SendConnectToservice
 * and OnSocketClosed only set flags under lock_ and wake LinkThread, which calls
 * ConnectAndRegister with a pause after each failed attempt. lock_ guards those flags and the
 * start of the thread. It is not held during socket calls, because StopComm waits for the receive
 * thread, which takes the same lock in OnSocketClosed. Stop is final: both entry points return
 * early once stopped_ is set.
 */
#include "player/algolink/core/test_server_link.h"

#include <sys/socket.h>

#include <array>

#include "player/algolink/core/alg_message.h"
#include "player/base/core/log.h"

namespace zv::algolink {

CTestServerLink::CTestServerLink(CSocketComm& socket, TestServerSettingsProvider settings, LinkTiming timing,
                                 std::shared_ptr<LinkClock> clock)
    : socket_(socket),
      settings_(std::move(settings)),
      timing_(timing),
      clock_(clock ? std::move(clock) : std::make_shared<SteadyLinkClock>()) {
    socket_.SetReadTimeout(static_cast<int32_t>(timing_.readTimeout.count()));
    socket_.SetConnectTimeout(static_cast<int32_t>(timing_.connectTimeout.count()));
}

CTestServerLink::~CTestServerLink() {
    Stop();
}

TestServerSettings CTestServerLink::Settings() const {
    return settings_ ? settings_() : TestServerSettings{};
}

// registered_ keeps its value when a connection ends, so it counts only while it matches the open
// one: with 3 registered and 4 open, the result is 0 until 4 has registered too.
uint64_t CTestServerLink::RegisteredConnection() const {
    const uint64_t connection = registered_.load();
    return connection != 0 && connection == socket_.GetConnectionId() ? connection : 0;
}

void CTestServerLink::SendConnectToservice(int32_t flag) {
    try {
        LogInfoA(ZV_LOG_LOCATION("CTestServerLink::SendConnectToservice"), "iflag=%d", flag);
        if (!Settings().IsConfigured()) return;
        std::lock_guard<std::mutex> guard(lock_);
        if (stopped_) return;
        connectAsked_ = true;
        flag_ = flag;
        // The thread stays joinable while it waits for work, so it is started once and later calls
        // only set the flags and wake it.
        if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { LinkThread(stop); });
        wake_.notify_all();
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CTestServerLink::SendConnectToservice"), "SendConnectToservice Exception");
    }
}

void CTestServerLink::OnDataReceived(int32_t type, const char* /*body*/, int32_t length) {
    try {
        LogInfoA(ZV_LOG_LOCATION("CTestServerLink::OnDataReceived"), "type:%d,length:%d", type, length);
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CTestServerLink::OnDataReceived"), "OnDataReceived except");
    }
}

void CTestServerLink::OnSocketClosed(int32_t code) {
    LogInfoA(ZV_LOG_LOCATION("CTestServerLink::OnSocketClosed"), "code:%d", code);
    std::lock_guard<std::mutex> guard(lock_);
    if (stopped_) return;
    dropped_ = true;
    wake_.notify_all();
}

void CTestServerLink::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopped_ = true;
        thread_.request_stop();
        wake_.notify_all();
    }
    // Abandons a connect or registration in progress, so that the link thread ends soon.
    socket_.StopComm();
    if (thread_.joinable()) thread_.join();
    // The link thread may have opened another connection after the first StopComm, before it saw
    // the stop request; once it is joined, this call ends that one as well.
    socket_.StopComm();
}

void CTestServerLink::LinkThread(std::stop_token stop) {
    for (;;) {
        bool afterDrop;
        int32_t flag;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, stop, [this] { return connectAsked_ || dropped_; });
            if (stop.stop_requested()) return;
            afterDrop = dropped_;
            flag = flag_;
            // Both flags are cleared under the lock that covered reading them, so a request or
            // drop arriving during the connect below stays set for the next round.
            connectAsked_ = dropped_ = false;
        }
        if (afterDrop && socket_.IsOpen()) continue;  // the drop of a connection that was already replaced
        if (afterDrop) {
            // ConnectTo returns false until the receive thread of the dropped connection has been
            // stopped, so this comes before the next attempt.
            socket_.StopComm();
            clock_->Pause(timing_.retry, stop);
            flag = 0;
        }
        while (!stop.stop_requested() && !ConnectAndRegister(flag)) clock_->Pause(timing_.retry, stop);
    }
}

bool CTestServerLink::ConnectAndRegister(int32_t flag) {
    try {
        const TestServerSettings settings = Settings();
        if (socket_.IsOpen()) {
            LogInfoA(ZV_LOG_LOCATION("CTestServerLink::SendConnectToservice"), "already connect to server");
            return true;
        }
        const std::wstring port = std::to_wstring(settings.port);
        char localAddress[20] = {};
        if (!socket_.ConnectTo(settings.serverAddress.c_str(), port.c_str(), AF_INET, 0, localAddress,
                               sizeof localAddress)) {
            LogInfoA(ZV_LOG_LOCATION("CTestServerLink::SendConnectToservice"),
                     "CEstablishSocket,ConnectTo Fail, Need Reconnect=%d", flag);
            socket_.StopComm();
            return false;
        }
        // The callbacks are stored before WatchComm starts the receive thread, so an early message
        // or close already finds them.
        socket_.InitParam(
            [this](int32_t type, const char* body, int32_t length) { OnDataReceived(type, body, length); },
            [this](int32_t code) { OnSocketClosed(code); });
        socket_.WatchComm();

        // Naming the connection keeps the registration off any other one; if it has dropped by
        // now, WriteComm returns -1 and the attempt fails.
        const uint64_t connection = socket_.GetConnectionId();
        std::array<uint8_t, 32768> frame{};
        int32_t bodyLength = 0;
        if (PackAlgMessage(kAlgRegister, frame.data(), frame.size(), {}, &bodyLength) == 0 &&
            socket_.WriteComm(reinterpret_cast<const char*>(frame.data()),
                              static_cast<int32_t>(kAlgHeaderSize) + bodyLength,
                              static_cast<int32_t>(timing_.writeTimeout.count()), connection) > 0) {
            registered_ = connection;
            return true;
        }
        // A write that times out with 0 leaves the connection open; without this stop the next
        // attempt would find it open and return true without having registered.
        socket_.StopComm();
        LogInfoA(ZV_LOG_LOCATION("CTestServerLink::SendConnectToservice"), "写入数据1999异常");
        return false;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CTestServerLink::SendConnectToservice"), "SendConnectToservice Exception");
        return false;
    }
}

}  // namespace zv::algolink
