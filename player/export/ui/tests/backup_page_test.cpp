// The backup page on the X server, as the driving-record page holds it: its controls as built, the click
// table (a click comes before an option changes), the panels, a search through a fake index on the page's own
// thread that lists its rows, a combine run refused for its length, and the page's texts in every language
// (screenshots in <build>/screenshots/); and a batch template's rows over a card copy in a local folder,
// searched through the index library and backed up through the media engine, judged by the pictures.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "platform/skin/text_fit.h"
#include "platform/win/window_qt.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/export/core/tests/media_judges.h"
#include "player/export/core/tests/recorder_folder_fixture.h"
#include "player/export/ui/backup_media_file.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/search/core/tests/search_test_support.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/custom_messages.h"
#include "testing/pump_until.h"
#include "testing/top_window.h"

namespace {

namespace fs = std::filesystem;
using namespace zv::win;
using zv::search::test::Record;
using zv::search::test::Seconds;

// What the index answers: two cars on the card, recordings on channels 1, 2 and 5.
int FakeCount(char**, int, RecSearchParam*) {
    // Agrees with the three records that FakeSearch holds; a record added there has to be counted
    // here too.
    return 3;
}
int FakeSearch(char**, int, RecSearchParam*, RecFileInfo* records, int capacity) {
    // 08:00:00 of the day the tests search. The first car runs from 08:00:00 to 08:15:00 over
    // channels 1 and 2, which overlap; the second from 08:01:00 to 10:01:40 on channel 5. The
    // expected rows and the length limit further down are worked out from these offsets.
    const uint32_t t = Seconds(2024, 10, 23, 8);
    const RecFileInfo found[] = {Record("B123456", 1, t, t + 600, 1), Record("B123456", 2, t + 5, t + 900, 2),
                                 Record(zv::WideToCodePage936(L"粤B77777"), 5, t + 60, t + 7300, 3)};
    // A caller with room for fewer than three records gets the first ones, and the result tells
    // how many were written.
    const int written = std::min(capacity, 3);
    std::copy_n(found, written, records);
    return written;
}

// Holds the page as the driving-record page and the main frame do: clicks of the page's controls go to it,
// and it counts the backup's posts.
class BackupPageHost : public WindowImplBase {
public:
    // Builds the window first, because the page takes its paint manager and its root goes into the
    // window's PageHost container. InitWindow follows once the page's controls stand in that tree,
    // and the window is shown last. False means that the skin did not load or that its root could
    // not be added; the tests stop there.
    bool Open(CBackupMediaFile& page) {
        // Kept before any control exists, since Notify hands clicks to this pointer without a null
        // check. The fixture owns the page.
        page_ = &page;
        Create(nullptr, L"backup", WS_POPUP, 0);
        SetWindowPos(GetHWND(), 0, 0, 1600, 900);
        page.SetPageOwner(GetPaintManager(), nullptr);
        if (!page.LoadSkinXml(L"BackupMedia.xml")) return false;
        if (!static_cast<CContainerUI*>(GetPaintManager()->FindControl(L"PageHost"))->Add(page.GetRoot()))
            return false;
        page.InitWindow();
        ShowWindow(true, true);
        PumpMessages();
        return true;
    }
    bool SaveScreenshot(const std::string& name) {
        // Gives back the result of the save, so a picture that could not be written fails the test
        // that asked for it.
        return WidgetFromHandle(GetHWND())->grab().save(
            QString::fromStdString(zv::test::ScreenshotPath(name)));
    }
    CControlUI* Control(const wchar_t* name) { return GetPaintManager()->FindControl(name); }
    const wchar_t* GetWindowClassName() const override { return L"TestBackupHost"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1600,900"><Container name="PageHost"/></Window>)";
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Counted as the message is handled, so a test has to pump messages before it sees the
        // number grow. Both messages still go on to the base class.
        if (message == WM_BACKUP_FINISHED) ++finished;
        if (message == WM_BACKUP_COMBINE_TIMEEXCEED) ++timeExceeded;
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
    void Notify(TNotifyUI& msg) override {
        // The user data tells the page's controls from others in the window. A name that
        // FindControl does not know gives a null sender, and such a click passes the page by
        // without an error.
        if (msg.sType == L"click" && msg.pSender && msg.pSender->GetUserData() == L"BackupMedia")
            page_->OnNotify(msg);
        WindowImplBase::Notify(msg);
    }
    // Runs ended since the host was built, refused ones included. Nothing sets it back, so a test
    // with several runs waits for the next higher number.
    int finished = 0;
    int timeExceeded = 0;

private:
    CBackupMediaFile* page_ = nullptr;
};

class BackupMediaPage : public ::testing::Test {
protected:
    void SetUp() override {
        // Index 2 is English, as in the language list of EveryTextFitsInEveryLanguage; the tips
        // below are compared with English text.
        zv::play::test::UseProgramSkinsAndTexts(2);
        backupDir = fs::temp_directory_path() / "backup_dir";
        fs::create_directories(backupDir);
        // The settings are global and outlive a test: the combine limit of 7239 set by one test
        // would otherwise hold in the next. They are filled in and published before the page is
        // made.
        g_SysTemInfo = SystemConfigInfo{};
        g_SysTemInfo.strMBackupPath = StringToWString(backupDir.string()) + L"/";
        // Read here once, so a derived fixture has to set searchTimeType before it calls this
        // SetUp.
        g_SysTemInfo.nSearchTimeType = searchTimeType;
        zv::PublishSystemInfo();
        card = fs::temp_directory_path() / "card";
        fs::create_directories(card / "ZIVAZAD");
        std::ofstream(card / "INDEX00.bin") << "0";
        std::ofstream(card / "INDEX01.bin") << "1";
        // 32212254720 bytes are 30 x 1024 x 1024 x 1024, which the list shows as "(30G)"; SN0001
        // comes back in the row's serial number cell.
        volumes.rows.push_back({"Removable Media", "Card Reader", "SN0001", "1", "32212254720", ""});
        volumes.Add(card.string(), 1);
        // The page gets the address of volumes, which is declared before it and so outlives it.
        // Nothing is searched until a test opens the host and clicks.
        page =
            std::make_unique<CBackupMediaFile>(&volumes, zv::search::SearchLibrary{&FakeSearch, &FakeCount});
    }
    void TearDown() override {
        // The page goes while the window and its paint manager still exist. A test that did not
        // open the host has no window to destroy, and the last pump handles what is still queued.
        page.reset();
        if (host.GetHWND()) DestroyWindow(host.GetHWND());
        PumpMessages();
    }
    COptionUI* Option(const wchar_t* name) { return static_cast<COptionUI*>(host.Control(name)); }
    bool Visible(const wchar_t* name) { return host.Control(name)->IsVisible(); }
    void Click(const wchar_t* name) {
        // Calls the host directly, with no mouse input: the page hears the click before this
        // returns, and an option keeps its state. ClickOption adds the change of state.
        TNotifyUI click{L"click", host.Control(name)};
        host.Notify(click);
    }
    // A click as the operator makes it: the page hears it, then the option changes.
    void ClickOption(const wchar_t* name) {
        Click(name);
        COptionUI* option = Option(name);
        // An option without a group works as a check box and flips; one in a group works as a
        // radio button, so a second click leaves it selected.
        option->Selected(option->GetGroup().empty() ? !option->IsSelected() : true);
    }
    CListUI* List() { return static_cast<CListUI*>(host.Control(L"BackupMediaList")); }
    // Row and cell both count from 0, and the row has to exist. The number shown to the user in
    // cell 1 counts from 1.
    std::wstring Cell(int row, int cell) {
        return static_cast<CContainerUI*>(List()->GetItemAt(row))->GetItemAt(cell)->GetText();
    }
    int CurSel(const wchar_t* name) { return static_cast<CComboUI*>(host.Control(name))->GetCurSel(); }
    void Search() {
        Click(L"Backup_Search_Btn");
        // The search runs on the page's thread, so messages are pumped while waiting. A timeout
        // fails the test but leaves just this helper, and the caller's next lines still run.
        ASSERT_TRUE(zv::test::PumpUntil([&] { return !page->IsSearching(); }));
        PumpMessages();
    }

