/*
 * Hosts a timeline window inside a skin control and fills it with one day's recordings.
 * CreateControl makes the host when the skin asks for it; before that GetTimeline gives null, the
 * calls that draw or select do nothing, and the cursor time reads as 0. ShowTimelineWndByFile then
 * replaces the rows and bars for each new day, and the remaining methods pass straight through to
 * the timeline.
 */
#include "player/pages/ui/zv_timeline_wnd.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/debug/log.h"
#include "player/base/core/record_time.h"
#include "player/base/ui/hwnd_to_control_ui.h"
#include "player/pages/core/timeline_rows.h"
#include "player/pages/ui/my_timeline_wnd.h"
#include "player/pages/ui/timeline_wnd.h"

using namespace zv::win;

namespace {

constexpr int kHostId = 80002;
constexpr int kPlaceholderColour = 0x467767;

bool SameTextNoCase(const std::wstring& a, const std::wstring& b) {
    // Equal lengths are settled first, so the loop can index both strings by the same i.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

void LogRecord(const RecFileInfo& r) {
    SYSTEMTIME s{}, e{};
    TimeToSystemTime(r.start_time, s);
    TimeToSystemTime(r.endtime, e);
    zv::log::Debug(
        "player",
        "CZVTimelineWnd::ShowTimelineWndByFile car_num:%.15s,chnno:%u,diskno:%u,start_time:%u(%04d-%02d-%02d "
        "%02d:%02d:%02d),endtime:%u(%04d-%02d-%02d %02d:%02d:%02d),fileno:%u,imageformat:%u,offset:%u,"
        "ptn_no:%u,size:%u,stream_flag:%u,type:%u\n",
        r.car_num, r.chnno, r.diskno, r.start_time, s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond,
        r.endtime, e.wYear, e.wMonth, e.wDay, e.wHour, e.wMinute, e.wSecond, r.fileno, r.imageformat,
        r.offset, r.ptn_no, r.size, r.stream_flag, r.type);
}

}  // namespace

CZVTimelineWnd::CZVTimelineWnd(TimelineDblClkCallback callback, CPaintManagerUI* paintManager,
                               void* ownerData)
    : m_pfnDblClk(callback), m_pOwnerData(ownerData), m_pPaintManager(paintManager) {}

CZVTimelineWnd::~CZVTimelineWnd() = default;

CTimelineWnd* CZVTimelineWnd::GetTimeline() const {
    return m_pHostWnd ? m_pHostWnd->GetTimeline() : nullptr;
}

CControlUI* CZVTimelineWnd::CreateControl(const wchar_t* className) {
    // One object carries one host: a second request for the same class gets null, as does a
    // request without a paint manager, whose window is needed as the parent.
    if (!className || !SameTextNoCase(className, L"TimelineChild") || m_pHostWnd || !m_pPaintManager)
        return nullptr;
    auto control = std::make_unique<CZVHwndToControlUI>();
    m_pHostWnd = std::make_unique<CMyTimelineWnd>(m_pfnDblClk, m_pOwnerData);
    m_pHostWnd->Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, m_pPaintManager->GetPaintWindow(), kHostId);
    m_pHostWnd->CreateChildren();
    CTimelineWnd* timeline = m_pHostWnd->GetTimeline();
    // The state before any day is loaded: nine rows over a full day, the cursor at 0 and a
    // one-second bar in row 0, which ShowTimelineWndByFile clears.
    timeline->ClearSegments();
    timeline->SetRowCount(9, true);
    timeline->SetTimeRange(0, zv::timeline::kDaySeconds, false);
    timeline->SetCurTime(0, false);
    timeline->AddSegment(0, 0, 1, kPlaceholderColour, false);
    control->Attach(m_pHostWnd->GetHwnd());
    // The caller takes over the wrapper control. The host window stays owned by m_pHostWnd, and
    // the wrapper gets just its handle.
    return control.release();
}

void CZVTimelineWnd::ShowTimelineWndByFile(const DayRecordMap& day) {
    CTimelineWnd* timeline = GetTimeline();
    if (!timeline) return;
    ShowWindow(m_pHostWnd->GetHwnd(), SW_SHOWNOACTIVATE);
    // The map is sorted by channel, so its last key is the highest: with channels 1 and 6 it is 6.
    const int highest = day.empty() ? 0 : day.rbegin()->first;
    m_nRowCount = zv::timeline::RowsForHighestChannel(highest);
    // The one paint comes at the end, with the day's bars.
    timeline->ClearSegments(false);
    timeline->SetRowCount(static_cast<uint8_t>(m_nRowCount), true);
    timeline->SetTimeRange(0, zv::timeline::kDaySeconds, false);
    if (day.empty()) {
        // Nothing to show: the rows stay empty and the cursor where it was.
        timeline->Redraw(true);
        return;
    }
    // Asked once for the whole day, so that without debug logging no record pays for the time
    // conversions in LogRecord.
    const bool logRecords = zv::log::Enabled(zv::log::Level::kDebug);
    // Starts at the end of the day so that any earlier bar start replaces it.
    int earliest = zv::timeline::kDaySeconds;
    // The bars go to the timeline a row at a time: the records of a channel's list carry its number.
    std::vector<CTimelineWnd::TimelineSegment> bars;
    uint8_t row = 0;
    for (const auto& [channel, list] : day) {
        bars.reserve(list.lstRecFile.size());
        for (const RecFileInfo& record : list.lstRecFile) {
            if (logRecords) LogRecord(record);
            // Channels count from 1 and rows from 0, so channel 3 is drawn in row 2. The row comes
            // from the record, not from the map key.
            const auto recordRow = static_cast<uint8_t>(record.chnno - 1);
            // The collected bars all belong to `row`, so they must go out before it changes. With
            // records of channels 1, 1 and 2, the third one sends two bars to row 0 and then
            // starts the list of row 1.
            if (recordRow != row && !bars.empty()) {
                timeline->AddSegments(row, bars, false);
                bars.clear();
            }
            row = recordRow;
            int t0 = 0, t1 = 0;
            zv::timeline::DaySegmentTimes(record.start_time, record.endtime, t0, t1);
            bars.push_back({t0, t1, 255});
            earliest = std::min(earliest, t0);
        }
    }
    // The loop sends bars only when the row changes, so those of the last row are still waiting
    // here.
    if (!bars.empty()) timeline->AddSegments(row, bars, false);
    // The cursor on the day's earliest recording start.
    timeline->SetCurTime(earliest, false);
    timeline->Redraw(true);
}

void CZVTimelineWnd::ClearSegments() {
    if (CTimelineWnd* timeline = GetTimeline()) timeline->ClearSegments();
}

bool CZVTimelineWnd::GetCursorTime(int* out) {
    CTimelineWnd* timeline = GetTimeline();
    // Without a timeline the caller gets 0, and the result is true all the same, so it does not
    // tell whether a timeline exists.
    if (out) *out = timeline ? timeline->GetCursorTime(true) : 0;
    return true;
}

void CZVTimelineWnd::SetSelectMode(bool on) {
    if (CTimelineWnd* timeline = GetTimeline()) timeline->SetSelectMode(on);
}

void CZVTimelineWnd::GetSelectTime(int year, int month, int day, int* from, int* to) {
    // Without a timeline, from and to are left as they were, so the caller has to give them values
    // beforehand.
    if (CTimelineWnd* timeline = GetTimeline()) timeline->GetSelectTime(year, month, day, from, to);
}
