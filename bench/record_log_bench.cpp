// The record-log page with 1,000 and 10,000 rows, offscreen on the real skin.
// Fill: ShowDeviceLog until the list has painted its first screen, against converting and formatting the same
// records alone (DeviceLogRows), with the cost per row and the memory each row adds to the process.
// Scroll: the list from top to bottom in page steps, each painted, against painting one screen of the same
// rows as often. The goal of both: the cost per row or per step the same at 1,000 and at 10,000 rows.
#include <unistd.h>

#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "bench/list_scroll_measure.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/program_paths.h"
#include "player/pages/core/record_log_rows.h"
#include "player/pages/ui/record_log.h"
#include "player/pages/ui/tests/record_log_host.h"

namespace {

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// A day of device-log entries as the search files them: one a second, type and log text in code page 936.
DayRecordMap Day(int entries) {
    DayRecordMap day;
    std::vector<RecFileInfo>& list = day[1].lstRecFile;
    const std::string type = zv::WideToCodePage936(L"远程登录");
    for (int i = 0; i < entries; ++i) {
        RecFileInfo entry{};
        const std::string text = zv::WideToCodePage936(L"用户 " + std::to_wstring(i) + L" 从 10.0.0.1 登录");
        std::memcpy(reinterpret_cast<char*>(&entry), type.data(), type.size());
        std::memcpy(reinterpret_cast<char*>(&entry) + 20, text.data(), std::min<size_t>(text.size(), 43));
        entry.chnno = 1;
        entry.start_time = 1714521600u + static_cast<uint32_t>(entries - i);  // newest first, as filed
        std::memcpy(entry.car_num, "*ZV*", 4);
        list.push_back(entry);
    }
    return day;
}

void Measure(int rows) {
    const DayRecordMap day = Day(rows);
    LogHost host;
    CRecordLog log;
    if (!host.Open(log)) {
        std::printf("the skin Log.xml did not build\n");
        std::exit(1);
    }
    auto* list = static_cast<CListUI*>(host.GetPaintManager()->FindControl(L"Log_List"));
    QWidget* window = zv::win::WidgetFromHandle(host.GetHWND());

    const double convert = zvbench::WallSeconds([&] { (void)zv::pages::DeviceLogRows(day); });
    const long before = ResidentBytes();
    const double fill = zvbench::WallSeconds([&] {
        log.ShowDeviceLog(day);
        while (list->GetCount() < rows || list->GetItemAt(rows - 1)->GetPos().bottom == 0)
            zv::win::PumpMessages();
        window->repaint();
    });
    const long grown = ResidentBytes() - before;
    std::printf(
        "fill %6d rows: %8.2f ms, converting alone %7.2f ms, ratio %5.1f, %6.2f us a row, %5ld bytes a row\n",
        rows, fill * 1e3, convert * 1e3, fill / convert, fill / rows * 1e6, grown / rows);

    const zvbench::ScrollFigures scrolled = zvbench::ScrollInPageSteps(list, window);
    std::printf("scroll %6d rows: %5d page steps, %7.1f us a step, %7.1f us a paint alone, ratio %4.2f\n",
                rows, scrolled.steps, scrolled.scroll / scrolled.steps * 1e6,
                scrolled.paint / scrolled.steps * 1e6, scrolled.scroll / scrolled.paint);
    zv::win::DestroyWindow(host.GetHWND());
    zv::win::PumpMessages();
}

}  // namespace

int main() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    zv::win::EnsureApplication();
    const std::wstring folder = zv::GetProgramFolder();
    CPaintManagerUI::SetResourcePath(folder + L"/SKin");
    zv::SetLanguageIndex(2);
    std::printf("record-log page, offscreen, real skin (figures from a shared machine are noisy)\n");
    for (int rows : {1000, 10000}) Measure(rows);
    return 0;
}
