// The driving-record page's calls to the algorithm test server, against a scripted server on 127.0.0.1: the
// local-file option registers the program once the three settings are there, and each attach record a play
// window hands in reports its speed.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/tests/file_dialog_driver.h"
#include "player/algolink/core/algorithm_link.h"
#include "player/algolink/core/tests/test_server.h"
#include "player/pages/core/media_attach_record.h"
#include "player/pages/ui/tests/page_frame.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/shell/core/system_config.h"
#include "player/shell/core/test_server_settings.h"

namespace {

using namespace std::chrono_literals;
using zv::algolink::test::ScriptedServer;
using zv::algolink::test::ServerConnection;

// The link's registration: a frame of type 50000 with a length of 1 and the text "0".
const std::string kRegistration("\x00\x00\xC3\x50\x00\x00\x00\x01\x00\x00\x00\x00\x30", 13);
// The start of a speed report's frame: type 50003, big-endian.
const std::string kSpeedReportType("\x00\x00\xC3\x53", 4);

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class DrivingRecordServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        zv::play::test::UseProgramSkinsInEnglish();
        g_SysTemInfo = SystemConfigInfo();
        zv::PublishSystemInfo();
        zv::algolink::SetTestServerSettingsProvider(CurrentTestServerSettings);
        ASSERT_TRUE(frame.Open(page));
    }
    void TearDown() override {
        zv::algolink::StopTestServerLink();
        frame.Close();
        g_SysTemInfo = SystemConfigInfo();
        zv::PublishSystemInfo();
    }

    // A click on the local-file option; the folder dialog it opens is cancelled.
    void ClickLocalFile() {
        zv::win::test::WhenFileDialogOpen([](QFileDialog& dialog) { dialog.reject(); });
        TNotifyUI click;
        click.sType = L"click";
        click.pSender = frame.Control(L"Driving_Option_LocalFile");
        page.OnNotify(click);
    }

    PageFrameWindow frame;
    CZVDrivingRecord page;
};

TEST_F(DrivingRecordServer, TheLocalFileOptionRegistersOnceConfiguredAndAttachRecordsReportTheirSpeed) {
    ScriptedServer server(
        [](ServerConnection& connection) { connection.ReadUntilCount(kRegistration.size(), 5s); });
    // Without the settings the click starts no connection, and an attach record reports nothing.
    ClickLocalFile();
    StMediaAttachInfo_t record{};
    record.time = 1'700'000'000;
    record.speed = 87;
    page.ShowMediaAttachInfo(L"", reinterpret_cast<const uint8_t*>(&record));

    g_SysTemInfo.strTestAlgServIP = L"127.0.0.1";
    g_SysTemInfo.nTestAlgPort = server.Port();
    g_SysTemInfo.strTestAlgDevID = L"dev";
    zv::PublishSystemInfo();
    ClickLocalFile();
    const auto connection = server.WaitForConnection(0, 5s);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->WaitForBytes(kRegistration.size(), 5s));
    EXPECT_EQ(connection->Received(), kRegistration);
    // A second click while connected makes no new connection.
    ClickLocalFile();

    record.speed = 88;
    page.ShowMediaAttachInfo(L"", reinterpret_cast<const uint8_t*>(&record));
    const std::string report = "$GPSSIMUSPEED,88;dev";
    ASSERT_TRUE(connection->WaitForBytes(kRegistration.size() + 12 + report.size(), 5s));
    const std::string received = connection->Received();
    EXPECT_EQ(Occurrences(received, kSpeedReportType), 1u);
    EXPECT_EQ(Occurrences(received, report), 1u);
    EXPECT_EQ(received.find("$GPSSIMUSPEED,87"), std::string::npos);
    EXPECT_EQ(server.WaitForConnection(1, 300ms), nullptr);
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

}  // namespace
