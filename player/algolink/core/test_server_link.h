#pragma once
// The connection to the algorithm test server: one link thread connects, registers (message 50000), retries
// after a pause until it succeeds, and reconnects the same way whenever the connection drops. The page's
// start and the client's close callback only wake that thread, so one connect loop runs at a time and no
// caller blocks. Nothing starts, and nothing touches the network, until the first start.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "player/algolink/core/link_clock.h"
#include "player/algolink/core/socket_comm.h"
#include "player/algolink/core/test_server_settings.h"

namespace zv::algolink {

class CTestServerLink {
public:
    // socket outlives the link. Without a clock the pauses run in real time.
    CTestServerLink(CSocketComm& socket, TestServerSettingsProvider settings, LinkTiming timing = {},
                    std::shared_ptr<LinkClock> clock = nullptr);
    // Stop.
    ~CTestServerLink();
    CTestServerLink(const CTestServerLink&) = delete;
    CTestServerLink& operator=(const CTestServerLink&) = delete;

    // Starts the connect-and-register loop when the settings are complete (the flag is only logged); returns
    // at once. A loop that runs already, or an open connection, is left as it is.
    void SendConnectToservice(int32_t flag);
    // The receive callback: the server's messages have no effect.
    void OnDataReceived(int32_t type, const char* body, int32_t length);
    // The close callback: after a pause the link connects again.
    void OnSocketClosed(int32_t code);
    // Ends the link thread and the connection and waits for both; nothing starts again afterwards.
    void Stop();

    CSocketComm& Socket() { return socket_; }
    // The open connection once it is registered, for reports (which never go ahead of the registration);
    // 0 before that and while none is open.
    uint64_t RegisteredConnection() const;
    TestServerSettings Settings() const;
    const LinkTiming& Timing() const { return timing_; }

private:
    void LinkThread(std::stop_token stop);
    // One connect and registration; true when the link is up.
    bool ConnectAndRegister(int32_t flag);

    CSocketComm& socket_;
    TestServerSettingsProvider settings_;
    LinkTiming timing_;
    std::shared_ptr<LinkClock> clock_;

    std::mutex lock_;
    std::condition_variable_any wake_;
    bool connectAsked_ = false;
    bool dropped_ = false;
    bool stopped_ = false;
    int32_t flag_ = 0;
    std::atomic<uint64_t> registered_{0};
    std::jthread thread_;
};

}  // namespace zv::algolink
