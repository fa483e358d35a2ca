/*
 * Drives the client link against a scripted server in the same process and checks the bytes and
 * closes the server sees. A typical test starts the server with a handler that runs for each
 * connection, builds a link from the server's port, calls SendConnectToservice and waits for a
 * connection by index: 0 is the first, 1 the one after a reconnect. Retry pauses go to a counting
 * clock, so the tests compare recorded pauses instead of measuring time. The last test works on
 * the program's own socket and link, whose state outlives a test, and ends by stopping them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "player/algolink/core/algorithm_link.h"
#include "player/algolink/core/handle_job.h"
#include "player/algolink/core/test_server_link.h"
#include "player/algolink/core/tests/link_test_support.h"
#include "player/algolink/core/tests/test_server.h"
#include "testing/wait_until.h"

namespace {

using namespace zv::algolink;
using namespace zv::algolink::test;

// The length is given because the literal holds zero bytes, at which a plain C string would end:
// 12 header bytes and a body of one.
const std::string kRegistration("\x00\x00\xC3\x50\x00\x00\x00\x01\x00\x00\x00\x00\x30", 13);

// A link to the server under test, its pauses counted on a clock of the test.
struct LinkUnderTest {
    // The lambda keeps its own copy of the settings, so the link can ask for them at any time.
    explicit LinkUnderTest(TestServerSettings settings, LinkTiming timing = FastTiming())
        : link(
              socket, [settings] { return settings; }, timing, clock) {}

    // Members are built in this order and destroyed in reverse: clock and socket exist before the
    // link takes them and outlive it.
    std::shared_ptr<CountingClock> clock = std::make_shared<CountingClock>();
    CSocketComm socket;
    CTestServerLink link;
};

// Null when connection number index, or its 13 bytes, don't come in time. Only the count is
// checked here, so a test that cares about the content compares Received() itself.
std::shared_ptr<ServerConnection> RegisteredConnection(const ScriptedServer& server, size_t index) {
    const auto connection = server.WaitForConnection(index, zv::test::kWaitBound);
    if (connection == nullptr || !connection->WaitForBytes(kRegistration.size(), zv::test::kWaitBound))
        return nullptr;
    return connection;
}

TEST(TestServerLink, RegistersOnEachNewConnectionAfterTheServerCloses) {
    ScriptedServer server([](ServerConnection& connection) {
        connection.ReadUntilCount(kRegistration.size(), zv::test::kWaitBound);
        // Only the first connection is closed, and after its registration was read; the second
        // stays open to be looked at.
        if (connection.Index() == 0) connection.Close();
    });
    LinkUnderTest test(ServerSettings(server.Port()));
    test.link.SendConnectToservice(0);

    const auto second = RegisteredConnection(server, 1);
    ASSERT_NE(second, nullptr);
    // No wait is needed: connection 0 came before connection 1.
    EXPECT_EQ(server.WaitForConnection(0, 0ms)->Received(), kRegistration);
    EXPECT_EQ(second->Received(), kRegistration);
    ASSERT_FALSE(test.clock->Pauses().empty()) << "the link pauses before it connects again";
    for (const auto pause : test.clock->Pauses()) EXPECT_EQ(pause, 20000ms);
}

TEST(TestServerLink, ASilentServerIsLeftAfterTheReadTimeOutAndConnectedAgain) {
    // The handler sends nothing, so only the client's read time-out can end the connection.
    ScriptedServer server([](ServerConnection&) {});
    LinkTiming timing = FastTiming();
    timing.readTimeout = 200ms;
    LinkUnderTest test(ServerSettings(server.Port()), timing);
    test.link.SendConnectToservice(0);

    ASSERT_NE(RegisteredConnection(server, 1), nullptr);
    EXPECT_TRUE(server.WaitForConnection(0, 0ms)->WaitForClose(5s));
}

TEST(TestServerLink, WithoutAListenerTheAttemptsAreOneRetryIntervalApart) {
    // Built by hand instead of with LinkUnderTest, because the server's handler needs the clock
    // before the link exists.
    std::shared_ptr<CountingClock> clock = std::make_shared<CountingClock>();
    std::atomic<int64_t> acceptedAt{-1};
    // The port is known but not yet listened on, so the attempts fail until Listen() below.
    ScriptedServer server([&](ServerConnection&) { acceptedAt = clock->Now().count(); }, /*listen=*/false);
    CSocketComm socket;
    const TestServerSettings settings = ServerSettings(server.Port());
    CTestServerLink link(
        socket, [settings] { return settings; }, FastTiming(), clock);
    link.SendConnectToservice(0);

    ASSERT_TRUE(zv::test::WaitUntil([&] { return clock->Pauses().size() >= 3; }));
    server.Listen();
    ASSERT_NE(RegisteredConnection(server, 0), nullptr);
    // Copied after the registration, so the pause before the successful attempt is included.
    const std::vector<std::chrono::milliseconds> pauses = clock->Pauses();
    for (const auto pause : pauses) EXPECT_EQ(pause, 20000ms);
    // The clock moves on by each pause asked for: with 3 pauses the connection must be accepted at
    // 60000.
    EXPECT_EQ(acceptedAt.load(), 20000 * static_cast<int64_t>(pauses.size()))
        << "one failed attempt for each pause, and the next attempt right after it";
}

