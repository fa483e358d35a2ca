// The analysis page in the program's main frame on a recorder's FAT card mounted on the host, with the real
// pointer on the X server: the page button shows page 4, the search shows its running state and its end
// button, lists the card's recordings, and a row's click shows that recording's structure and properties.
#include <gtest/gtest.h>

// Before Qt's headers, whose "slots" keyword the index writer's member would meet.
#include "player/pages/ui/tests/fat_card_frame.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "player/base/core/language_text.h"
#include "player/pages/ui/tests/x11_screen.h"
#include "player/search/core/search_library.h"
#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/tests/shell_window_test.h"
#include "testing/pump_until.h"

namespace zv::pages::test {
namespace {

using namespace zv::win;
using zv::test::PumpUntil;

class FatCardAnalysisRoad : public FatCardFrameTest {
protected:
    bool Shown(const wchar_t* name) const {
        CControlUI* control = Control(name);
        return control && control->IsVisible();
    }
    std::wstring Text(const wchar_t* name) const {
        CControlUI* control = Control(name);
        return control ? std::wstring(control->GetText()) : std::wstring();
    }
    // A real click, through the X server, at the middle of the control once it is laid out on the screen.
    bool Click(CControlUI* control) {
        if (!control || !control->IsVisible()) return false;
        RECT pos{};
        if (!PumpUntil([&] {
                pos = control->GetPos();
                return pos.right > pos.left && pos.bottom > pos.top;
            }))
            return false;
        const POINT at =
            ClientToScreen(frame_->GetHWND(), POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2});
        return ClickAt(at.x, at.y, 1);
    }
    CListUI* List() const { return dynamic_cast<CListUI*>(Control(L"AnalysisMediaList")); }
    CTreeViewUI* Tree() const { return dynamic_cast<CTreeViewUI*>(Control(L"AnalysisFileTree")); }
    int VisibleRows() const {
        int visible = 0;
        for (int row = 0; row < List()->GetCount(); ++row) visible += List()->GetItemAt(row)->IsVisible();
        return visible;
    }
    std::wstring Cell(int row, const wchar_t* name) const {
        auto* container = static_cast<CContainerUI*>(List()->GetItemAt(row));
        CControlUI* cell = container->FindSubControl(name);
        return cell ? std::wstring(cell->GetText()) : std::wstring();
    }
};

TEST_F(FatCardAnalysisRoad, TheCardsRecordingsAreListedAndARowsClickShowsItsStructure) {
    ASSERT_TRUE(zv::shell::test::ClickNamed(frame_->GetHWND(), "MainFrm_Btn_AnalysisMedia"));
    ASSERT_EQ(Page().GetCurrentPage(), 4);
    ASSERT_TRUE(PumpUntil([this] { return Shown(L"Analysis_Search_StartAnalysis") && List() && Tree(); }));
    PumpMessages();

    {
        // The index library held: the search waits on its thread while its running state is on the screen.
        std::lock_guard<std::mutex> held(zv::search::SearchLibraryLock());
        ASSERT_TRUE(Click(Control(L"Analysis_Search_StartAnalysis")));
        ASSERT_TRUE(PumpUntil([this] { return Shown(L"Analysis_Search_EndAnalysis"); }));
        EXPECT_FALSE(Shown(L"Analysis_Search_StartAnalysis"));
        EXPECT_TRUE(Shown(L"Analysis_Search_Schedule"));
        std::wstring schedule = GetLangString(L"Analysis_Search_Schedule");
        schedule.replace(schedule.find(L"%d"), 2, L"0");
        EXPECT_EQ(Text(L"Analysis_Search_Schedule"), schedule);
        Screenshot("fat_card_analysis_searching.png");
    }
    ASSERT_TRUE(PumpUntil([this] { return Shown(L"Analysis_Search_StartAnalysis"); }));
    EXPECT_FALSE(Shown(L"Analysis_Search_EndAnalysis"));
    EXPECT_FALSE(Shown(L"Analysis_Search_Schedule"));

    // The card's three recordings, by time; the two of 1 March start together, in either order.
    ASSERT_EQ(List()->GetCount(), 3);
    ASSERT_EQ(VisibleRows(), 3);
    EXPECT_EQ(Text(L"Analysis_LabelTip_ErrorTip"), L"");
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const std::wstring name = Cell(row, L"AnalysisFileName");
        unsigned file = 0;
        ASSERT_EQ(std::swscanf(name.c_str(), L"yom%05u.krd", &file), 1) << WStringToString(name);
        ASSERT_LT(file, FatCardRecordings().size());
        const FatCardRecording& recording = FatCardRecordings()[file];
        EXPECT_EQ(Cell(row, L"AnalysisIndex"), std::to_wstring(row + 1));
        EXPECT_EQ(Cell(row, L"AnalysisChannel"), std::to_wstring(recording.channel));
        EXPECT_EQ(Cell(row, L"AnalysisStartTime"),
                  recording.day == kFatCardFirstDay ? L"2024-03-01 08:00:00" : L"2024-03-05 08:00:00");
        EXPECT_EQ(Cell(row, L"AnalysisFileDuration"), L"00h:05m:00s");
        EXPECT_EQ(row == 2, recording.day == kFatCardSecondDay);
    }

