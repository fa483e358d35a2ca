// The analysis page's list of 10,000 recordings on the X server: scrolled to its end, the last row is on
// screen, and a click there with the real pointer opens that row's recording; rows far away are selected
// and brought into view. Screenshots of the page with a list and a tree in every language go to
// <build>/screenshots/.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <filesystem>
#include <string>

#include "player/base/core/text_convert.h"
#include "player/export/core/analysis_list_texts.h"
#include "player/export/core/tests/analysis_card_fixture.h"
#include "player/export/ui/tests/analysis_page_host.h"
#include "player/pages/ui/tests/x11_screen.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/search/core/tests/search_test_support.h"
#include "testing/pump_until.h"

namespace zv::analysis::test {
namespace {

namespace fs = std::filesystem;
using namespace zv::win;

constexpr int kRows = 10000;

class AnalysisListOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        play::test::UseProgramSkinsAndTexts(2);
        const fs::path card = fs::temp_directory_path() / "large_card";
        const uint32_t files = WriteLargeCard(card, kRows);
        // The last row's recording: the last file of the card.
        CardRecording last;
        last.start = 1729670400;
        last.end = last.start + 59;
        WriteRecordingContainer(card / RecordingName(files - 1, false), last);
        volumes.rows.push_back({"Removable Media", "", "", "1", "1", ""});
        volumes.Add(card.string(), 1);
    }
    void TearDown() override {
        if (host.GetHWND()) DestroyWindow(host.GetHWND());
        PumpMessages();
    }
    CListUI* List() { return static_cast<CListUI*>(host.Control(L"AnalysisMediaList")); }
    // The row lies inside the list's body, on screen.
    bool InView(int row) {
        const RECT list = List()->GetList()->GetPos();
        const RECT pos = List()->GetItemAt(row)->GetPos();
        return pos.top >= list.top && pos.bottom <= list.bottom && pos.bottom > pos.top;
    }
    std::wstring Cell(int row, const wchar_t* name) {
        return static_cast<CContainerUI*>(List()->GetItemAt(row))->FindSubControl(name)->GetText();
    }
    // The page's part of the screen, as a user sees it.
    static bool SaveScreen(const std::string& name) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, 0, 0, 1600, 900)
            .save(QString::fromStdString(zv::test::ScreenshotPath(name)));
    }

    search::test::FakeVolumes volumes;
    CAnalysisMedia page{RecorderCardSearch(&volumes)};
    AnalysisPageHost host;
};

TEST_F(AnalysisListOnScreen, TheLastOfTenThousandRowsIsShownAndAClickThereOpensItsRecording) {
    ASSERT_TRUE(host.Open(page));
    TNotifyUI start{L"click", host.Control(L"Analysis_Search_StartAnalysis")};
    page.OnNotify(start);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !page.IsSearching(); }));
    ASSERT_EQ(List()->GetCount(), kRows);

    // To the end, as the scroll bar's thumb dragged down takes it.
    const int last = kRows - 1;
    ASSERT_TRUE(zv::test::PumpUntil([&] {
        List()->GetList()->SetScrollPos(INT_MAX);
        return InView(last);
    }));
    EXPECT_EQ(Cell(last, L"AnalysisIndex"), L"10000");
    EXPECT_EQ(Cell(last, L"AnalysisStartTime"), StringToWString(RecordTimeText(1729670400 + 60 * last)));

    const RECT pos = List()->GetItemAt(last)->GetPos();
    const POINT at = ClientToScreen(host.GetHWND(), {(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2});
    ASSERT_TRUE(ClickAt(at.x, at.y, 1));
    ASSERT_TRUE(zv::test::PumpUntil(
        [&] { return static_cast<CTreeViewUI*>(host.Control(L"AnalysisFileTree"))->GetCount() > 0; }));
    EXPECT_EQ(List()->GetCurSel(), last);
    auto* tree = static_cast<CTreeViewUI*>(host.Control(L"AnalysisFileTree"));
    EXPECT_EQ(static_cast<CTreeNodeUI*>(tree->GetItemAt(0))->GetTag(), static_cast<std::uintptr_t>(last));
    EXPECT_EQ(host.Control(L"Analysis_LabelTip_CurrFile")->GetText(),
              L"正在加载详细信息... (文件索引: " + std::to_wstring(last) + L")");

    // The file-properties node clicked with the pointer shows the container's fields.
    CControlUI* fileNode = tree->GetItemAt(2);
    const RECT nodePos = fileNode->GetPos();
    const POINT nodeAt = ClientToScreen(
        host.GetHWND(), {(nodePos.left + nodePos.right) / 2, (nodePos.top + nodePos.bottom) / 2});
    ASSERT_TRUE(ClickAt(nodeAt.x, nodeAt.y, 1));
    // The node notifies at once, the tree after it.
    ASSERT_TRUE(zv::test::PumpUntil([&] {
        return host.Control(L"AnalysisText")->GetText().find(L"nchn:1") != std::wstring::npos &&
               host.Control(L"Analysis_LabelTip_CurrFile")->GetText() == L"正在显示";
    }));

    const char* suffixes[] = {"zh_cn", "zh_tw", "en", "ru", "es"};
    for (unsigned language = 0; language < 5; ++language) {
        zv::SetLanguageIndex(language);
        page.SetAnalysisPageText();
        PumpMessages();
        EXPECT_TRUE(SaveScreen(std::string("analysis_page_screen_") + suffixes[language] + ".png"));
    }
    zv::SetLanguageIndex(2);

    // Far away and back: the row selected is brought into view.
    for (const int row : {kRows / 2, 0, kRows - 2}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(List()->SelectItem(row));
        ASSERT_TRUE(zv::test::PumpUntil([&] { return InView(row); }));
        EXPECT_EQ(Cell(row, L"AnalysisIndex"), std::to_wstring(row + 1));
    }
    List()->EnsureVisible(kRows / 4);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return InView(kRows / 4); }));
}

}  // namespace
}  // namespace zv::analysis::test