    int searchTimeType = 0;
    fs::path backupDir;
    fs::path card;
    zv::search::test::FakeVolumes volumes;
    std::unique_ptr<CBackupMediaFile> page;
    BackupPageHost host;
};

TEST_F(BackupMediaPage, ItsControlsStartAsTheSettingsSay) {
    ASSERT_TRUE(host.Open(*page));
    EXPECT_EQ(page->BackupDir(), g_SysTemInfo.strMBackupPath);
    EXPECT_EQ(host.Control(L"Backup_DirPath_Value")->GetText(), g_SysTemInfo.strMBackupPath);
    // These four are positions in the lists, not values. The frame rate starts at 8 here, while a
    // click on Backup_F2O_Custom puts it at 6.
    EXPECT_EQ(CurSel(L"Backup_Combo_CombResolution"), 2);
    EXPECT_EQ(CurSel(L"Backup_Combo_CombEnDec"), 0);
    EXPECT_EQ(CurSel(L"Backup_Combo_CombFrameRate"), 8);
    EXPECT_EQ(CurSel(L"Backup_Combo_CombAudio"), 0);
    EXPECT_TRUE(Option(L"Backup_RemoveDisk_Option")->IsSelected());
    EXPECT_FALSE(Visible(L"localDirectoryInfo"));
    EXPECT_TRUE(Option(L"Backup_SearchTimeType_TimeRange")->IsSelected());
    EXPECT_TRUE(Visible(L"TimeRangeHoriz"));
    EXPECT_FALSE(Visible(L"TimePointHoriz"));
    EXPECT_FALSE(Visible(L"Backup_Combine_Config1"));
    EXPECT_TRUE(Visible(L"Backup_Search_StartBackUp"));
    EXPECT_FALSE(Visible(L"Backup_Search_EndBackUp"));
    const SkinDateTime start = static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_Start"))->GetTime();
    const SkinDateTime end = static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_End"))->GetTime();
    // The default window reaches back to the year before, from 00:00:00 to 23:59:59, which is 23 x
    // 3600 + 59 x 60 + 59 = 86399 seconds into the day.
    EXPECT_EQ(start.year, end.year - 1);
    EXPECT_EQ(start.hour * 3600 + start.minute * 60 + start.second, 0);
    EXPECT_EQ(end.hour * 3600 + end.minute * 60 + end.second, 86399);
}

class BackupMediaPageOtherTimeType : public BackupMediaPage {
protected:
    void SetUp() override {
        // Neither of the two time types; 0 selects the time range. It has to stand before the base
        // SetUp, which copies it into the settings.
        searchTimeType = 2;
        BackupMediaPage::SetUp();
    }
};

TEST_F(BackupMediaPageOtherTimeType, SelectsNeitherTimeTypeNorSwitchesItsPanes) {
    ASSERT_TRUE(host.Open(*page));
    EXPECT_FALSE(Option(L"Backup_SearchTimeType_TimeRange")->IsSelected());
    EXPECT_FALSE(Option(L"Backup_SearchTimeType_TimePoint")->IsSelected());
    EXPECT_TRUE(Visible(L"TimeRangeHoriz"));  // as the skin has it
}

TEST_F(BackupMediaPage, ClicksComeBeforeTheOptionChangesAndSwitchThePanels) {
    ASSERT_TRUE(host.Open(*page));
    // The first click clears all sixteen channels and the second selects them again. The page sees
    // the state from before the change, so a handler that took it for the new state would turn
    // both results round.
    ClickOption(L"Backup_Option_SelAll");
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_FALSE(Option((L"Backup_Option_Chn" + std::to_wstring(channel)).c_str())->IsSelected());
    ClickOption(L"Backup_Option_SelAll");
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_TRUE(Option((L"Backup_Option_Chn" + std::to_wstring(channel)).c_str())->IsSelected());

    ClickOption(L"Backup_Search_Combine");
    EXPECT_TRUE(Visible(L"Backup_Combine_Config1"));
    EXPECT_FALSE(Visible(L"Backup_Combine_Config2"));
    // Item 1 is neither the starting 8 nor the 6 expected below, so the 6 shows that the click on
    // Backup_F2O_Custom set the list.
    static_cast<CComboUI*>(host.Control(L"Backup_Combo_CombFrameRate"))->SelectItem(1, false, false);
    ClickOption(L"Backup_F2O_Custom");
    EXPECT_TRUE(Visible(L"Backup_Combine_Config2"));
    EXPECT_EQ(CurSel(L"Backup_Combo_CombResolution"), 2);
    EXPECT_EQ(CurSel(L"Backup_Combo_CombEnDec"), 0);
    EXPECT_EQ(CurSel(L"Backup_Combo_CombFrameRate"), 6);
    // Switching the combine off hides the second panel too, although Backup_F2O_Custom was not
    // clicked again.
    ClickOption(L"Backup_Search_Combine");
    EXPECT_FALSE(Visible(L"Backup_Combine_Config1"));
    EXPECT_FALSE(Visible(L"Backup_Combine_Config2"));

    ClickOption(L"Backup_SearchTimeType_TimePoint");
    EXPECT_TRUE(Visible(L"TimePointHoriz"));
    EXPECT_FALSE(Visible(L"TimeRangeHoriz"));
    ClickOption(L"Backup_SearchType_Batch");
    EXPECT_FALSE(Visible(L"SingleSearchVertical"));
    EXPECT_TRUE(Visible(L"BatchSearchHorizon"));
    ClickOption(L"Backup_LocalDisk_Option");
    EXPECT_TRUE(Visible(L"localDirectoryInfo"));
    EXPECT_TRUE(host.SaveScreenshot("backup_page_batch_en.png"));
    // Back to the single search, so that the picture shows the time point pane chosen above, which
    // the batch pane had replaced.
    ClickOption(L"Backup_SearchType_Single");
    EXPECT_TRUE(host.SaveScreenshot("backup_page_time_point_en.png"));
}

TEST_F(BackupMediaPage, ASearchListsOneRowPerCarAndACombineTooLongIsRefused) {
    ASSERT_TRUE(host.Open(*page));
    static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_Start"))->SetTime({2024, 10, 23, 0, 0, 0});
    static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_End"))->SetTime({2024, 10, 23, 23, 59, 59});
    Search();
    // Three records give two rows: the two of B123456 become one, with their channels joined, the
    // earlier start of 08:00:00 and the later end, 900 s on, at 08:15:00.
    ASSERT_EQ(List()->GetCount(), 2);
    EXPECT_EQ(Cell(0, 4), L"SN0001");
    EXPECT_EQ(Cell(0, 5), L"card");
    EXPECT_TRUE(Cell(0, 3).ends_with(L"(30G)"));
    EXPECT_EQ(Cell(0, 6), L"B123456");
    EXPECT_EQ(Cell(0, 9), L"1,2");
    EXPECT_EQ(Cell(0, 7), L"2024-10-23 08:00:00");
    EXPECT_EQ(Cell(0, 8), L"2024-10-23 08:15:00");
    // FakeSearch answers in code page 936; the cell has to hold the same plate as wide text.
    EXPECT_EQ(Cell(1, 6), L"粤B77777");
    EXPECT_EQ(Cell(1, 9), L"5");
    // Nothing of a found row is backed up yet.
    for (int row = 0; row < 2; ++row) {
        auto* holder =
            static_cast<CContainerUI*>(static_cast<CContainerUI*>(List()->GetItemAt(row))->GetItemAt(10));
        // GetInterface gives null when the control is no progress bar, hence the check before the
        // bar is read.
        auto* bar = static_cast<CProgressUI*>(holder->GetItemAt(1)->GetInterface(L"Progress"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetValue(), 0) << row;
        EXPECT_EQ(bar->GetText(), L"0%") << row;
    }
    EXPECT_TRUE(host.SaveScreenshot("backup_page_rows_en.png"));

    // Row 1 spans 7,240 s: one second more than the longest combine.
    g_SysTemInfo.nMaxFour2OneTime = 7239;
    // Published again, as in SetUp, before the click that starts the run. The 7,240 s are the
    // second car's 7300 - 60 from FakeSearch.
    zv::PublishSystemInfo();
    ClickOption(L"Backup_Search_Combine");
    // The click ticks the rows and the option follows, in the order of ClickOption. Row 0 is then
    // taken out: its 900 s lie within the limit, so it would be backed up and blur what is tested.
    Click(L"Backup_selectAll");
    static_cast<COptionUI*>(host.Control(L"Backup_selectAll"))->Selected(true);
    static_cast<COptionUI*>(static_cast<CContainerUI*>(List()->GetItemAt(0))->FindSubControl(L"BackupSelect"))
        ->Selected(false);  // only row 1 takes part
    Click(L"Backup_Search_StartBackUp");
    // A refused run reports its end as well. The start button is waited for separately, as it may
    // come back after that message, and the car's folder must not have been made.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return host.finished == 1; }));
    EXPECT_EQ(host.timeExceeded, 1);
    EXPECT_TRUE(zv::test::PumpUntil([&] { return Visible(L"Backup_Search_StartBackUp"); }));
    EXPECT_FALSE(fs::exists(backupDir / "粤B77777"));
}

// A window that ends before it starts finds nothing: the page says why in red, and searches nothing.
TEST_F(BackupMediaPage, ASearchWhoseEndIsBeforeItsStartSaysWhy) {
    ASSERT_TRUE(host.Open(*page));
    struct Case {
        SkinDateTime start, end;
        const wchar_t* tip;
        int rows;
    } const cases[] = {
        {{2024, 10, 23, 9, 0, 0},
         {2024, 10, 23, 8, 59, 59},
         L"The end time is before the start time: there is nothing to search for.",
         0},
        {{2024, 10, 23, 8, 0, 0}, {2024, 10, 23, 8, 1, 0}, L"", 2},
        {{2024, 10, 24, 0, 0, 0},
         {2024, 10, 23, 23, 59, 59},
         L"The end time is before the start time: there is nothing to search for.",
         0},
    };
    // The order matters: the valid window in the middle has to clear the first tip and list its
    // rows, and the last has to take them away again. FakeSearch ignores the window it is given,
    // so the two rows of the valid case do not depend on its one minute.
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.tip));
        static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_Start"))->SetTime(c.start);
        static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_End"))->SetTime(c.end);
        Search();
        CControlUI* tip = host.Control(L"Backup_LabelTip_ErrorTip");
        EXPECT_EQ(tip->GetText(), c.tip);
        if (*c.tip) {
            // Opaque red as alpha, red, green, blue. The colour of an empty tip is left open.
            EXPECT_EQ(tip->GetTextColor(), 0xFFFF0000u);
        }
        // Counts visible rows instead of taking GetCount, so rows that stay in the list but are
        // hidden count as gone.
        int shown = 0;
        for (int row = 0; row < List()->GetCount(); ++row)
            shown += List()->GetItemAt(row)->IsVisible() ? 1 : 0;
        EXPECT_EQ(shown, c.rows);
    }
}