TEST(TestServerLink, ThePagesStartAndTheCloseCallbackAtOnceMakeOneConnection) {
    ScriptedServer server([](ServerConnection&) {});
    LinkUnderTest test(ServerSettings(server.Port()));
    // Both threads spin on this flag, so that their calls fall as close together as possible.
    std::atomic<bool> go{false};
    std::thread page([&] {
        while (!go) std::this_thread::yield();
        test.link.SendConnectToservice(0);
    });
    std::thread closed([&] {
        while (!go) std::this_thread::yield();
        test.link.OnSocketClosed(0);
    });
    go = true;
    page.join();
    closed.join();

    const auto connection = RegisteredConnection(server, 0);
    ASSERT_NE(connection, nullptr);
    test.link.SendConnectToservice(0);  // while connected: nothing new
    // Gives a wrong second connection time to show up before the count is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.ConnectionCount(), 1u);
    EXPECT_FALSE(connection->PeerClosed());
    // A second registration on the same connection would make this longer than 13 bytes.
    EXPECT_EQ(connection->Received(), kRegistration);
}

TEST(TestServerLink, IncompleteSettingsStartNothing) {
    ScriptedServer server([](ServerConnection&) {});
    // The copies are taken while every field is still filled, so each variant lacks exactly one.
    TestServerSettings noPort = ServerSettings(server.Port()), noAddress = noPort, noDevice = noPort;
    noPort.port = 0;
    noAddress.serverAddress.clear();
    noDevice.deviceId.clear();
    for (const TestServerSettings& settings : {noPort, noAddress, noDevice}) {
        LinkUnderTest test(settings);
        test.link.SendConnectToservice(0);
        // Nothing signals that no attempt was made, so the test allows a short time for one.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(test.socket.IsOpen());
    }
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(TestServerLink, AServerMessageIsReadAndNotAnswered) {
    ScriptedServer server([](ServerConnection& connection) {
        connection.ReadUntilCount(kRegistration.size(), zv::test::kWaitBound);
        // A short frame and a 40000-byte one in a single send: the link has to go on reading after
        // the first.
        connection.Send(FrameBytes(7, "abc") + FrameBytes(1, std::string(40000, 'x')));
    });
    LinkUnderTest test(ServerSettings(server.Port()));
    test.link.SendConnectToservice(0);
    const auto connection = RegisteredConnection(server, 0);
    ASSERT_NE(connection, nullptr);
    std::this_thread::sleep_for(200ms);
    // Still the registration alone, so neither frame was answered; the open connection below shows
    // that neither was taken for a fault.
    EXPECT_EQ(connection->Received(), kRegistration);
    EXPECT_FALSE(connection->PeerClosed());
    EXPECT_TRUE(test.socket.IsOpen());
}

// A length the client would have to allocate and wait for: it closes the connection at once instead, and
// the link registers again on a new one.
TEST(TestServerLink, HostileLengthsCloseTheConnectionAndTheLinkRegistersAgain) {
    // As a signed 32-bit number the first is -1 and the second the largest positive value; the
    // third is 16777217, one byte more than 16 MiB.
    for (const uint32_t length : {0xFFFFFFFFu, 0x7FFFFFFFu, (16u << 20) + 1}) {
        SCOPED_TRACE(length);
        ScriptedServer server([length](ServerConnection& connection) {
            connection.ReadUntilCount(kRegistration.size(), zv::test::kWaitBound);
            // Only a header goes out, with no body behind it, and only on the first connection, so
            // the second one stays up.
            if (connection.Index() == 0) connection.SendHeader(7, length);
        });
        LinkTiming timing = FastTiming();
        timing.readTimeout = 60000ms;  // a client that waited for the body would wait this long
        LinkUnderTest test(ServerSettings(server.Port()), timing);
        test.link.SendConnectToservice(0);
        ASSERT_NE(RegisteredConnection(server, 1), nullptr);
        // Five seconds are far below the 60-second read time-out, so a close in that time comes
        // from the length itself.
        EXPECT_TRUE(server.WaitForConnection(0, 0ms)->WaitForClose(5s));
    }
}

TEST(TestServerLink, ReportsFromFourThreadsNeverInterleave) {
    constexpr int kThreads = 4, kReports = 40;
    ScriptedServer server([](ServerConnection&) {});
    LinkUnderTest test(ServerSettings(server.Port()));
    test.link.SendConnectToservice(0);
    const auto connection = RegisteredConnection(server, 0);
    ASSERT_NE(connection, nullptr);

    // Payloads of several sizes, some past the small frame buffer, each naming its thread and number.
    const auto payload = [](int thread, int report) {
        // The tag makes each payload unique. Thread 2, report 7 gives "2-7:" and (7 % 5) * 9000 +
        // 2 = 18002 times 'c'.
        const std::string tag = std::to_string(thread) + "-" + std::to_string(report) + ":";
        return tag + std::string(static_cast<size_t>((report % 5) * 9000 + thread),
                                 static_cast<char>('a' + thread));
    };
    std::set<std::string> expected;
    size_t expectedBytes = kRegistration.size();
    for (int t = 0; t < kThreads; ++t)
        for (int r = 0; r < kReports; ++r) {
            expected.insert(payload(t, r));
            // Each frame is a 12-byte header and its body; the exact sum tells when the last
            // report has arrived.
            expectedBytes += 12 + payload(t, r).size();
        }
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kReports; ++r) {
                HandleJob1 job(test.socket, 5000ms);
                SetJobParam(job, test.socket.GetConnectionId(), 50001, payload(t, r).c_str());
                // Failures are counted here and checked on the test's thread after the joins.
                if (job.execute() != 0) ++failures;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);

    ASSERT_TRUE(connection->WaitForBytes(expectedBytes, zv::test::kWaitBound));
    std::vector<Frame> frames;
    // Mixed writes would put foreign bytes where a header is expected, or another thread's letters
    // into a body.
    ASSERT_TRUE(ParseFrames(connection->Received(), frames));
    // The registration is frame 0, then 4 * 40 reports: 161 in all.
    ASSERT_EQ(frames.size(), 1u + kThreads * kReports);
    std::set<std::string> got;
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].type, 50001u);
        got.insert(frames[i].body);
    }
    // 160 frames holding the 160 different payloads: none lost, doubled or mixed.
    EXPECT_TRUE(got == expected);
}

