// The analysis page offscreen, as the driving-record page holds it: recorder cards searched on the page's
// thread through the index library, the rows of the list, the structure of a picked recording, the gate of
// the time edits, the end button during a search, and the page's texts in every language (screenshots in
// <build>/screenshots/).
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/skin/text_fit.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/tests/analysis_card_fixture.h"
#include "player/export/ui/tests/analysis_page_host.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/search/core/tests/search_test_support.h"
#include "testing/pump_until.h"

namespace zv::analysis::test {
namespace {

namespace fs = std::filesystem;
using search::test::Seconds;
using namespace zv::win;

// An index library whose count waits until the test lets it go, and then finds nothing.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};
Gate g_gate;

int GatedCount(char**, int, RecSearchParam*) {
    std::unique_lock lock(g_gate.mutex);
    g_gate.entered = true;
    g_gate.changed.notify_all();
    g_gate.changed.wait(lock, [] { return g_gate.open; });
    return 0;
}
int NoSearch(char**, int, RecSearchParam*, RecFileInfo*, int) {
    return 0;
}

class AnalysisMediaPage : public ::testing::Test {
protected:
    void SetUp() override {
        play::test::UseProgramSkinsAndTexts(2);
        cards = fs::temp_directory_path() / "cards";
        volumes.rows.push_back({"Removable Media", "", "", "1", "1", ""});
        volumes.rows.push_back({"Removable Media", "", "", "2", "1", ""});
    }
    void TearDown() override {
        if (host.GetHWND()) DestroyWindow(host.GetHWND());
        PumpMessages();
    }

    // The first card (disk 1): recordings of 59 s, 61 s and 3,725 s, one of 2001 and one after now, which
    // the search leaves out. The second (disk 2) names its files in upper case, as a FAT listing does.
    void TwoCards() {
        const uint32_t day = Seconds(2024, 10, 23, 8);
        WriteCard(cards / "first", {{1, day, day + 59, 1048575, 3},
                                    {2, day + 100, day + 161, 5 * 1048576},
                                    {3, Seconds(2001, 1, 1), Seconds(2001, 1, 1, 1, 2, 5)},
                                    {1, Seconds(2099, 1, 1), Seconds(2099, 1, 1, 0, 1)}});
        WriteCard(cards / "second", {{4, day + 200, day + 300, 3 * 1048576 + 5}}, true);
        volumes.Add((cards / "first").string(), 1);
        volumes.Add((cards / "second").string(), 2);
    }
    CListUI* List() { return static_cast<CListUI*>(host.Control(L"AnalysisMediaList")); }
    CTreeViewUI* Tree() { return static_cast<CTreeViewUI*>(host.Control(L"AnalysisFileTree")); }
    std::wstring Text(const wchar_t* name) { return host.Control(name)->GetText(); }
    std::wstring Cell(int row, const wchar_t* name) {
        return static_cast<CContainerUI*>(List()->GetItemAt(row))->FindSubControl(name)->GetText();
    }
    bool Selected(int row) {
        return static_cast<COptionUI*>(
                   static_cast<CContainerUI*>(List()->GetItemAt(row))->FindSubControl(L"AnalysisSelect"))
            ->IsSelected();
    }
    int VisibleRows() {
        int visible = 0;
        for (int row = 0; row < List()->GetCount(); ++row)
            visible += List()->GetItemAt(row)->IsVisible() ? 1 : 0;
        return visible;
    }
    void Click(const wchar_t* name) {
        TNotifyUI click{L"click", host.Control(name)};
        host.Notify(click);
    }
    // Starts the search and waits until it has ended and its rows are in the list.
    void Search() {
        Click(L"Analysis_Search_StartAnalysis");
        ASSERT_TRUE(zv::test::PumpUntil([&] { return !page.IsSearching(); }));
        PumpMessages();
    }
    // A click on the row, as the list reports it: the row is selected, then the row notifies.
    void ClickRow(int row) {
        List()->SelectItem(row);
        TNotifyUI click{L"itemclick", List()->GetItemAt(row)};
        host.Notify(click);
    }
    // A click on the tree node: the node and then the tree notify.
    void ClickNode(CTreeNodeUI* node) {
        Tree()->SelectItem(node->GetIndex());
        TNotifyUI fromNode{L"itemclick", node};
        host.Notify(fromNode);
        TNotifyUI fromTree{L"itemclick", Tree()};
        host.Notify(fromTree);
    }

