// The cut dialog and the progress window on the X server: the channel boxes, the format's options, the
// settings kept only on OK, the folder opened through the desktop, the file rows of the progress, and a cut
// from the grid's OK button through both windows to its files. Screenshots of both windows in every
// language go to <build>/screenshots/.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <fstream>

#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/tests/window_test_support.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/export/ui/cut_dialogs.h"
#include "player/export/ui/cut_dlg.h"
#include "player/export/ui/cut_progress.h"
#include "player/export/ui/tests/message_box_answer.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/shell/core/system_config.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;
using cuttest::AnswerBox;
using zv::shell::test::ClickNamed;

constexpr uint32_t kStart = 1700000000;  // the fixture containers' start, 2023-11-14 22:13:20

// Renders the window's own widget instead of copying the screen, so windows lying over it do not
// get into the picture.
void SaveShot(HWND hwnd, const std::string& name) {
    const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(
        WidgetFromHandle(hwnd)->grab().toImage().save(QDir(dir).filePath(QString::fromStdString(name))));
}

// A fake "xdg-open" first on PATH, through which the desktop opens what it is asked to; it notes each
// argument in a file.
class FakeDesktopOpener {
public:
    FakeDesktopOpener() : folder_(cuttest::TempFolder("opener")) {
        // The script appends, so a second opening would show as a further line and not hide behind
        // the first.
        std::ofstream(folder_ / "xdg-open")
            << "#!/bin/sh\necho \"$1\" >> '" << (folder_ / "opened").string() << "'\n";
        // Without the right to execute, the search along PATH would pass the script over and reach
        // the system's own opener.
        std::filesystem::permissions(folder_ / "xdg-open", std::filesystem::perms::owner_all);
        ::setenv("PATH", (folder_.string() + ":" + std::getenv("PATH")).c_str(), 1);
    }
    // What was opened, once the opener has written its whole line.
    std::string Opened() {
        const std::filesystem::path opened = folder_ / "opened";
        zv::test::PumpUntil([&] {
            const std::string text = std::filesystem::exists(opened) ? cuttest::ReadText(opened) : "";
            return !text.empty() && text.back() == '\n';
        });
        return cuttest::ReadText(opened);
    }

private:
    std::filesystem::path folder_;
};

// Opens the dialog on known settings. g_SysTemInfo is the copy that tests write, and
// CurrentSystemInfo returns the published one, so a change has to be published before the dialog
// is opened.
class CutDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsInEnglish();
        g_SysTemInfo = SystemConfigInfo{};
        g_SysTemInfo.strSaveFilePath = L"/cut/out";
        zv::PublishSystemInfo();
    }
    void TearDown() override {
        // Tests also call this themselves between two dialogs. OK and Cancel may have closed the
        // window already, hence the check; the window goes before the object behind it, and
        // pumping clears the messages left over.
        if (dialog && IsWindow(dialog->GetHWND())) DestroyWindow(dialog->GetHWND());
        dialog.reset();
        PumpMessages();
    }
    // The dialog shown without an owner (as the grid shows it, but not modal).
    void Open(int channels, uint32_t start = 0, uint32_t end = 0) {
        dialog = std::make_unique<CZVCutDlg>(nullptr, channels, start, end);
        dialog->CreateAndShow(true, SW_SHOW, 0, nullptr);
        // The OK button's text serves as the sign that the dialog has been filled in; before that,
        // the controls may not yet show their state.
        EXPECT_TRUE(zv::test::PumpUntil([this] { return !Control(L"Cut_Btn_OK")->GetText().empty(); }));
    }
    CControlUI* Control(const std::wstring& name) { return dialog->GetPaintManager()->FindControl(name); }
    // The cast is not checked, so the name has to be that of an option control.
    COptionUI* Option(const std::wstring& name) { return static_cast<COptionUI*>(Control(name)); }
    // Pumps after the click, so that its effects are in place when the test looks at the next
    // control.
    bool Click(const std::wstring& name) {
        const bool clicked = ClickNamed(dialog->GetHWND(), WStringToString(name).c_str());
        PumpMessages();
        return clicked;
    }
    std::wstring Box(int n) { return L"Cut_Option_Chn" + std::to_wstring(n); }

    std::unique_ptr<CZVCutDlg> dialog;
};

