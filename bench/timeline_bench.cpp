// The timeline with a day of 16 rows of one-minute recordings (23,040 bars) in a 1,900-pixel window:
// - painting the window, which paints only the slice it shows, against painting the whole zoomed canvas of
//   the same state and cutting the window out of it, at zooms 1, 4 and 15 and three scroll positions;
// - filling the day (ShowTimelineWndByFile, which ends with the first paint) against sorting the same records
//   into plain per-row vectors.
// Each figure is the median of repeated runs, printed as a ratio to its reference. The machine may be
// shared: read the ratios, not the times.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/skin/skin.h"
#include "platform/win/draw_surface.h"
#include "platform/win/window_api.h"
#include "player/pages/core/timeline_auto_scroll.h"
#include "player/pages/ui/clr_scroll_bar.h"
#include "player/pages/ui/my_timeline_wnd.h"
#include "player/pages/ui/timeline_painter.h"
#include "player/pages/ui/timeline_wnd.h"
#include "player/pages/ui/zv_timeline_wnd.h"

namespace {

using namespace zv::win;
using namespace zv::timeline;

constexpr int kWindowWidth = 1900;
constexpr int kWindowHeight = 400;
constexpr uint32_t kMidnight = 1709251200;  // 2024-03-01

double MedianSeconds(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

DayRecordMap Day() {
    DayRecordMap day;
    for (uint8_t channel = 1; channel <= 16; ++channel) {
        for (uint32_t minute = 0; minute < 1440; ++minute) {
            RecFileInfo r{};
            r.chnno = channel;
            r.start_time = kMidnight + minute * 60;
            r.endtime = r.start_time + 60;
            day[channel].lstRecFile.push_back(r);
        }
    }
    return day;
}

class Frame : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"TimelineBenchFrame"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1920,410"><Container name="Host"/></Window>)";
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitApplication(argc, argv);
    CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
    Frame frame;
    frame.Create(nullptr, L"bench", WS_POPUP, 0);
    SetWindowPos(frame.GetHWND(), 0, 0, kWindowWidth + 20, kWindowHeight + 10);
    CZVTimelineWnd pane(nullptr, frame.GetPaintManager(), nullptr);
    if (!pane.LoadSkinXml(L"TimelineWnd.xml") ||
        !static_cast<CContainerUI*>(frame.GetPaintManager()->FindControl(L"Host"))->Add(pane.GetRoot())) {
        std::fprintf(stderr, "the timeline pane did not build\n");
        return 1;
    }
    frame.ShowWindow(true, false);
    PumpMessages();
    CTimelineWnd* timeline = pane.GetTimeline();
    ClrScrollBar* bar = pane.GetHost()->GetScrollBar();
    const DayRecordMap day = Day();
    const bool debug = std::getenv("ZV_DEBUG_OUTPUT") && std::string(std::getenv("ZV_DEBUG_OUTPUT")) == "1";

    // Filling the day against sorting its records into plain rows.
    Bitmap window(kWindowWidth, kWindowHeight);
    // The call as the page makes it: the page keeps the day and hands it over by reference; the call ends by
    // painting the window.
    const double fill = MedianSeconds(9, [&] { pane.ShowTimelineWndByFile(day); });
    const double sortRows = MedianSeconds(9, [&] {
        std::vector<std::vector<std::pair<int, int>>> rows(16);
        for (const auto& [channel, list] : day) {
            for (const RecFileInfo& r : list.lstRecFile)
                rows[channel - 1].emplace_back(r.start_time % 86400, r.endtime % 86400);
        }
        for (auto& row : rows) std::sort(row.begin(), row.end());
    });
    std::printf("fill a day (%zu bars%s): %.3f ms, sorting into plain rows %.3f ms, ratio %.2f\n",
                static_cast<size_t>(16 * 1440), debug ? ", debug output on" : "", fill * 1e3, sortRows * 1e3,
                fill / sortRows);

    // Painting the window against the whole zoomed canvas.
    SendMessage(timeline->GetHwnd(), WM_COMMAND, 1001, 0);
    for (int zoom : {1, 4, 15}) {
        while (timeline->GetZoom() < zoom) pane.GetHost()->ZoomIn();
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        bar->GetScrollInfo(&info);
        const int largest = std::max(0, info.nMax - info.nPage - info.nMin);
        // At zoom 1 the whole day is in view: there is one position.
        const std::vector<int> positions =
            zoom == 1 ? std::vector<int>{0} : std::vector<int>{0, largest / 2, largest};
        for (int pos : positions) {
            bar->SetScrollPos(pos, false);
            const double slice = MedianSeconds(15, [&] { timeline->PaintInto(window); });
            TimelineGeometry g;
            g.width = kWindowWidth;
            g.height = kWindowHeight;
            g.zoom = zoom;
            g.startTime = 0;
            g.endTime = 86400;
            g.scrollPos = pos;
            std::vector<TimelineRow> rows(16);
            for (const auto& [channel, list] : day) {
                for (const RecFileInfo& r : list.lstRecFile) {
                    int t0 = 0, t1 = 0;
                    DaySegmentTimes(r.start_time, r.endtime, t0, t1);
                    rows[channel - 1].Add({t0, t1, 255});
                }
            }
            std::array<TimelineHandle, 3> handles{timeline->Handle(HandleKind::kCursor),
                                                  timeline->Handle(HandleKind::kMark1),
                                                  timeline->Handle(HandleKind::kMark2)};
            TimelinePaintState state;
            state.geometry = g;
            state.rowCount = 16;
            state.rows = &rows;
            state.handles = &handles;
            state.selectMode = true;
            const double whole = MedianSeconds(5, [&] {
                Bitmap canvas(g.CanvasWidth(), g.height);
                {
                    DrawSurface surface(canvas);
                    PaintCanvas(surface, state, 0, g.CanvasWidth());
                }
                DrawSurface out(window);
                out.DrawImage(canvas, RECT{0, 23, 20, g.height}, RECT{0, 23, 20, g.height});
                out.DrawImage(canvas, RECT{g.ViewX0(), 0, g.ViewX1(), g.height},
                              RECT{20, 0, kWindowWidth, g.height});
                out.DrawImage(canvas, RECT{g.ViewX0() - 20, 0, g.ViewX0(), 23}, RECT{0, 0, 20, 23});
            });
            std::printf("paint at zoom %2d, position %5d: window %.3f ms, whole canvas %.3f ms, ratio %.3f\n",
                        zoom, pos, slice * 1e3, whole * 1e3, slice / whole);
        }
    }
    DestroyWindow(frame.GetHWND());
    PumpMessages();
    return 0;
}
