// The settings dialog: every value checked before any is applied, the channel boxes, the map key row and
// the video password box.
#include <gtest/gtest.h>

#include <filesystem>

#include "player/pages/core/map_key_rewrite.h"
#include "player/pages/core/map_pages.h"
#include "player/shell/core/video_password.h"
#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/main_set_dlg.h"
#include "player/shell/ui/tests/shell_window_test.h"
#include "testing/pump_until.h"

namespace zv::shell::test {
namespace {

using namespace zv::win;

// Opens the settings dialog over a frame that exists but has no window. The tests set controls
// directly and call SetCongfigInfo, the step that checks and applies them, then compare the
// settings record and the files.
class SettingsDialogTest : public ShellWindowTest {
protected:
    void Open() {
        dialog_ = std::make_unique<CZVMainSetDlg>(&frame_);
        dialog_->CreateAndShow(true, SW_SHOW, 0, nullptr);
        // The caption "OK" shows that the language texts have been put in; until then the controls
        // are not ready to be set.
        ASSERT_TRUE(zv::test::PumpUntil([this] { return Control(L"Project_Btn_OK")->GetText() == L"OK"; }));
    }
    void TearDown() override {
        if (dialog_ && IsWindow(dialog_->GetHWND())) DestroyWindow(dialog_->GetHWND());
        dialog_.reset();
        PumpMessages();
        ShellWindowTest::TearDown();
    }
    CControlUI* Control(const wchar_t* name) { return dialog_->GetPaintManager()->FindControl(name); }
    CCheckBoxUI* Box(const std::wstring& name) {
        return static_cast<CCheckBoxUI*>(dialog_->GetPaintManager()->FindControl(name));
    }
    CComboUI* Combo(const wchar_t* name) { return static_cast<CComboUI*>(Control(name)); }