// A mask has one bit per channel from bit 0 up, so 4 channels give 0x000F and 8 give 0x00FF. With
// 8 channels the second row's container is visible although none of its boxes is.
TEST_F(CutDialogTest, ChannelBoxesFollowTheChannelCountAndTheAllBox) {
    struct Case {
        int channels;
        bool secondRow;
        uint16_t mask;
    } const cases[] = {{4, false, 0x000F}, {8, true, 0x00FF}, {16, true, 0xFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        Open(c.channels);
        for (int n = 1; n <= 16; ++n) {
            EXPECT_EQ(Option(Box(n))->IsVisible(), n <= c.channels && (n <= 8 || c.secondRow)) << n;
            EXPECT_EQ(Option(Box(n))->IsSelected(), n <= c.channels) << n;
        }
        EXPECT_EQ(Control(L"cut_chn_9to16")->IsVisible(), c.secondRow);
        EXPECT_EQ(dialog->GetCutRequest().channelMask, c.mask);
        // Closes this dialog by hand, since Open would otherwise replace the object while its
        // window still stands.
        TearDown();
    }

    Open(4);
    ASSERT_TRUE(Click(L"Cut_Option_All"));  // ticked: every box is cleared
    EXPECT_EQ(dialog->GetCutRequest().channelMask, 0);
    EXPECT_FALSE(Option(L"Cut_Option_All")->IsSelected());
    ASSERT_TRUE(Click(L"Cut_Option_All"));
    EXPECT_EQ(dialog->GetCutRequest().channelMask, 0x000F);
    ASSERT_TRUE(Click(Box(2)));  // clearing one box clears the all box; ticking it again does not tick it
    EXPECT_FALSE(Option(L"Cut_Option_All")->IsSelected());
    ASSERT_TRUE(Click(Box(2)));
    EXPECT_FALSE(Option(L"Cut_Option_All")->IsSelected());
    EXPECT_EQ(dialog->GetCutRequest().channelMask, 0x000F);
}

// Of the four formats, 1 and 2 offer the re-encode options and only 2 offers combining; 0 and 3
// show a filler control in their place.
TEST_F(CutDialogTest, TheFormatShowsTheReencodeOptionsOfMediaFilesOnly) {
    // Saved as switched on, so the dialog must come up with the codec box already shown and its
    // second entry chosen.
    g_SysTemInfo.bBackUpConvCompType = 1;
    g_SysTemInfo.backUpCompType = 1;
    zv::PublishSystemInfo();
    Open(4);
    auto* format = static_cast<CComboUI*>(Control(L"Cut_Combo_Format"));
    EXPECT_EQ(format->GetCurSel(), 1);
    EXPECT_TRUE(Control(L"Cut_Enable_ConvCompType")->IsVisible());
    EXPECT_TRUE(Control(L"Cut_Enable_CompressFormat")->IsVisible());
    EXPECT_EQ(static_cast<CComboUI*>(Control(L"Cut_Enable_CompressFormat"))->GetCurSel(), 1);
    for (const int index : {0, 3}) {
        format->SelectItem(index);
        PumpMessages();
        EXPECT_FALSE(Control(L"Cut_Enable_ConvCompType")->IsVisible()) << index;
        EXPECT_FALSE(Control(L"Cut_Enable_CompressFormat")->IsVisible()) << index;
        EXPECT_TRUE(Control(L"Cut_Enable_CompFormatHide")->IsVisible()) << index;
        EXPECT_FALSE(Control(L"CombineMediaEnable")->IsVisible()) << index;
        EXPECT_EQ(dialog->GetCutRequest().formatIndex, index);
    }
    format->SelectItem(2);
    PumpMessages();
    EXPECT_TRUE(Control(L"Cut_Enable_CompressFormat")->IsVisible());
    EXPECT_TRUE(Control(L"CombineMediaEnable")->IsVisible());
    ASSERT_TRUE(Click(L"Cut_Combine_CustomSet"));
    EXPECT_TRUE(Control(L"CombineMediaConfig")->IsVisible());
    const CutRequest request = dialog->GetCutRequest();
    // These are the values the custom settings offer before anything is typed: 1280x720 at 15
    // frames a second.
    EXPECT_EQ(request.combineFlag, 1u);
    EXPECT_EQ(request.combineConfig.width, 1280);
    EXPECT_EQ(request.combineConfig.height, 720);
    EXPECT_EQ(request.combineConfig.frameRate, 15);
    EXPECT_EQ(request.outputFolder, L"/cut/out");
}

TEST_F(CutDialogTest, TheRangeShowsOnlyWhenItIsOne) {
    Open(4, kStart, kStart + 600);
    EXPECT_EQ(dialog->GetCutRequest().start, kStart);
    EXPECT_EQ(dialog->GetCutRequest().end, kStart + 600);
    TearDown();
    Open(4, kStart + 600, kStart);  // an end before the start: the pickers keep what they show
    // What the pickers show without a range is not fixed, so the test only checks that the refused
    // start was not taken over.
    EXPECT_NE(dialog->GetCutRequest().start, kStart + 600);
}

TEST_F(CutDialogTest, ReencodeSettingsChangeOnlyOnOk) {
    Open(4);
    ASSERT_TRUE(Click(L"Cut_Enable_ConvCompType"));
    EXPECT_TRUE(Control(L"Cut_Enable_CompressFormat")->IsVisible());
    ASSERT_TRUE(Click(L"Cut_Btn_Cancel"));
    // Reads the published settings, which is where a change kept by mistake would show.
    EXPECT_EQ(zv::CurrentSystemInfo()->bBackUpConvCompType, 0);

    Open(4);
    // One click ticks the box only because the cancelled dialog left the setting off; had it been
    // kept, this click would clear it.
    ASSERT_TRUE(Click(L"Cut_Enable_ConvCompType"));
    static_cast<CComboUI*>(Control(L"Cut_Enable_CompressFormat"))->SelectItem(1);
    ASSERT_TRUE(Click(L"Cut_Btn_OK"));
    EXPECT_EQ(zv::CurrentSystemInfo()->bBackUpConvCompType, 1);
    EXPECT_EQ(zv::CurrentSystemInfo()->backUpCompType, 1);
}

TEST_F(CutDialogTest, OpenFolderAsksTheDesktopForTheFolderShown) {
    FakeDesktopOpener opener;
    Open(4);
    static_cast<CEditUI*>(Control(L"Cut_Edit_Path"))->SetText(L"");
    // The empty path must not reach the desktop. The check at the end compares everything the
    // opener noted, so an extra opening here would fail it.
    ASSERT_TRUE(Click(L"Cut_Btn_OpenFolder"));  // nothing to open
    static_cast<CEditUI*>(Control(L"Cut_Edit_Path"))->SetText(L"/cut/out");
    ASSERT_TRUE(Click(L"Cut_Btn_OpenFolder"));
    EXPECT_EQ(opener.Opened(), "file:///cut/out\n");
}

TEST_F(CutDialogTest, ScreenshotsInEveryLanguage) {
    for (unsigned language = 0; language < 5; ++language) {
        zv::SetLanguageIndex(language);
        // Sixteen channels show both rows of boxes, the fullest layout for texts of differing
        // length.
        Open(16, kStart, kStart + 600);
        SaveShot(dialog->GetHWND(), "cut_dialog_" + std::to_string(language) + ".png");
        // With every part shown: the combine section with its custom settings, the re-encode codec.
        static_cast<CComboUI*>(Control(L"Cut_Combo_Format"))->SelectItem(2);
        PumpMessages();
        ASSERT_TRUE(Click(L"Cut_Enable_ConvCompType"));
        ASSERT_TRUE(Click(L"Cut_Combine_CustomSet"));
        SaveShot(dialog->GetHWND(), "cut_dialog_all_" + std::to_string(language) + ".png");
        TearDown();
        CCutProgress progress(nullptr, 2, 4);
        progress.CreateAndShow(true, SW_SHOW, 0, nullptr);
        PumpMessages();
        // One report is changed step by step and keeps the fields that are not set again. That is
        // why fileFailed has to be cleared after the second file.
        BatchProgressInfo report;
        report.percent = 40;
        report.fileName = L"/out/car/2023-11-14/AV1_221320_222320_T0C0_221320.avi";
        report.filePercent = 62;
        progress.ShowProgress(report);
        report.fileName = L"/out/car/2023-11-14/AV2_221320_222320_T0C0_221320.avi";
        report.fileFailed = true;
        progress.ShowProgress(report);
        // A file kept incomplete, and one kept without its re-encode.
        report.fileName = L"/out/car/2023-11-14/AV3_221320_222320_T0C0_221320.avi";
        report.fileFailed = false;
        report.filePercent = 100;
        report.fileNote = BatchFileNote::kIncomplete;
        // The time up to which the incomplete file reaches: 437 seconds are 7 minutes 17, so
        // 22:20:37.
        report.fileReaches = kStart + 437;
        progress.ShowProgress(report);
        report.fileName = L"/out/car/2023-11-14/AV4_221320_222320_T0C0_221320.avi";
        report.fileNote = BatchFileNote::kNotConverted;
        progress.ShowProgress(report);
        PumpMessages();
        const std::string n = std::to_string(language);
        SaveShot(progress.GetHWND(), "cut_progress_" + n + ".png");
        // The question of a cancel, answered with Cancel, and the end with two failed files.
        bool asked = false;
        // The answer is arranged before the click because the question comes up while the click is
        // being handled, and asked is checked straight after it.
        AnswerBox(GetLangString(L"Cut_Msg_Cancel"), "MessageBox_Cancel", &asked, 400,
                  [n](HWND box) { SaveShot(box, "cut_cancel_question_" + n + ".png"); });
        ASSERT_TRUE(ClickNamed(progress.GetHWND(), "CutProgress_Btn_Close"));
        EXPECT_TRUE(asked);
        // Built here with the same function from the notes expected, while the window has to
        // gather them from the earlier reports. The box is found by this text, so it must have
        // remembered the files AV3 and AV4.
        const std::wstring failed = zv::cut::CutEndMessage(
            2, {{L"AV3_221320_222320_T0C0_221320.avi", BatchFileNote::kIncomplete, kStart + 437},
                {L"AV4_221320_222320_T0C0_221320.avi", BatchFileNote::kNotConverted, 0}});
        bool told = false;
        AnswerBox(failed, "MessageBox_OK", &told, 400,
                  [n](HWND box) { SaveShot(box, "cut_end_failed_" + n + ".png"); });
        // A fresh report without a file name, so no row is touched. The number of failed files is
        // taken from it, not counted from the rows.
        report = BatchProgressInfo{};
        report.percent = 100;
        report.filesFailed = 2;
        progress.ShowProgress(report);
        EXPECT_TRUE(told);
        PumpMessages();
    }
    // Leaves a fixed language for the tests that follow, not the last one of the loop.
    zv::SetLanguageIndex(2);
}

class CutProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsInEnglish();
        window = std::make_unique<CCutProgress>(nullptr, 1, 4);
        window->CreateAndShow(true, SW_SHOW, 0, nullptr);
        PumpMessages();
    }
    void TearDown() override {
        if (IsWindow(window->GetHWND())) DestroyWindow(window->GetHWND());
        PumpMessages();
    }
    // Sends a report whose total stays at 10 percent while the file's share varies. The name gets
    // a folder in front, of which the rows must show nothing; an empty name makes a report on the
    // total alone.
    void Report(const std::wstring& name, int percent, bool failed = false) {
        BatchProgressInfo report;
        report.percent = 10;
        report.fileName = name.empty() ? L"" : L"/out/car/" + name;
        report.filePercent = percent;
        report.fileFailed = failed;
        window->ShowProgress(report);
    }
    std::wstring Text(const std::wstring& name) {
        return window->GetPaintManager()->FindControl(name)->GetText();
    }
    // Collects the visible rows from top to bottom as "name percent", so one comparison checks
    // which rows are in use, their order and their texts.
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        for (int row = 0; row < 8; ++row) {
            const std::wstring n = std::to_wstring(row);
            if (window->GetPaintManager()->FindControl(L"hrbackupfile" + n)->IsVisible())
                rows.push_back(Text(L"CutProgress_Label_backupfile" + n) + L" " +
                               Text(L"CutProgress_progress_Data" + n));
        }
        return rows;
    }

    std::unique_ptr<CCutProgress> window;
};