TEST_F(BackupMediaPage, EveryTextFitsInEveryLanguage) {
    ASSERT_TRUE(host.Open(*page));
    static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_Start"))->SetTime({2024, 10, 23, 0, 0, 0});
    static_cast<CDateTimeUI*>(host.Control(L"Backup_DateTime_End"))->SetTime({2024, 10, 23, 23, 59, 59});
    // Found rows, both combine panels, a full bar and a failed one are put on the page first, so
    // that their texts are measured along with the captions.
    Search();
    ClickOption(L"Backup_Search_Combine");
    ClickOption(L"Backup_F2O_Custom");
    page->ShowRowProgress(0, 100);
    page->ShowRowProgress(1, zv::backup::kRowFailed);
    const char* suffixes[] = {"zh_cn", "zh_tw", "en", "ru", "es"};
    for (unsigned language = 0; language < 5; ++language) {
        SCOPED_TRACE(suffixes[language]);
        zv::SetLanguageIndex(language);
        // Changing the index does not by itself rewrite what the page shows. The captions, the
        // failed row and the tip are therefore set again in each round, before anything is
        // measured.
        page->SetBackupPageText();
        page->ShowRowProgress(1, zv::backup::kRowFailed);
        page->ShowTipText(GetLangString(L"Backup_TimeRange_Err"), true);
        PumpMessages();
        EXPECT_EQ(host.Control(L"Backup_Search_StartBackUp")->GetText(),
                  GetLangString(L"Backup_Search_StartBackUp"));
        EXPECT_EQ(List()->GetHeader()->GetItemAt(6)->GetText(), GetLangString(L"Backup_CarNumber"));
        // The card's mount point is data, shown cut in its cell; every caption fits.
        for (const std::wstring& misfit : zv::skin::TextsThatDoNotFit(host.GetPaintManager()->GetRoot()))
            if (misfit.find(StringToWString(card.string())) == std::wstring::npos)
                ADD_FAILURE() << WStringToString(misfit);
        EXPECT_TRUE(host.SaveScreenshot(std::string("backup_page_") + suffixes[language] + ".png"));
    }
    // The language index is global, so English is put back for whatever runs next in this process.
    zv::SetLanguageIndex(2);
}