    // A click on the last row opens that recording from the card: its ten segments of 30 s.
    ASSERT_TRUE(Click(List()->GetItemAt(2)));
    ASSERT_TRUE(PumpUntil([this] { return Tree()->GetCount() == 1 + 5 + 1 + 10; }))
        << Tree()->GetCount() << " tree rows; " << WStringToString(Text(L"Analysis_LabelTip_CurrFile"))
        << "; row " << List()->GetCurSel() << " selected";
    EXPECT_EQ(List()->GetCurSel(), 2);
    EXPECT_EQ(Text(L"Analysis_LabelTip_CurrFile"), L"正在加载详细信息... (文件索引: 2)");
    EXPECT_TRUE(Shown(L"Analysis_Label_CurrFile"));
    EXPECT_EQ(Text(L"Analysis_Label_CurrFile"), L"当前文件信息:");
    auto node = [&](int row) { return static_cast<CTreeNodeUI*>(Tree()->GetItemAt(row)); };
    EXPECT_EQ(node(0)->GetItemText(), L"yom00002.krd");
    EXPECT_EQ(node(2)->GetName(), L"Video_Analyze_File_Properties");
    EXPECT_EQ(node(6)->GetItemText(), L"Data Info");

    // A click on its file properties shows the recording's header.
    ASSERT_TRUE(Click(node(2)));
    ASSERT_TRUE(PumpUntil([this] { return Text(L"Analysis_LabelTip_CurrFile") == L"正在显示"; }));
    EXPECT_EQ(Text(L"Analysis_MediaPreview"), L"时间范围");
    const std::wstring properties = Text(L"AnalysisText");
    const uint32_t start = kFatCardSecondDay + kFatCardStart;
    EXPECT_NE(properties.find(L"start_time:" + std::to_wstring(start) + L"(2024-03-05 08:00:00)"),
              std::wstring::npos)
        << WStringToString(properties);
    Screenshot("fat_card_analysis_structure.png");

    // A second search ended by its end button lists nothing and brings back the start button.
    {
        std::lock_guard<std::mutex> held(zv::search::SearchLibraryLock());
        ASSERT_TRUE(Click(Control(L"Analysis_Search_StartAnalysis")));
        ASSERT_TRUE(PumpUntil([this] { return Shown(L"Analysis_Search_EndAnalysis"); }));
        EXPECT_EQ(VisibleRows(), 0);
        ASSERT_TRUE(Click(Control(L"Analysis_Search_EndAnalysis")));
        ASSERT_TRUE(PumpUntil([this] { return Shown(L"Analysis_Search_StartAnalysis"); }));
        EXPECT_FALSE(Shown(L"Analysis_Search_Schedule"));
    }
    PumpUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(VisibleRows(), 0);
    EXPECT_TRUE(Shown(L"Analysis_Search_StartAnalysis"));
}

}  // namespace
}  // namespace zv::pages::test
