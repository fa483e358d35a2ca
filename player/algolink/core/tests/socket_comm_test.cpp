/*
 * Drives a CSocketComm against a ScriptedServer on the loopback address: name lookup, connecting,
 * receiving, writing and stopping. Client joins a socket to callbacks that record messages and
 * count closes; a test connects it first and then, where it needs the receive loop, calls Watch.
 * The callbacks run on another thread than the test, so what they record is held under a lock or
 * in an atomic, and tests wait for it with a time limit.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/algolink/core/socket_comm.h"
#include "player/algolink/core/tests/test_server.h"
#include "testing/wait_until.h"

namespace {

using namespace std::chrono_literals;
using zv::algolink::test::Frame;
using zv::algolink::test::FrameBytes;
using zv::algolink::test::ScriptedServer;
using zv::algolink::test::ServerConnection;

// A client connected to the server, recording what its callbacks get.
struct Client {
    CSocketComm socket;
    std::mutex lock;
    std::vector<Frame> messages;
    std::atomic<int> closes{0};

    bool Connect(uint16_t port) {
        const std::wstring portText = std::to_wstring(port);
        char local[20];
        return socket.ConnectTo(L"127.0.0.1", portText.c_str(), AF_INET, 0, local, sizeof local);
    }
    void Watch() {
        socket.InitParam(
            [this](int32_t type, const char* body, int32_t length) {
                std::lock_guard<std::mutex> guard(lock);
                // The body is copied by its length rather than as a C string, so zero bytes in it
                // survive and the pointer is not kept beyond the call.
                messages.push_back({static_cast<uint32_t>(type), std::string(body, length)});
            },
            [this](int32_t) { ++closes; });
        ASSERT_TRUE(socket.WatchComm());
    }
    std::vector<Frame> Messages() {
        std::lock_guard<std::mutex> guard(lock);
        return messages;
    }
};

TEST(CSocketCommNames, PortsAndAddressesResolveAsTextSays) {
    EXPECT_EQ(CSocketComm::GetPortNumber(L"8080"), 8080);
    EXPECT_EQ(CSocketComm::GetPortNumber(L"no-such-service-name"), 0);
    EXPECT_EQ(CSocketComm::GetPortNumber(L""), 0);
    EXPECT_EQ(CSocketComm::GetIPAddress(L"127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(CSocketComm::GetIPAddress(L"localhost"), 0x7F000001u);
    EXPECT_EQ(CSocketComm::GetIPAddress(L"255.255.255.255"), 0xFFFFFFFFu);

    SockAddrIn address;
    EXPECT_TRUE(address.CreateFrom(L"127.0.0.1", L"8080"));
    EXPECT_EQ(address.sin_port, htons(8080));
    EXPECT_EQ(address.sin_addr.s_addr, htonl(0x7F000001u));
    EXPECT_FALSE(address.CreateFrom(L"0.0.0.0", L"0")) << "a null record";

    wchar_t name[2];
    EXPECT_FALSE(CSocketComm::GetLocalName(nullptr, 10));
    EXPECT_FALSE(CSocketComm::GetLocalName(name, 0));
}

// The receive loop reads each frame whole however the bytes arrive, skips keep-alives whatever their length
// says, and hands each message on once.
TEST(CSocketCommReceive, FramesReachTheCallbackWholeHoweverTheyArrive) {
    const std::string big(70000, 'b');
    const std::string largest(16u << 20, 'l');
    // The first case sends a 12-byte header with type 0 and length 5 but no body. A loop that
    // believed the length would take five bytes of the next header as the body and lose "hello".
    // The split case cuts after byte 5, inside the length field. Type 0xFFFFFFF0 reads as -16 when
    // signed.
    struct Case {
        const char* name;
        std::vector<std::string> sends;  // each send after a pause of 50 ms
        std::vector<Frame> expected;
    } cases[] = {
        {"keep-alive with a length of 5, then a message",
         {FrameBytes(0, "").substr(0, 4) + std::string("\0\0\0\5\0\0\0\0", 8) + FrameBytes(7, "hello")},
         {{7, "hello"}}},
        {"a header split over two sends",
         {FrameBytes(9, "xy").substr(0, 5), FrameBytes(9, "xy").substr(5)},
         {{9, "xy"}}},
        {"a negative type is a keep-alive", {FrameBytes(0xFFFFFFF0u, "") + FrameBytes(8, "z")}, {{8, "z"}}},
        {"a 70,000-byte body", {FrameBytes(7, big)}, {{7, big}}},
        {"a body of the largest length taken", {FrameBytes(2, largest)}, {{2, largest}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&c](ServerConnection& connection) {
            for (const std::string& bytes : c.sends) {
                connection.Send(bytes);
                std::this_thread::sleep_for(50ms);
            }
        });
        Client client;
        ASSERT_TRUE(client.Connect(server.Port()));
        client.Watch();
        ASSERT_TRUE(zv::test::WaitUntil([&] { return client.Messages().size() >= c.expected.size(); }));
        // A message handed on twice could arrive after the expected count is reached; this pause
        // gives it time to show.
        std::this_thread::sleep_for(20ms);
        const std::vector<Frame> got = client.Messages();
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.expected[i].type);
            // Compared inside EXPECT_TRUE so that a mismatch prints the size and not up to 16 MiB
            // of text.
            EXPECT_TRUE(got[i].body == c.expected[i].body) << "body of " << got[i].body.size() << " bytes";
        }
        EXPECT_TRUE(client.socket.IsOpen());
        EXPECT_EQ(client.closes, 0);
    }
}

TEST(CSocketCommConnect, ASecondConnectOnAnOpenSocketChangesNothing) {
    ScriptedServer server([](ServerConnection&) {});
    Client client;
    ASSERT_TRUE(client.Connect(server.Port()));
    const uint64_t connection = client.socket.GetConnectionId();
    EXPECT_NE(connection, 0u);
    SockAddrIn peer;
    ASSERT_TRUE(client.socket.GetPeerName(peer));
    EXPECT_EQ(ntohs(peer.sin_port), server.Port());
    EXPECT_FALSE(client.Connect(server.Port()));
    EXPECT_EQ(client.socket.GetConnectionId(), connection);
    // The client may be connected before the server's thread has accepted, so the test waits for
    // the first connection, then 50 ms more for a second one to show before it counts.
    ASSERT_NE(server.WaitForConnection(0, zv::test::kWaitBound), nullptr);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(CSocketCommConnect, NoListenerFailsAndLeavesTheSocketClosed) {
    // The port is bound but not listening, so the connect is refused and no other program can be
    // listening there.
    ScriptedServer server([](ServerConnection&) {}, /*listen=*/false);
    Client client;
    EXPECT_FALSE(client.Connect(server.Port()));
    EXPECT_FALSE(client.socket.IsOpen());
    EXPECT_EQ(client.socket.GetConnectionId(), 0u);
}

