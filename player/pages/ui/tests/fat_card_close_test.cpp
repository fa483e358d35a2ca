// The program's main frame closed while a backup run of a recorder's FAT card mounted on the host is
// going: the run stops as the backup page's end button stops it before the pages go, no ffmpeg of it is
// left, and the frame goes cleanly.
#include <gtest/gtest.h>

// Before Qt's headers, whose "slots" keyword the index writer's member would meet.
#include "player/pages/ui/tests/fat_card_frame.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "player/pages/ui/tests/x11_screen.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/tests/shell_window_test.h"
#include "testing/pump_until.h"

namespace zv::pages::test {
namespace {

using namespace zv::win;
using zv::test::PumpUntil;

// The programs named ffmpeg, started by this process, still running (not ended and waiting to be
// reaped) on a file of the folder.
int FfmpegChildrenOn(const std::string& folder) {
    int children = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string line, name, state;
        long parent = -1;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) std::istringstream(line.substr(5)) >> name;
            if (line.rfind("State:", 0) == 0) std::istringstream(line.substr(6)) >> state;
            if (line.rfind("PPid:", 0) == 0) parent = std::stol(line.substr(5));
        }
        if (name != "ffmpeg" || parent != ::getpid() || state == "Z") continue;
        std::ifstream arguments(entry.path() / "cmdline");
        const std::string command((std::istreambuf_iterator<char>(arguments)), {});
        children += command.find(folder) != std::string::npos;
    }
    return children;
}

class FatCardBackupClose : public FatCardFrameTest {
protected:
    void BeforeTheFrame() override {
        saved_ = g_SysTemInfo;
        g_SysTemInfo.strMBackupPath = (folder_ / "backup").wstring();
        g_SysTemInfo.nSearchTimeType = 0;  // a time range
        g_SysTemInfo.nMaxFour2OneTime = 86400;
        zv::PublishSystemInfo();
    }
    void TearDown() override {
        FatCardFrameTest::TearDown();
        g_SysTemInfo = saved_;
        zv::PublishSystemInfo();
    }
    std::string BackupFolder() const { return (folder_ / "backup").string(); }
    bool Shown(const wchar_t* name) const {
        CControlUI* control = Control(name);
        return control && control->IsVisible();
    }
    // A real click, through the X server, on the control once it is laid out on the screen.
    bool ClickNamed(const char* name) {
        CControlUI* control = Control(StringToWString(name));
        if (!control || !PumpUntil([&] {
                const RECT pos = control->GetPos();
                return control->IsVisible() && pos.right > pos.left && pos.bottom > pos.top;
            }))
            return false;
        const RECT pos = control->GetPos();
        const POINT at =
            ClientToScreen(frame_->GetHWND(), POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2});
        return ClickAt(at.x, at.y, 1);
    }

    SystemConfigInfo saved_;
};

TEST_F(FatCardBackupClose, TheCloseStopsTheRunAsItsEndButtonDoesBeforeThePagesGo) {
    ASSERT_TRUE(ClickNamed("MainFrm_Btn_BackupMedia"));
    ASSERT_TRUE(PumpUntil([this] { return Page().GetCurrentPage() == 3; }));
    static_cast<CDateTimeUI*>(Control(L"Backup_DateTime_Start"))->SetTime({2024, 3, 1, 0, 0, 0});
    static_cast<CDateTimeUI*>(Control(L"Backup_DateTime_End"))->SetTime({2024, 3, 1, 23, 59, 59});
    // The page starts as its settings say, in the frame too: the backup folder, every channel, the time
    // range.
    EXPECT_EQ(Control(L"Backup_DirPath_Value")->GetText(), (folder_ / "backup").wstring());
    for (const wchar_t* ticked : {L"Backup_Option_SelAll", L"Backup_Option_Chn1", L"Backup_Option_Chn16",
                                  L"Backup_SearchTimeType_TimeRange", L"Backup_RemoveDisk_Option"})
        EXPECT_TRUE(static_cast<COptionUI*>(Control(ticked))->IsSelected()) << WStringToString(ticked);
    ASSERT_TRUE(ClickNamed("Backup_Search_Btn"));
    EXPECT_TRUE(PumpUntil([this] { return Shown(L"Backup_Search_Schedule"); }))
        << "the search did not start: " << WStringToString(Control(L"Backup_LabelTip_ErrorTip")->GetText());
    auto* list = dynamic_cast<CListUI*>(Control(L"BackupMediaList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() >= 1 && !Shown(L"Backup_Search_Schedule"); }))
        << list->GetCount() << " rows, " << WStringToString(Control(L"Backup_LabelTip_ErrorTip")->GetText());
    // Every row, its channels combined into a grid video by ffmpeg.
    ASSERT_TRUE(ClickNamed("Backup_Search_Combine"));
    for (int row = 0; row < list->GetCount(); ++row) {
        auto* ticked = dynamic_cast<COptionUI*>(
            static_cast<CContainerUI*>(list->GetItemAt(row))->FindSubControl(L"BackupSelect"));
        ASSERT_NE(ticked, nullptr) << "row " << row;
        ticked->Selected(true);
    }
    ASSERT_TRUE(ClickNamed("Backup_Search_StartBackUp"));
    ASSERT_TRUE(PumpUntil([this] { return Shown(L"Backup_Search_EndBackUp"); })) << "the run did not start";
    ASSERT_TRUE(PumpUntil([this] { return FfmpegChildrenOn(BackupFolder()) > 0; }))
        << "the run's ffmpeg did not start";
    ASSERT_TRUE(Shown(L"Backup_Search_EndBackUp")) << "the run ended before the close";

    // What the close button and the system's close do before the frame goes.
    frame_->EndSession();
    EXPECT_TRUE(Shown(L"Backup_Search_StartBackUp"));
    EXPECT_FALSE(Shown(L"Backup_Search_EndBackUp"));
    EXPECT_TRUE(PumpUntil([this] { return FfmpegChildrenOn(BackupFolder()) == 0; }));
    // The run's thread is over: no new ffmpeg comes while the frame goes.
    PumpUntil([this] { return FfmpegChildrenOn(BackupFolder()) > 0; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(FfmpegChildrenOn(BackupFolder()), 0);
}

}  // namespace
}  // namespace zv::pages::test