    fs::path cards;
    search::test::FakeVolumes volumes;
    CAnalysisMedia page{RecorderCardSearch(&volumes)};
    AnalysisPageHost host;
};

TEST_F(AnalysisMediaPage, TheCardsRecordingsAreListedAndARowShowsItsOwnCardsRecording) {
    TwoCards();
    ASSERT_TRUE(host.Open(page));
    EXPECT_FALSE(Text(L"Analysis_Edit_EndTime").empty());
    for (CListUI* list : {List(), static_cast<CListUI*>(Tree())}) {
        EXPECT_EQ(list->GetVerticalScrollBar()->GetImage(CScrollBarUI::Thumb, CScrollBarUI::Normal),
                  L"file='scroll.png' source='0,64,16,80' corner='2,2,2,2' mask='#FFFF00FF'");
    }
    host.Control(L"Analysis_Edit_StartTime")->SetText(L"not a time");  // only allows the search
    Click(L"Analysis_Search_StartAnalysis");
    EXPECT_FALSE(host.Control(L"Analysis_Search_StartAnalysis")->IsVisible());
    EXPECT_TRUE(host.Control(L"Analysis_Search_EndAnalysis")->IsVisible());
    EXPECT_TRUE(host.Control(L"Analysis_Search_Schedule")->IsVisible());
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !page.IsSearching(); }));
    EXPECT_TRUE(host.Control(L"Analysis_Search_StartAnalysis")->IsVisible());
    EXPECT_FALSE(host.Control(L"Analysis_Search_EndAnalysis")->IsVisible());
    EXPECT_FALSE(host.Control(L"Analysis_Search_Schedule")->IsVisible());

    // 2000-01-01 to now: the recording of 2099 is left out. The index lists a card's records by time.
    ASSERT_EQ(List()->GetCount(), 4);
    const struct {
        const wchar_t *index, *name, *size, *channel, *start, *end, *duration;
    } rows[] = {
        {L"1", L"yom00002.krd", L"0 MB", L"3", L"2001-01-01 00:00:00", L"2001-01-01 01:02:05", L"01h02m:05s"},
        {L"2", L"yom00000.krd", L"0 MB", L"1", L"2024-10-23 08:00:00", L"2024-10-23 08:00:59",
         L"00h:00m:59s"},
        {L"3", L"yom00001.krd", L"5 MB", L"2", L"2024-10-23 08:01:40", L"2024-10-23 08:02:41",
         L"00h:01m:01s"},
        {L"4", L"yom00000.krd", L"3 MB", L"4", L"2024-10-23 08:03:20", L"2024-10-23 08:05:00",
         L"00h:01m:40s"},
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const auto& e = rows[row];
        EXPECT_EQ(List()->GetItemAt(row)->GetTag(), static_cast<std::uintptr_t>(row));
        EXPECT_EQ(List()->GetItemAt(row)->GetName(), L"AnalysisMedia_ListItem");
        EXPECT_TRUE(Selected(row));
        EXPECT_EQ(Cell(row, L"AnalysisIndex"), e.index);
        EXPECT_EQ(Cell(row, L"AnalysisFileName"), e.name);
        EXPECT_EQ(Cell(row, L"AnalysisFileSize"), e.size);
        EXPECT_EQ(Cell(row, L"AnalysisChannel"), e.channel);
        EXPECT_EQ(Cell(row, L"AnalysisStartTime"), e.start);
        EXPECT_EQ(Cell(row, L"AnalysisEndTime"), e.end);
        EXPECT_EQ(Cell(row, L"AnalysisFileDuration"), e.duration);
    }

    // The second card's row opens the second card's "YOM00000.KRD", not the first card's file.
    ClickRow(3);
    EXPECT_EQ(Text(L"Analysis_LabelTip_CurrFile"), L"正在加载详细信息... (文件索引: 3)");
    EXPECT_TRUE(host.Control(L"Analysis_Label_CurrFile")->IsVisible());
    EXPECT_EQ(Text(L"Analysis_Label_CurrFile"), L"当前文件信息:");
    ASSERT_EQ(Tree()->GetCount(), 9);
    auto node = [&](int row) { return static_cast<CTreeNodeUI*>(Tree()->GetItemAt(row)); };
    EXPECT_EQ(node(0)->GetItemText(), L"yom00000.krd");
    EXPECT_EQ(node(0)->GetTag(), 3u);
    EXPECT_EQ(node(1)->GetItemText(), L"Header Info");
    EXPECT_EQ(node(2)->GetName(), L"Video_Analyze_File_Properties");
    EXPECT_EQ(node(3)->GetItemText(), L"Video Properties");
    EXPECT_EQ(node(6)->GetItemText(), L"Data Info");
    EXPECT_EQ(node(7)->GetItemText(), L"Seg_0 01:01.234-02:05.007");
    EXPECT_EQ(node(8)->GetItemText(), L"Seg_1 02:05.040-100:12.345");
    EXPECT_TRUE(node(5)->IsShownByParents());  // the header branch opened, the data branch shut

    ClickNode(node(2));
    EXPECT_EQ(Text(L"Analysis_MediaPreview"), L"时间范围");
    EXPECT_EQ(Text(L"Analysis_LabelTip_CurrFile"), L"正在显示");
    const std::wstring properties = Text(L"AnalysisText");
    EXPECT_NE(properties.find(L"start_time:" + std::to_wstring(Seconds(2024, 10, 23, 8, 3, 20)) +
                              L"(2024-10-23 08:03:20)\r\n"),
              std::wstring::npos)
        << WStringToString(properties);
    EXPECT_NE(properties.find(L"\r\nnchn:1"), std::wstring::npos) << WStringToString(properties);
    ClickNode(node(3));  // "Video Properties": the page routes only the file-properties node
    EXPECT_EQ(Text(L"AnalysisText"), properties);

    // Another row replaces the whole tree: nchn 3 of the first card's "yom00000.krd" shows as 4.
    ClickRow(1);
    EXPECT_EQ(Tree()->GetCount(), 9);
    ClickNode(static_cast<CTreeNodeUI*>(Tree()->GetItemAt(2)));
    EXPECT_NE(Text(L"AnalysisText").find(L"\r\nnchn:4"), std::wstring::npos);
    EXPECT_TRUE(host.SaveScreenshot("analysis_page_en.png"));
}

