// The driving-record page with its grid, without playing: its texts in the chosen language and the play
// windows' menu turning the media-information setting off and on.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/driving_record.h"
#include "player/pages/ui/my_image.h"
#include "player/pages/ui/tests/page_frame.h"
#include "player/play/core/play_settings.h"
#include "player/play/ui/tests/grid_page_test_support.h"
#include "player/shell/core/system_config.h"

namespace {

using namespace zv::win;

class DrivingRecordTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsAndTexts(2);
        // The play windows read the published settings, as in the program.
        zv::play::SetPlaySettingsProvider([] {
            auto settings = std::make_shared<PlaySettings>();
            settings->mediaInfo = zv::CurrentSystemInfo()->bMediaInfo != 0;
            return settings;
        });
        ASSERT_TRUE(frame.Open(*page));
    }
    void TearDown() override {
        page.reset();  // the play windows go before the window they lie in
        frame.page = nullptr;
        DestroyWindow(frame.GetHWND());
        PumpMessages();
        zv::play::SetPlaySettingsProvider(nullptr);
        g_SysTemInfo = SystemConfigInfo{};
        zv::PublishSystemInfo();
    }

    PageFrameWindow frame;
    std::unique_ptr<CZVDrivingRecord> page = std::make_unique<CZVDrivingRecord>();
};

TEST_F(DrivingRecordTextsTest, ThePagesTextsFollowTheLanguage) {
    CControlUI* play = frame.GetPaintManager()->FindControl(L"Driving_Btn_Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetToolTip(), L"Play");
    CPlayWndDlg& grid = page->GetPlayWndDlg();
    grid.ShowMediaInfo(PlayMediaInfo{L"1280x720", L"AAC", L"25", L"H.264", 2});
    zv::SetLanguageIndex(0);
    page->SetDrivingRecordText();
    EXPECT_EQ(play->GetToolTip(), GetLangString(L"PlayBack_ToolTip_Play"));
    auto* resolving = frame.GetPaintManager()->FindControl(L"PLAYTOOLWND_Resolving_2");
    EXPECT_EQ(resolving->GetText(), GetLangString(L"Record_Tool_Resolving") + L"1280x720");
}

TEST_F(DrivingRecordTextsTest, ThePlayWindowMenuTurnsTheMediaInformationSettingOffAndOn) {
    CControlUI* gridRoot = page->GetPlayWndDlg().GetRoot();
    for (const auto& [item, expected] :
         {std::pair{L"PlayWnd_Menu_CloseInfo", 0}, std::pair{L"PlayWnd_Menu_OpenInfo", 1},
          std::pair{L"PlayWnd_Menu_CloseInfo", 0}}) {
        SCOPED_TRACE(WStringToString(item));
        TNotifyUI notification;
        notification.sType = item;
        notification.pSender = gridRoot;
        page->OnNotify(notification);
        EXPECT_EQ(g_SysTemInfo.bMediaInfo, expected);
        EXPECT_EQ(zv::CurrentSystemInfo()->bMediaInfo, expected);
        for (int slot : {0, 15})
            EXPECT_EQ(page->GetPlayWndDlg().GetPlayVideoWnd(slot)->Worker().ShowsToolWnd(), expected != 0);
        // The texts of a language change keep the choice.
        page->SetDrivingRecordText();
        EXPECT_EQ(page->GetPlayWndDlg().GetPlayVideoWnd(3)->Worker().ShowsToolWnd(), expected != 0);
    }
}

TEST_F(DrivingRecordTextsTest, TheSettingsDialogsFrameRateButtonShowsEveryBarsFrameRate) {
    CControlUI* bar = frame.GetPaintManager()->FindControl(L"PLAYTOOLWND_16");
    CControlUI* frameRate = frame.GetPaintManager()->FindControl(L"PLAYTOOLWND_Frame_16");
    page->GetPlayWndDlg().SetPlayWndLayout(3, true);
    bar->SetVisible(true);  // as while window 16 plays
    EXPECT_FALSE(frameRate->IsVisible());
    page->UpdatePlayWndTool(1);
    EXPECT_TRUE(frameRate->IsVisible());
}

// The timeline's tabs that an event search shows name themselves in every language.
TEST_F(DrivingRecordTextsTest, EveryTimelineTabHasItsTextInEveryLanguage) {
    for (unsigned language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        zv::SetLanguageIndex(language);
        page->SetDrivingRecordText();
        for (const wchar_t* tab :
             {L"Driving_Option_RecordInfo", L"Driving_Option_GSensor", L"Driving_Option_IOUrgentWarn"}) {
            CControlUI* option = frame.GetPaintManager()->FindControl(tab);
            ASSERT_NE(option, nullptr);
            EXPECT_FALSE(option->GetText().empty()) << WStringToString(tab);
        }
    }
}

// The storage pane beside the grid shows each kind of drive whole, and its captions, in every language.
TEST_F(DrivingRecordTextsTest, TheStoragePaneShowsEveryDriveKindWholeInEveryLanguage) {
    auto* kind = dynamic_cast<CLabelUI*>(frame.GetPaintManager()->FindControl(L"Storage_Edit_Type"));
    ASSERT_NE(kind, nullptr);
    for (unsigned language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        zv::SetLanguageIndex(language);
        page->SetDrivingRecordText();
        for (const wchar_t* caption : {L"Storage_Label_Type", L"Storage_Label_Size"}) {
            auto* label = dynamic_cast<CLabelUI*>(frame.GetPaintManager()->FindControl(caption));
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->TextFits()) << WStringToString(label->GetText());
        }
        for (const wchar_t* key : {L"Storage_HD", L"Storage_SD", L"Storage_Error"}) {
            kind->SetText(GetLangString(key));
            EXPECT_TRUE(kind->TextFits()) << WStringToString(kind->GetText());
        }
    }
}

// The backup page is built and set up inside the page's skin, before the main window holds it: its list's
// headings, its dates and its options are there when it is first shown.
TEST_F(DrivingRecordTextsTest, TheBackupPageIsSetUpInsideThePage) {
    CPaintManagerUI* manager = frame.GetPaintManager();
    auto* list = dynamic_cast<CListUI*>(manager->FindControl(L"BackupMediaList"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetHeader()->GetCount(), 1);
    EXPECT_EQ(list->GetHeader()->GetItemAt(1)->GetText(), GetLangString(L"Backup_Index"));
    auto* start = dynamic_cast<CDateTimeUI*>(manager->FindControl(L"Backup_DateTime_Start"));
    ASSERT_NE(start, nullptr);
    EXPECT_GT(start->GetTime().year, 2000);
    auto* removable = dynamic_cast<COptionUI*>(manager->FindControl(L"Backup_RemoveDisk_Option"));
    ASSERT_NE(removable, nullptr);
    EXPECT_TRUE(removable->IsSelected());
}

}  // namespace

TEST_F(DrivingRecordTextsTest, AMyImageShowsItsPictureAtItsOwnSizeAndNothingWithout) {
    std::unique_ptr<CControlUI> made(page->CreateControl(L"myimage"));
    auto* image = dynamic_cast<CMyImageUI*>(made.get());
    ASSERT_NE(image, nullptr);
    image->SetBitmap(nullptr, 4, 4);
    EXPECT_FALSE(image->HasImage());
    const unsigned char red[3 * 2 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                          255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    image->SetBitmap(red, 3, 2);
    EXPECT_TRUE(image->HasImage());
    EXPECT_EQ(image->GetFixedWidth(), 3);
    EXPECT_EQ(image->GetFixedHeight(), 2);
}