    CZVMainFrmDlg frame_;  // never shown: the dialog only reaches its page
    // Declared after frame_, whose address it is given, so that it is destroyed first.
    std::unique_ptr<CZVMainSetDlg> dialog_;
};

TEST_F(SettingsDialogTest, ProgressLengthIsCheckedBeforeAnythingIsApplied) {
    // 7 is refused because 7 % 5 leaves 2, and 1441 because it is over 1440. Negative numbers pass
    // as they are, -3 included. Text counts as its leading number: "10min" gives 10, and "x" gives
    // 0.
    const struct {
        const wchar_t* text;
        bool taken;
        int minutes;
    } cases[] = {{L"0", true, 0},      {L"5", true, 5},  {L"1440", true, 1440}, {L"-5", true, -5},
                 {L"-3", true, -3},    {L"7", false, 0}, {L"1441", false, 0},   {L"1442", false, 0},
                 {L"10min", true, 10}, {L"x", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToString(c.text));
        WriteConfig(L"[CONFIG]\r\nMapType=0\r\n");
        g_SysTemInfo.nProgressLength = 20;
        g_SysTemInfo.bConvertGPS = 0;
        const std::string fileBefore = ReadBytes(ConfigPath());
        const SystemConfigInfo recordBefore = g_SysTemInfo;
        Open();
        // The GPS box and the language are changed together with the length. When the length is
        // refused, neither may have been applied.
        Box(L"Project_CheckBox_GPS")->SetCheck(true, false);
        Combo(L"Project_Combox_Lang")->SelectItem(3);
        static_cast<CEditUI*>(Control(L"Project_Edit_ProgressLength"))->SetText(c.text);
        std::wstring error;
        EXPECT_EQ(dialog_->SetCongfigInfo(error), c.taken);
        if (c.taken) {
            EXPECT_EQ(g_SysTemInfo.nProgressLength, c.minutes);
            EXPECT_EQ(g_SysTemInfo.bConvertGPS, 1);
            EXPECT_NE(ReadBytes(ConfigPath()), fileBefore);
        } else {
            EXPECT_EQ(error, L"The progress length must be a multiple of 5 and at most 1440 minutes.");
            // The whole record is compared, so a setting that slipped through before the check
            // would show up, whichever it was.
            EXPECT_TRUE(g_SysTemInfo == recordBefore);
            EXPECT_EQ(zv::GetLanguageIndex(), 2u);
            EXPECT_EQ(ReadBytes(ConfigPath()), fileBefore);
        }
        // A taken case has switched to language 3. The next one opens the dialog and expects to
        // start from 2.
        zv::SetLanguageIndex(2);
        g_SysTemInfo.nLanguage = 2;
        DestroyWindow(dialog_->GetHWND());
        PumpMessages();
    }
}

TEST_F(SettingsDialogTest, AllBoxSetsEveryChannelAndChannelsBecomeTheMask) {
    // Bits 0 and 2 are set, so boxes 0 and 2 are checked; the other channels are off, and so is
    // the "all" box.
    g_SysTemInfo.nRecordChn = 0x0005;
    Open();
    EXPECT_TRUE(Box(L"Project_Check_2")->GetCheck());
    EXPECT_FALSE(Box(L"Project_Check_All")->GetCheck());
    ASSERT_TRUE(ClickNamed(dialog_->GetHWND(), "Project_Check_All"));
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(Box(L"Project_Check_" + std::to_wstring(i))->GetCheck()) << i;
    ASSERT_TRUE(ClickNamed(dialog_->GetHWND(), "Project_Check_All"));
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(Box(L"Project_Check_" + std::to_wstring(i))->GetCheck()) << i;
    // Channel 15 alone becomes 1 << 15 = 0x8000, the highest bit of the 16-channel mask.
    Box(L"Project_Check_15")->SetCheck(true, false);
    std::wstring error;
    ASSERT_TRUE(dialog_->SetCongfigInfo(error));
    EXPECT_EQ(g_SysTemInfo.nRecordChn, 0x8000);
}

TEST_F(SettingsDialogTest, KeyRowFollowsLanguageAndMapType) {
    Open();
    // Five languages by four map types make 20 combinations. The key row shows in just two: map
    // type 1 with language 1 or 2. The row for map type 2 does not depend on the language.
    for (int language = 0; language < 5; ++language) {
        for (int map = 0; map < 4; ++map) {
            SCOPED_TRACE(testing::Message() << "language " << language << " map " << map);
            Combo(L"Project_Combox_Lang")->SelectItem(language);
            Combo(L"Project_Combox_Map")->SelectItem(map);
            PumpMessages();
            EXPECT_EQ(Control(L"googleKeyHorizon")->IsVisible(),
                      map == 1 && (language == 1 || language == 2));
            EXPECT_EQ(Control(L"mapInfogstFile")->IsVisible(), map == 2);
        }
    }
}

TEST_F(SettingsDialogTest, ShowGeoAloneIsNotTakenAndTheKeyComparesExactly) {
    g_SysTemInfo.nMapType = 1;
    g_SysTemInfo.strGoogleKey = L"Key";
    g_SysTemInfo.bShowGeo = 0;
    // The page hands a new key to the keyed map page in the program folder.
    const std::filesystem::path mapPage =
        folder_ / WStringToString(zv::maps::MapPageFile(1, g_SysTemInfo.nLanguage));
    // A small map page with the old key between the prefix and the language mark, which is where
    // the new key is expected later.
    const std::string pageWith = std::string(zv::maps::kMapServiceKeyPrefix) + "OLD" +
                                 std::string(zv::maps::kMapServiceLanguageMark) + "en\n";
    std::filesystem::create_directories(mapPage.parent_path());
    WriteBytes(mapPage, pageWith);
    Open();
    ASSERT_TRUE(Control(L"googleKeyHorizon")->IsVisible());
    Box(L"Project_CheckBox_ShowGeo")->SetCheck(true, false);
    std::wstring error;
    // The call succeeds, yet the checked box is not stored and the page keeps its old key, since
    // the key itself has not changed.
    ASSERT_TRUE(dialog_->SetCongfigInfo(error));
    EXPECT_EQ(g_SysTemInfo.bShowGeo, 0);
    EXPECT_EQ(ReadBytes(mapPage), pageWith);

    // "KEY" differs from "Key" only in case, so a comparison that ignored case would miss the
    // change. The box is still checked from before and is now stored along with the key.
    static_cast<CEditUI*>(Control(L"Project_Edit_GoogleKey"))->SetText(L"KEY");
    ASSERT_TRUE(dialog_->SetCongfigInfo(error));
    EXPECT_EQ(g_SysTemInfo.strGoogleKey, L"KEY");
    EXPECT_EQ(g_SysTemInfo.bShowGeo, 1);
    EXPECT_NE(ReadBytes(mapPage).find(std::string(zv::maps::kMapServiceKeyPrefix) + "KEY&"),
              std::string::npos);
}

TEST_F(SettingsDialogTest, PasswordBoxSetsSavesAndClearsTheVideoKey) {
    // Saved before the dialog opens, which fills the edit from the stored password.
    SaveUserVideoPasswordToLocalFile("saved-pw");
    Open();
    EXPECT_EQ(Control(L"Project_Key_Edit")->GetText(), L"saved-pw");
    EXPECT_EQ(g_SysTemInfo.nVideoKeyLen, 0);  // showing it sets no key
    SaveShot(dialog_->GetHWND(), "settings_dialog_english.png");

    static_cast<CEditUI*>(Control(L"Project_Key_Edit"))->SetText(L"new-pw");
    std::wstring error;
    ASSERT_TRUE(dialog_->SetCongfigInfo(error));
    // The length does not follow the password: the six characters of "new-pw" give 32.
    EXPECT_EQ(g_SysTemInfo.nVideoKeyLen, 32);
    EXPECT_EQ(ReadLocalSavedPassword(), "new-pw");

    static_cast<CEditUI*>(Control(L"Project_Key_Edit"))->SetText(L"");
    ASSERT_TRUE(dialog_->SetCongfigInfo(error));
    // Clearing the password drops the key and also deletes the stored file.
    EXPECT_EQ(g_SysTemInfo.nVideoKeyLen, 0);
    EXPECT_FALSE(std::filesystem::exists(GetDeviceKeyFilePath()));
}

}  // namespace
}  // namespace zv::shell::test