TEST_F(AnalysisMediaPage, AnEmptyTimeEditOnlyAsksForATimeAndKeepsTheRows) {
    TwoCards();
    ASSERT_TRUE(host.Open(page));
    Search();
    ASSERT_EQ(VisibleRows(), 4);
    for (const wchar_t* edit : {L"Analysis_Edit_StartTime", L"Analysis_Edit_EndTime"}) {
        SCOPED_TRACE(WStringToString(edit));
        const std::wstring before = Text(edit);
        host.Control(edit)->SetText(L"");
        const int posts = host.TimeInvalidPosts();
        Click(L"Analysis_Search_StartAnalysis");
        EXPECT_FALSE(page.IsSearching());
        ASSERT_TRUE(zv::test::PumpUntil([&] { return host.TimeInvalidPosts() == posts + 1; }));
        EXPECT_EQ(VisibleRows(), 4);
        EXPECT_TRUE(host.Control(L"Analysis_Search_StartAnalysis")->IsVisible());
        host.Control(edit)->SetText(before);
    }
}

TEST_F(AnalysisMediaPage, ASecondSearchHidesTheFirstsRowsBehindItsOwn) {
    TwoCards();
    ASSERT_TRUE(host.Open(page));
    Search();
    Search();
    ASSERT_EQ(List()->GetCount(), 8);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(List()->GetItemAt(row)->IsVisible(), row < 4);
        EXPECT_EQ(Selected(row), row < 4);
        EXPECT_EQ(List()->GetItemAt(row)->GetTag(), static_cast<std::uintptr_t>(row % 4));
    }
}

TEST_F(AnalysisMediaPage, NoCardLeavesTheListEmptyAndSaysSo) {
    TwoCards();
    ASSERT_TRUE(host.Open(page));
    Search();
    volumes.volumes.clear();
    Search();
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(Text(L"Analysis_LabelTip_ErrorTip"), GetLangString(L"Analysis_Msg_NoRecord"));
    // A card whose records are all outside the range lists nothing either.
    WriteCard(cards / "future", {{1, Seconds(2099, 1, 1), Seconds(2099, 1, 2)}});
    volumes.Add((cards / "future").string(), 1);
    Search();
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(Text(L"Analysis_LabelTip_ErrorTip"), GetLangString(L"Analysis_Msg_NoRecord"));
    EXPECT_TRUE(host.SaveScreenshot("analysis_page_no_record_en.png"));
}