TEST_F(CutProgressTest, FilesTakeFreeRowsAndAFailedFileFreesItsRow) {
    EXPECT_EQ(Text(L"CutProgress_Label_Title"), GetLangString(L"Cut_Progree_Title") + L".mp4");
    Report(L"a.mp4", 10);
    Report(L"b.mp4", 20);
    // A name already on show updates its own row and does not take a second one.
    Report(L"a.mp4", 30);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"a.mp4 30%", L"b.mp4 20%"}));
    Report(L"a.mp4", 100);
    Report(L"c.mp4", 5);  // takes the row of the finished file
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"c.mp4 5%", L"b.mp4 20%"}));
    Report(L"d.mp4", 1);
    Report(L"e.mp4", 1);
    Report(L"f.mp4", 1);  // four rows busy: not shown
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"c.mp4 5%", L"b.mp4 20%", L"d.mp4 1%", L"e.mp4 1%"}));
    // A failed file keeps its row, with a word in place of the percentage, until another file
    // needs the place.
    Report(L"e.mp4", 100, true);
    EXPECT_EQ(Rows()[3], L"e.mp4 Failed");
    Report(L"g.mp4", 1);  // the failed file's row is free
    EXPECT_EQ(Rows()[3], L"g.mp4 1%");
    Report(L"", 0);
    // The button shows the total from the report, not a figure derived from the rows.
    EXPECT_EQ(Text(L"CutProgress_Btn_Data"), L"10%");
}