TEST(CSocketCommWrite, AMegabyteFrameArrivesWholeWhileTheServerReadsSlowly) {
    // The script uses frame by reference on the connection's thread, so frame is declared before
    // the server, whose destructor joins that thread.
    std::string frame = FrameBytes(50001, std::string(1 << 20, '\0'));
    // The pattern starts after the 12-byte header and repeats after 26 letters. A lost chunk of
    // 16,384 bytes would shift it by 4 letters (630 times 26 is 16,380), so the comparison
    // notices.
    for (size_t i = 12; i < frame.size(); ++i) frame[i] = static_cast<char>('a' + i % 26);
    ScriptedServer server(
        [&](ServerConnection& connection) { connection.ReadSlowly(frame.size(), 16384, 1ms, 20s); });
    Client client;
    ASSERT_TRUE(client.Connect(server.Port()));
    EXPECT_EQ(client.socket.WriteComm(frame.data(), static_cast<int32_t>(frame.size()), 20000),
              static_cast<int32_t>(frame.size()));
    const auto connection = server.WaitForConnection(0, zv::test::kWaitBound);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->WaitForBytes(frame.size(), 20s));
    EXPECT_TRUE(connection->Received() == frame);
}

TEST(CSocketCommWrite, WritingAfterThePeerClosedFailsWithoutKillingTheProcess) {
    ScriptedServer server([](ServerConnection& connection) { connection.Close(); });
    Client client;
    ASSERT_TRUE(client.Connect(server.Port()));
    ASSERT_NE(server.WaitForConnection(0, zv::test::kWaitBound), nullptr);
    const std::string frame = FrameBytes(50003, "$GPSSIMUSPEED,1;dev");
    int32_t result = 0;
    // The first sends may still be taken by the system; once the peer's reset is in, a send fails (where a
    // plain send would raise SIGPIPE) and the connection is closed.
    for (int i = 0; i < 200 && result >= 0; ++i) {
        result = client.socket.WriteComm(frame.data(), static_cast<int32_t>(frame.size()), 1000);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(client.socket.IsOpen());
    EXPECT_EQ(client.socket.WriteComm(frame.data(), static_cast<int32_t>(frame.size()), 1000), -1);
}

TEST(CSocketCommStop, StopWhileTheReceiveThreadWaitsReturnsWithThatThreadEnded) {
    ScriptedServer server([](ServerConnection&) {});
    Client client;
    // With a time-out of a minute, the wait is ended by StopComm and not by a read that ran out.
    client.socket.SetReadTimeout(60000);
    ASSERT_TRUE(client.Connect(server.Port()));
    client.Watch();
    ASSERT_NE(server.WaitForConnection(0, zv::test::kWaitBound), nullptr);
    std::this_thread::sleep_for(20ms);

    client.socket.StopComm();
    EXPECT_FALSE(client.socket.IsOpen());
    EXPECT_FALSE(client.socket.IsStart());
    EXPECT_EQ(client.closes, 1) << "the receive loop ended, telling its owner once";
    // The connection was accepted above, so a wait of 0 ms finds it at once.
    EXPECT_TRUE(server.WaitForConnection(0, 0ms)->WaitForClose(5s));
}

TEST(CSocketCommStop, ADropEndsTheReceiveThreadAndCallsTheCloseCallbackOnce) {
    ScriptedServer server([](ServerConnection& connection) { connection.Close(); });
    Client client;
    ASSERT_TRUE(client.Connect(server.Port()));
    client.Watch();
    ASSERT_TRUE(zv::test::WaitUntil([&] { return client.closes.load() == 1; }));
    // Checked right after the callback has counted, so the loop must close the socket before it
    // calls back.
    EXPECT_FALSE(client.socket.IsOpen());
    client.socket.StopComm();
    // StopComm after a drop must not report the close again.
    EXPECT_EQ(client.closes, 1);
    EXPECT_FALSE(client.socket.IsStart());
}

}  // namespace