TEST_F(AnalysisMediaPage, TheLocalFolderModeShowsItsPaneAndWithoutAFolderListsNothing) {
    TwoCards();
    ASSERT_TRUE(host.Open(page));
    Search();
    EXPECT_FALSE(host.Control(L"AnalysisLocalDirectoryInfo")->IsVisible());
    TNotifyUI local{L"selectchanged", host.Control(L"Analysis_LocalDisk_Option")};
    page.OnNotify(local);
    EXPECT_TRUE(host.Control(L"AnalysisLocalDirectoryInfo")->IsVisible());
    Click(L"Analysis_Search_StartAnalysis");
    EXPECT_FALSE(page.IsSearching());  // no card search in this mode
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(Text(L"Analysis_LabelTip_ErrorTip"), GetLangString(L"Analysis_Msg_NoRecord"));
    TNotifyUI removable{L"selectchanged", host.Control(L"Analysis_RemoveDisk_Option")};
    page.OnNotify(removable);
    EXPECT_FALSE(host.Control(L"AnalysisLocalDirectoryInfo")->IsVisible());
    Search();
    EXPECT_EQ(List()->GetCount(), 4);
}

TEST_F(AnalysisMediaPage, TheEndButtonDuringASlowSearchListsNothingAndBringsBackTheStartButton) {
    TwoCards();
    g_gate.entered = g_gate.open = false;
    CAnalysisMedia slow{RecorderCardSearch(&volumes, {&NoSearch, &GatedCount})};
    ASSERT_TRUE(host.Open(slow));
    TNotifyUI start{L"click", host.Control(L"Analysis_Search_StartAnalysis")};
    slow.OnNotify(start);
    {
        std::unique_lock lock(g_gate.mutex);
        g_gate.changed.wait(lock, [] { return g_gate.entered; });
    }
    ASSERT_TRUE(slow.IsSearching());
    TNotifyUI end{L"click", host.Control(L"Analysis_Search_EndAnalysis")};
    slow.OnNotify(end);
    EXPECT_FALSE(slow.IsSearching());
    EXPECT_TRUE(host.Control(L"Analysis_Search_StartAnalysis")->IsVisible());
    EXPECT_FALSE(host.Control(L"Analysis_Search_EndAnalysis")->IsVisible());
    {
        std::lock_guard lock(g_gate.mutex);
        g_gate.open = true;
    }
    g_gate.changed.notify_all();
    // The search ends before its second card; its end reaches the page and lists nothing.
    slow.OnNotify(start);  // refused while the first search's thread still runs, or a new search
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !slow.IsSearching(); }));
    PumpMessages();
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_TRUE(host.Control(L"Analysis_Search_StartAnalysis")->IsVisible());
}

TEST_F(AnalysisMediaPage, EveryTextFitsInEveryLanguage) {
    TwoCards();
    ASSERT_TRUE(host.Open(page));
    Search();
    ClickRow(1);
    ClickNode(static_cast<CTreeNodeUI*>(Tree()->GetItemAt(2)));
    const char* suffixes[] = {"zh_cn", "zh_tw", "en", "ru", "es"};
    for (unsigned language = 0; language < 5; ++language) {
        SCOPED_TRACE(suffixes[language]);
        zv::SetLanguageIndex(language);
        page.SetAnalysisPageText();
        PumpMessages();
        EXPECT_EQ(Text(L"Analysis_Search_StartAnalysis"), GetLangString(L"Analysis_Search_StartAnalysis"));
        EXPECT_EQ(List()->GetHeader()->GetItemAt(2)->GetText(), GetLangString(L"Analysis_List_FileName"));
        for (const std::wstring& misfit : zv::skin::TextsThatDoNotFit(host.GetPaintManager()->GetRoot()))
            ADD_FAILURE() << WStringToString(misfit);
        EXPECT_TRUE(host.SaveScreenshot(std::string("analysis_page_") + suffixes[language] + ".png"));
    }
    zv::SetLanguageIndex(2);
}

}  // namespace
}  // namespace zv::analysis::test