// A card copy below a local folder, searched through the index library itself, and a batch template of two
// lines for the same car: each line is a condition of its own.
class BackupMediaPageOnCardCopy : public BackupMediaPage {
protected:
    void SetUp() override {
        BackupMediaPage::SetUp();
        // Replaces the page with the fake index that the base SetUp made, so it has to come after
        // it; the host has not been opened yet and knows neither. Without a second argument the
        // page uses its default search library.
        page = std::make_unique<CBackupMediaFile>(&volumes);
        cards = fs::temp_directory_path() / "cards";
        cuttest::FolderOptions options;
        options.car = zv::WideToCodePage936(kCar);
        cuttest::WriteRecorderFolder(cards / "card_copy", cuttest::StandardDay(), options);
        templateFile = fs::temp_directory_path() / "template.csv";
        // Each cell ends in an apostrophe and cells are parted by commas, so a lone apostrophe at
        // the start of a line is an empty disk cell. Channels are joined by hyphens: 1-2-3 is
        // listed as "1,2,3". Binary mode keeps the line ends as written, and the text is in code
        // page 936.
        std::ofstream(templateFile, std::ios::binary)
            << zv::WideToCodePage936(std::wstring(L"Disk',Car',Channels',Start',End'\r\n") + L"'," + kCar +
                                     L"',1-2-3',2024-02-29 07:20:00',2024-02-29 07:21:00'\r\n'," + kCar +
                                     L"',4',2024-02-29 07:25:00',2024-02-29 07:25:30'\r\n");
    }
    std::wstring BarText(int row) {
        auto* holder =
            static_cast<CContainerUI*>(static_cast<CContainerUI*>(List()->GetItemAt(row))->GetItemAt(10));
        return holder->GetItemAt(1)->GetText();
    }
    void Tick(int row, bool ticked) {
        // Sets the tick without a click, so the page is not told; a run has to find it in the row
        // itself.
        static_cast<COptionUI*>(
            static_cast<CContainerUI*>(List()->GetItemAt(row))->FindSubControl(L"BackupSelect"))
            ->Selected(ticked);
    }