TEST_F(CutProgressTest, TheEndTellsHowManyFilesFailed) {
    for (const uint32_t failed : {0u, 2u}) {
        // A window of its own for each ending, because it closes itself once the message is
        // answered. The fixture's window stays open for the question below.
        CCutProgress ending(nullptr, 0, 4);
        ending.CreateAndShow(true, SW_SHOW, 0, nullptr);
        PumpMessages();
        const std::wstring text = failed == 0 ? L"The cut is done." : L"2 files could not be cut.";
        bool seen = false;
        AnswerBox(text, "MessageBox_OK", &seen);
        BatchProgressInfo report;
        report.percent = 100;
        report.filesFailed = failed;
        ending.ShowProgress(report);
        PumpMessages();
        EXPECT_TRUE(seen) << failed;
        // The end message's OK also closes the progress window, unlike the Cancel answer below,
        // which leaves the cut and its window going.
        EXPECT_FALSE(IsWindow(ending.GetHWND()));
    }
    bool asked = false;
    AnswerBox(GetLangString(L"Cut_Msg_Cancel"), "MessageBox_Cancel", &asked);
    ASSERT_TRUE(ClickNamed(window->GetHWND(), "CutProgress_Btn_Close"));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(IsWindow(window->GetHWND()));
}

}  // namespace