TEST(TestServerLink, AReportMadeBeforeAReconnectIsDropped) {
    std::atomic<bool> closeFirst{false};
    ScriptedServer server([&](ServerConnection& connection) {
        connection.ReadUntilCount(kRegistration.size(), zv::test::kWaitBound);
        // The first connection stays open until the job below has taken its id.
        if (connection.Index() == 0 && zv::test::WaitUntil([&] { return closeFirst.load(); }))
            connection.Close();
    });
    LinkUnderTest test(ServerSettings(server.Port()));
    test.link.SendConnectToservice(0);
    ASSERT_NE(RegisteredConnection(server, 0), nullptr);

    HandleJob1 job(test.socket, 5000ms);
    // The job is tied to the id of the first connection, which is about to be closed.
    SetJobParam(job, test.socket.GetConnectionId(), 50003, "$GPSSIMUSPEED,5;dev");
    closeFirst = true;
    const auto second = RegisteredConnection(server, 1);
    ASSERT_NE(second, nullptr);
    // The socket is open again by now, but under another id, so the old report fails instead of
    // going to the new connection.
    EXPECT_EQ(job.execute(), -1);

    HandleJob1 fresh(test.socket, 5000ms);
    SetJobParam(fresh, test.socket.GetConnectionId(), 50003, "$GPSSIMUSPEED,6;dev");
    EXPECT_EQ(fresh.execute(), 0);
    // 12 header bytes and the 19 characters of the text.
    ASSERT_TRUE(second->WaitForBytes(kRegistration.size() + 12 + 19, zv::test::kWaitBound));
    // The full comparison also shows that nothing of the first job arrived.
    EXPECT_EQ(second->Received(), kRegistration + FrameBytes(50003, "$GPSSIMUSPEED,6;dev"));
}