    static constexpr const wchar_t* kCar = L"粤B12345";
    fs::path cards;
    fs::path templateFile;
};

TEST_F(BackupMediaPageOnCardCopy, EachTemplateLineIsAConditionOfItsOwnAndARunBacksUpTheTickedRowsOnly) {
    ASSERT_TRUE(host.Open(*page));
    ClickOption(L"Backup_LocalDisk_Option");
    // Names the folder above card_copy, so the search has to find the recorder folder one level
    // down. This and LoadTemplateFile stand in for the choices a user would make in dialogs.
    page->SetChosenFolder(true, StringToWString(cards.string()));
    ClickOption(L"Backup_SearchType_Batch");
    page->LoadTemplateFile(StringToWString(templateFile.string()));
    Click(L"Backup_Btn_SearchByExcel");
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !page->IsSearching(); }));
    PumpMessages();
    ASSERT_EQ(List()->GetCount(), 2);
    // Row number, condition, channels and window of each line.
    const std::vector<std::vector<std::wstring>> shown = {
        {L"1", L"0", L"1,2,3", L"2024-02-29 07:20:00", L"2024-02-29 07:21:00"},
        {L"2", L"1", L"4", L"2024-02-29 07:25:00", L"2024-02-29 07:25:30"}};
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(Cell(row, 6), kCar);
        // The row number counts from 1 and the condition from 0, so the second line of the
        // template shows 2 and 1.
        EXPECT_EQ(
            (std::vector<std::wstring>{Cell(row, 1), Cell(row, 2), Cell(row, 9), Cell(row, 7), Cell(row, 8)}),
            shown[static_cast<size_t>(row)]);
    }

    // What a run of the ticked rows writes: per file its channel folder and the recorder times of its first
    // and last pictures (the key frames stand at 07:20:00 and 07:25:00; the end may go on to the next
    // second).
    struct Output {
        std::string file;
        int64_t first;
        int64_t end;
    };
    const auto at = [](int minute, int second) {
        // Seconds to milliseconds, the unit of PictureTimeMs. The value is widened to 64 bits
        // before it is multiplied, so the product cannot overflow 32 bits.
        return int64_t{cuttest::RecorderTime(7, minute, second)} * 1000;
    };
    const std::string folder = WStringToString(kCar) + "/2024-02-29/";
    // One file per channel, named after the window asked for: three for row 0, one for row 1.
    const Output rowOne[] = {{folder + "AV1/AV1_20240229072000_20240229072100.mp4", at(20, 0), at(21, 0)},
                             {folder + "AV2/AV2_20240229072000_20240229072100.mp4", at(20, 0), at(21, 0)},
                             {folder + "AV3/AV3_20240229072000_20240229072100.mp4", at(20, 0), at(21, 0)}};
    const Output rowTwo[] = {{folder + "AV4/AV4_20240229072500_20240229072530.mp4", at(25, 0), at(25, 30)}};
    struct Case {
        std::vector<int> ticked;
        std::vector<Output> outputs;
    };
    std::vector<Output> both(std::begin(rowOne), std::end(rowOne));
    both.insert(both.end(), std::begin(rowTwo), std::end(rowTwo));
    // Each row runs alone once, so a run that ignored the ticks would leave files of the other
    // row; the last case takes both.
    const Case cases[] = {{{1}, {std::begin(rowTwo), std::end(rowTwo)}},
                          {{0}, {std::begin(rowOne), std::end(rowOne)}},
                          {{0, 1}, both}};
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ticked));
        // Emptied before each run, because the files found are compared with those of this run
        // alone.
        fs::remove_all(backupDir);
        fs::create_directories(backupDir);
        for (int row = 0; row < 2; ++row) {
            Tick(row, std::find(c.ticked.begin(), c.ticked.end(), row) != c.ticked.end());
            // Back to 0, or the 100% that row 0 kept from the second case would end the wait in
            // the third before its run had set it.
            page->ShowRowProgress(row, 0);
        }
        Click(L"Backup_Search_StartBackUp");
        // The count goes on across the cases: the third run waits for 3.
        ASSERT_TRUE(zv::test::PumpUntil([&] { return host.finished == runs + 1; }));
        ++runs;
        for (const int row : c.ticked)
            EXPECT_TRUE(zv::test::PumpUntil([&] { return BarText(row) == L"100%"; })) << row;
        std::vector<std::string> files;
        for (const Output& output : c.outputs) files.push_back(output.file);
        std::sort(files.begin(), files.end());
        // The lists have to be equal, so an extra file fails as a lacking one does. The test stops
        // here on a difference, before it opens files that may not exist.
        ASSERT_EQ(cuttest::FilesUnder(backupDir), files);
        for (const Output& output : c.outputs) {
            SCOPED_TRACE(output.file);
            std::vector<int64_t> times;
            // A negative picture number has no recorder time and becomes -1; one such picture
            // fails the count below.
            for (const cuttest::ShownPicture& shown : cuttest::ShownPictures(backupDir / output.file))
                times.push_back(
                    shown.picture < 0 ? -1 : static_cast<int64_t>(cuttest::PictureTimeMs(shown.picture)));
            ASSERT_FALSE(times.empty());
            EXPECT_EQ(std::count(times.begin(), times.end(), -1), 0);
            // The first picture has to match exactly, while the last may lie up to one second past
            // the end: for row 1 from 07:25:30 to 07:25:31.
            EXPECT_EQ(times.front(), output.first);
            EXPECT_GE(times.back(), output.end);
            EXPECT_LE(times.back(), output.end + 1000);
        }
    }
    EXPECT_EQ(BarText(0), L"100%");
}

}  // namespace
