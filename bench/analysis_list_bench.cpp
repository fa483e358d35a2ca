// The analysis page with 1,000 and 10,000 recordings, offscreen on the real skin.
// Fill: the start button until the list has painted its first screen of rows (the card search on the page's
// thread, then the rows), against the index search that found them alone on the same card, with the cost per
// row. Scroll: the list from top to bottom in page steps, each painted, against painting one screen as often.
// The goals: the cost per row at 10,000 within 1.2 times that at 1,000; a scroll step within 1.5 times a
// paint alone.
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/list_scroll_measure.h"
#include "player/base/core/program_paths.h"
#include "player/export/core/tests/analysis_card_fixture.h"
#include "player/export/ui/tests/analysis_page_host.h"
#include "player/search/core/tests/search_test_support.h"

namespace {

namespace fs = std::filesystem;

// The cost of a row beyond the search, in seconds.
double Measure(int rows, const fs::path& folder) {
    const fs::path card = folder / ("card" + std::to_string(rows));
    zv::analysis::test::WriteLargeCard(card, rows);
    zv::search::test::FakeVolumes volumes;
    volumes.rows.push_back({"Removable Media", "", "", "1", "1", ""});
    volumes.Add(card.string(), 1);

    std::vector<zv::analysis::AnalysisResult> found;
    const zv::analysis::CardSearchRange range = zv::analysis::DefaultSearchRange({2030, 1, 2, 1, 0, 0, 0, 0});
    const double search = zvbench::WallSeconds(
        [&] { zv::analysis::RecorderCardSearch(&volumes).SearchAllHarewareRecord(range, found); });
    if (static_cast<int>(found.size()) != rows) {
        std::printf("the index search found %zu of %d recordings\n", found.size(), rows);
        std::exit(1);
    }

    AnalysisPageHost host;
    CAnalysisMedia page{zv::analysis::RecorderCardSearch(&volumes)};
    if (!host.Open(page)) {
        std::printf("the skin AnalysisMedia.xml did not build\n");
        std::exit(1);
    }
    auto* list = static_cast<CListUI*>(host.Control(L"AnalysisMediaList"));
    QWidget* window = zv::win::WidgetFromHandle(host.GetHWND());
    TNotifyUI start{L"click", host.Control(L"Analysis_Search_StartAnalysis")};
    const double fill = zvbench::WallSeconds([&] {
        page.OnNotify(start);
        while (page.IsSearching() || list->GetCount() < rows || list->GetItemAt(0)->GetPos().bottom == 0)
            zv::win::PumpMessages();
        window->repaint();
    });
    const double fillPerRow = (fill - search) / rows;
    std::printf(
        "fill   %6d rows: %8.2f ms, index search alone %7.2f ms, ratio %5.1f, %6.2f us a row beyond the "
        "search\n",
        rows, fill * 1e3, search * 1e3, fill / search, fillPerRow * 1e6);

    const zvbench::ScrollFigures scrolled = zvbench::ScrollInPageSteps(list, window);
    std::printf("scroll %6d rows: %5d page steps, %7.1f us a step, %7.1f us a paint alone, ratio %4.2f\n",
                rows, scrolled.steps, scrolled.scroll / scrolled.steps * 1e6,
                scrolled.paint / scrolled.steps * 1e6, scrolled.scroll / scrolled.paint);
    zv::win::DestroyWindow(host.GetHWND());
    zv::win::PumpMessages();
    return fillPerRow;
}

}  // namespace

int main() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    zv::win::EnsureApplication();
    const std::wstring folder = zv::GetProgramFolder();
    CPaintManagerUI::SetResourcePath(folder + L"/SKin");
    zv::SetLanguageIndex(2);
    const zvtest::TempDir cards;
    std::printf("analysis page, offscreen, real skin (figures from a shared machine are noisy)\n");
    const double small = Measure(1000, cards.path());
    const double large = Measure(10000, cards.path());
    std::printf("cost a row at 10,000 against 1,000: %4.2f (goal at most 1.2)\n", large / small);
    return 0;
}