TEST(TestServerLink, JobsGetAscendingIdsAndAJobWithoutAConnectionSendsNothing) {
    CSocketComm socket;
    HandleJob1 first(socket), second(socket);
    EXPECT_EQ(second.GetJobId(), first.GetJobId() + 1);
    // Connection 0 stands for no connection.
    SetJobParam(first, 0, 50003, "$GPSSIMUSPEED,1;dev");
    EXPECT_EQ(first.m_nConnection, 0u);
    EXPECT_EQ(first.execute(), -1);
}

TEST(ProgramTestServerLink, StartsFromTheInstalledSettingsReportsAndStopsAtShutDown) {
    ScriptedServer server([](ServerConnection&) {});
    EXPECT_FALSE(g_RovivSocket.IsOpen());
    SendConnectToservice(0);  // no settings yet
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.ConnectionCount(), 0u);

    const TestServerSettings settings = ServerSettings(server.Port(), L"车1");
    SetTestServerSettingsProvider([settings] { return settings; });
    SendConnectToservice(0);
    const auto connection = RegisteredConnection(server, 0);
    ASSERT_NE(connection, nullptr);
    // The server can have the bytes before the link has noted its registration, so both sides are
    // waited for.
    ASSERT_TRUE(zv::test::WaitUntil([] { return ProgramTestServerLink().RegisteredConnection() != 0; }));
    EXPECT_TRUE(g_RovivSocket.IsOpen());

    std::byte record[219] = {};
    const int16_t speed = -1;
    // Offset 13 is odd, so the 16-bit speed is copied in bytewise rather than written through a
    // pointer.
    std::memcpy(record + 13, &speed, sizeof speed);
    EXPECT_EQ(SendGpsSimuSpeed(record), 0);
    // The device name is sent as UTF-8. The literal is split because a "1" directly after \xA6
    // would be read as part of the hex escape.
    const std::string report = FrameBytes(50003,
                                          "$GPSSIMUSPEED,-1;\xE8\xBD\xA6"
                                          "1");
    ASSERT_TRUE(connection->WaitForBytes(kRegistration.size() + report.size(), zv::test::kWaitBound));
    EXPECT_EQ(connection->Received(), kRegistration + report);

    StopTestServerLink();
    EXPECT_FALSE(g_RovivSocket.IsOpen());
    EXPECT_FALSE(g_RovivSocket.IsStart());
    EXPECT_TRUE(connection->WaitForClose(5s));
    // After the stop a new start does nothing: the count stays at 1.
    SendConnectToservice(0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

}  // namespace
