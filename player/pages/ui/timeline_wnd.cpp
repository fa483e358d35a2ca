/*
 * Runs the timeline window: the setters supply range, rows and bars, while messages enter at
 * OnWindowMessage and move the handles, scroll the view or ask the host to zoom. Geometry() is
 * rebuilt from the client size and the host's scroll bar on each call. Handles are kept as pixel
 * offsets in the zoomed span, so a change of width or zoom has to convert them. A drag begins at a
 * button press, goes on through mouse moves, and near an edge through timers that scroll. One
 * recursive lock guards the data, and painting may take it again while a setter holds it.
 */
#include "player/pages/ui/timeline_wnd.h"

#include <algorithm>

#include "player/base/core/record_time.h"
#include "player/pages/ui/clr_scroll_bar.h"
#include "player/pages/ui/my_timeline_wnd.h"
#include "player/shell/ui/custom_messages.h"

using namespace zv::win;
using namespace zv::timeline;

namespace {

constexpr int kCmdSelectOn = 1001;
constexpr int kCmdSelectOff = 1003;
constexpr int kCmdZoomOut = 1004;
constexpr int kCmdZoomIn = 1005;

}  // namespace

CTimelineWnd::~CTimelineWnd() {
    DestroyWindow();
}

bool CTimelineWnd::Create(HWND parent, RECT rect, int) {
    if (m_hWnd) return false;
    m_hWnd = CreateChildWindow(parent, this, false);
    // Every paint covers the whole window (three copies of the canvas).
    SetPaintsWholeClient(m_hWnd);
    SetWindowText(m_hWnd, L"playback_drawtimeline");
    // The handles are made for the window's first size.
    m_nLayoutWidth = rect.right - rect.left;
    SetWindowPos(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return m_hWnd != nullptr;
}

void CTimelineWnd::DestroyWindow() {
    if (!m_hWnd) return;
    HWND hwnd = m_hWnd;
    zv::win::DestroyWindow(hwnd);
    m_hWnd = nullptr;
}

TimelineGeometry CTimelineWnd::Geometry() const {
    TimelineGeometry g;
    RECT client;
    if (GetClientRect(m_hWnd, &client)) {
        g.width = client.right;
        g.height = client.bottom;
    }
    g.zoom = m_nZoom;
    g.startTime = m_nStartTime;
    g.endTime = m_nEndTime;
    ClrScrollBar* bar = m_pHost ? m_pHost->GetScrollBar() : nullptr;
    g.scrollPos = bar ? bar->GetScrollPos() : 0;
    return g;
}

// The state points at the live rows and handles, not at copies, so the caller holds the lock for
// as long as it paints with it.
TimelinePaintState CTimelineWnd::View() {
    TimelinePaintState view;
    view.geometry = Geometry();
    view.rowCount = m_nRowCount;
    view.rows = &m_rows;
    view.handles = &m_handles;
    view.selectMode = m_bSelectMode;
    view.segmentColor = m_crSegment;
    view.timePrefix = m_strTimePrefix;
    return view;
}

// Gives a canvas x, margin included, while XToTime takes an offset without the margin; SetZoom
// subtracts kMargin for this reason. 0 also stands for no window.
int CTimelineWnd::TimeToX(int t) const {
    return IsWindow(m_hWnd) ? Geometry().TimeToX(t) : 0;
}

int CTimelineWnd::XToTime(int x) const {
    return IsWindow(m_hWnd) ? Geometry().XToTime(x) : 0;
}

int CTimelineWnd::XToTimeAtZoom(int x, int zoom) const {
    return IsWindow(m_hWnd) ? Geometry().XToTimeAtZoom(x, zoom) : 0;
}

bool CTimelineWnd::HostReady() const {
    return m_pHost && m_pHost->GetScrollBar() && IsWindow(m_pHost->GetScrollBar()->GetHwnd());
}

void CTimelineWnd::UpdateScrollBar() {
    if (!HostReady()) return;
    HWND bar = m_pHost->GetScrollBar()->GetHwnd();
    InvalidateRect(bar);
    UpdateWindow(bar);
}

void CTimelineWnd::InvalidateScrollBarAndSelf() {
    if (!HostReady() || !IsWindow(m_hWnd)) return;
    UpdateScrollBar();
    InvalidateRect(m_hWnd);
    UpdateWindow(m_hWnd);
}

// Bars already added aren't clipped anew and the handles keep their offsets, so the range belongs
// before the bars and the current time.
void CTimelineWnd::SetTimeRange(int start, int end, bool redraw) {
    std::lock_guard lock(m_locker);
    if (start >= end || (start == m_nStartTime && end == m_nEndTime)) return;
    m_nStartTime = start;
    m_nEndTime = end;
    if (redraw) Redraw(true);
}

void CTimelineWnd::SetCurTime(int t, bool redraw) {
    std::lock_guard lock(m_locker);
    // Kept even without a window: WM_CREATE places the cursor from it.
    m_nCurTime = t;
    if (!IsWindow(m_hWnd)) return;
    m_handles[0].x = Geometry().CursorOffsetOfTime(t);
    if (redraw) Redraw(true);
}

// The two geometries differ in width alone, the old one being m_nLayoutWidth rather than what the
// client reports by now.
void CTimelineWnd::OnSize(int width) {
    std::lock_guard lock(m_locker);
    TimelineGeometry before = Geometry();
    before.width = m_nLayoutWidth;
    TimelineGeometry after = Geometry();
    after.width = width;
    m_nLayoutWidth = width;
    // 64-bit spans keep the product below from overflowing. Half the old span is added to round:
    // offset 102 from a span of 780 to 1000 becomes (102000 + 390) / 780 = 131, not 130.
    const int64_t from = before.Span();
    const int64_t to = after.Span();
    if (from <= 0 || to <= 0 || from == to) return;
    // The offsets scale with the span, so each handle stays at its time and its label keeps its text.
    for (TimelineHandle& handle : m_handles)
        handle.x = after.ClampOffset(static_cast<int>((handle.x * to + from / 2) / from));
}

int CTimelineWnd::GetCursorTime(bool lock) {
    std::unique_lock guard(m_locker, std::defer_lock);
    if (lock) guard.lock();
    return IsWindow(m_hWnd) ? XToTime(m_handles[0].x) : 0;
}

// Going from 8 rows to 4 leaves eight entries in m_rows, with 4 to 7 emptied; m_nRowCount tells
// how many are shown. Rows below the count keep their bars.
void CTimelineWnd::SetRowCount(uint8_t n, bool lock) {
    if (n == 0) return;
    std::unique_lock guard(m_locker, std::defer_lock);
    if (lock) guard.lock();
    // Rows past the count are emptied, not freed: the next day reuses their room.
    if (m_rows.size() < n) m_rows.resize(n);
    for (size_t row = n; row < m_rows.size(); ++row) m_rows[row].Clear();
    m_nRowCount = n;
}

void CTimelineWnd::AddClipped(uint8_t row, const TimelineSegment& s) {
    if (row >= m_nRowCount || row >= m_rows.size() || s.t0 >= s.t1 || s.t0 > m_nEndTime ||
        s.t1 < m_nStartTime)
        return;
    // With a range of 0 to 86400 a bar from -60 to 120 is stored as 0 to 120.
    m_rows[row].Add(TimelineSegment{std::max(s.t0, m_nStartTime), std::min(s.t1, m_nEndTime), s.value});
}

void CTimelineWnd::AddSegment(uint8_t row, int t0, int t1, int value, bool redraw) {
    {
        std::lock_guard lock(m_locker);
        AddClipped(row, TimelineSegment{t0, t1, value});
    }
    if (redraw) InvalidateScrollBarAndSelf();
}

void CTimelineWnd::AddSegments(uint8_t row, std::span<const TimelineSegment> segments, bool redraw) {
    {
        std::lock_guard lock(m_locker);
        if (row < m_nRowCount && row < m_rows.size()) m_rows[row].Reserve(segments.size());
        for (const TimelineSegment& s : segments) AddClipped(row, s);
    }
    if (redraw) InvalidateScrollBarAndSelf();
}

void CTimelineWnd::ClearSegments(bool redraw) {
    {
        std::lock_guard lock(m_locker);
        m_strTimePrefix.clear();
        // Needed for the first four rows, since SetRowCount(4) empties those past the count and
        // leaves the rest.
        for (zv::timeline::TimelineRow& row : m_rows) row.Clear();
    }
    SetRowCount(4, false);
    if (redraw) InvalidateScrollBarAndSelf();
}

void CTimelineWnd::SetSelectMode(bool on) {
    {
        std::lock_guard lock(m_locker);
        m_bSelectMode = on;
        if (on) m_handles[1].x = m_handles[2].x = m_handles[0].x;
    }
    InvalidateScrollBarAndSelf();
}

void CTimelineWnd::GetSelectTime(int year, int month, int day, int* from, int* to) const {
    SYSTEMTIME date{};
    date.wYear = static_cast<uint16_t>(year);
    date.wMonth = static_cast<uint16_t>(month);
    date.wDay = static_cast<uint16_t>(day);
    uint64_t midnight = 0;
    SystemTimeToTime(date, midnight);
    // Times before midnight count as 0. Markers at 3600 and 1800 give midnight + 1800 and midnight
    // + 3600, whichever marker is which.
    const uint64_t t1 = midnight + static_cast<uint64_t>(std::max(0, XToTime(m_handles[1].x)));
    const uint64_t t2 = midnight + static_cast<uint64_t>(std::max(0, XToTime(m_handles[2].x)));
    if (from) *from = static_cast<int>(static_cast<uint32_t>(std::min(t1, t2)));
    if (to) *to = static_cast<int>(static_cast<uint32_t>(std::max(t1, t2)));
}

// With now false nothing happens at all: the window isn't even marked for a later paint.
void CTimelineWnd::Redraw(bool now) {
    if (!now || !IsWindow(m_hWnd)) return;
    InvalidateRect(m_hWnd);
    UpdateWindow(m_hWnd);
    if (m_pHost && m_pHost->GetScrollBar()) UpdateScrollBar();
}

void CTimelineWnd::PaintInto(Bitmap& target) {
    std::lock_guard lock(m_locker);
    DrawSurface surface(target);
    PaintWindowView(surface, View());
}

void CTimelineWnd::SetZoom(int newZoom, int oldZoom) {
    if (!HostReady()) return;
    // Set before Geometry() so that g describes the new zoom; each handle's offset is then read as
    // a time at the old zoom and placed again at the new one.
    m_nZoom = newZoom;
    const TimelineGeometry g = Geometry();
    for (TimelineHandle& handle : m_handles)
        handle.x = g.TimeToX(g.XToTimeAtZoom(handle.x, oldZoom)) - kMargin;
    ClrScrollBar* bar = m_pHost->GetScrollBar();
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // The bar counts in seconds of the range, so a whole day runs from 0 to 86400.
    si.nMax = m_nEndTime - m_nStartTime;
    si.nPage = ZoomPage(g, newZoom);
    si.nTrackPos = 0;
    si.nPos = CentredScrollPos(g, m_handles[0].x, si.nPage);
    bar->SetScrollInfo(&si, true);
    ShowWindow(bar->GetHwnd(), SW_SHOWNOACTIVATE);
    UpdateScrollBar();
    m_handles[0].dragging = 0;
}

void CTimelineWnd::AutoScrollStep(int step) {
    if (!HostReady() || !IsWindow(m_hWnd)) return;
    ClrScrollBar* bar = m_pHost->GetScrollBar();
    bar->SetScrollPos(bar->GetScrollPos() + StepIdSeconds(step), true);
    InvalidateRect(m_hWnd);
    UpdateWindow(m_hWnd);
    UpdateScrollBar();
}

void CTimelineWnd::GetPickedSecond(int* out, POINT pt) const {
    if (!out) return;
    *out = HostReady() ? PickedSecond(Geometry(), pt.x) : 0;
}

void CTimelineWnd::StopAutoScroll() {
    // m_runningTimers has to list each timer that is set, or it would go on firing after this.
    for (UINT_PTR id : m_runningTimers) KillTimer(m_hWnd, id);
    m_runningTimers.clear();
}

void CTimelineWnd::OnLButtonDown(int x, int y) {
    if (!HostReady()) return;
    SetFocus(m_hWnd);
    // With the capture, moves and the release keep coming when the pointer leaves the window.
    SetCapture(m_hWnd);
    std::lock_guard lock(m_locker);
    const TimelineGeometry g = Geometry();
    const int candidate = g.OffsetAtWindowX(x);
    m_bClicked = true;
    // Label rectangles are in canvas pixels: window x 120 with ViewX0() at 520 and a margin of 20
    // is canvas x 620, the mapping PaintWindowView draws with.
    const int canvasX = x + g.ViewX0() - kMargin;
    // Where labels overlap, the cursor wins, then marker 2, then marker 1.
    static constexpr int kHitOrder[] = {0, 2, 1};
    for (int i : kHitOrder) {
        if (i != 0 && !m_bSelectMode) continue;
        if (x >= kMargin && m_handles[i].labelRect.Contains(canvasX, y)) {
            m_handles[i].dragging = 1;
            return;
        }
    }
    m_handles[0].x = g.ClampOffset(candidate);
    m_handles[0].dragging = 1;
    Redraw(true);
}

void CTimelineWnd::OnLButtonUp() {
    std::lock_guard lock(m_locker);
    for (TimelineHandle& handle : m_handles) handle.dragging = 0;
    StopAutoScroll();
    if (GetCapture() == m_hWnd) ReleaseCapture();
}

void CTimelineWnd::OnMouseMove(int x, int y) {
    if (!HostReady()) return;
    UINT_PTR timer = 0;
    {
        std::lock_guard lock(m_locker);
        const TimelineGeometry g = Geometry();
        // A margin of slack on either side keeps a drag alive just past the edges: in a window 800
        // wide, x from -20 to 819.
        if (y < 0 || y > g.height || x < -kMargin || x >= g.width + kMargin) {
            // Out of the band: every drag ends, and the scrolling with it.
            for (TimelineHandle& handle : m_handles) handle.dragging = 0;
            StopAutoScroll();
            if (GetCapture() == m_hWnd) ReleaseCapture();
            return;
        }
        if (!m_bClicked) return;
        int dragged = -1;
        for (int i = 0; i < 3 && dragged < 0; ++i) {
            if (m_handles[i].dragging) dragged = i;
        }
        if (dragged < 0) return;
        if (y > 0 && y < g.height) SetCapture(m_hWnd);
        if (dragged == 0) m_handles[0].x = g.OffsetAtWindowX(x);
        const ScrollZone zone = ZoneOfMove(x, g.width);
        if (zone != ScrollZone::kNone) {
            // The id carries both the zone and the handle, and OnTimer takes them out again. The
            // timer itself is set after the lock is released.
            timer = ZoneTimerId(zone, static_cast<HandleKind>(dragged));
        } else {
            m_handles[dragged].x = g.ClampOffset(g.OffsetAtWindowX(x));
            InvalidateRect(m_hWnd);
            UpdateWindow(m_hWnd);
        }
    }
    if (timer != 0) {
        SetTimer(m_hWnd, timer, m_nRepeatMs);
        // A further move inside the zone sets the same timer again, so its id is listed once.
        if (std::find(m_runningTimers.begin(), m_runningTimers.end(), timer) == m_runningTimers.end())
            m_runningTimers.push_back(timer);
    }
}

void CTimelineWnd::OnTimer(UINT_PTR id) {
    ScrollZone zone{};
    HandleKind kind{};
    if (!ZoneOfTimerId(static_cast<unsigned>(id), zone, kind)) return;
    std::lock_guard lock(m_locker);
    const TimelineGeometry g = Geometry();
    // A pointer at rest sends no moves, so its place is asked for at each tick.
    const POINT pointer = ScreenToClient(m_hWnd, GetCursorPos());
    TimelineHandle& handle = m_handles[static_cast<int>(kind)];
    // The timer stops itself once its handle is let go or the pointer leaves the zone.
    if (!handle.dragging || !StillInZone(zone, pointer.x, g.width)) {
        KillTimer(m_hWnd, id);
        m_runningTimers.erase(std::remove(m_runningTimers.begin(), m_runningTimers.end(), id),
                              m_runningTimers.end());
        return;
    }
    // Moved before the step, because AutoScrollStep paints at once.
    handle.x = HandleOffsetAfterStep(g, zone);
    AutoScrollStep(ZoneStepId(zone));
}

void CTimelineWnd::OnDoubleClick(int x, int y) {
    int picked = 0;
    {
        std::lock_guard lock(m_locker);
        GetPickedSecond(&picked, POINT{x, y});
    }
    // Sent without the lock, since SendMessage runs the parent's handler before it returns.
    HWND parent = GetParent(m_hWnd);
    if (IsWindow(parent)) SendMessage(parent, WM_TIMELINE_DBLCLK, static_cast<WPARAM>(picked), 0);
}

void CTimelineWnd::OnCommand(int id) {
    if (id == kCmdSelectOn || id == kCmdSelectOff) {
        {
            std::lock_guard lock(m_locker);
            // Unlike SetSelectMode, this leaves the markers where they are.
            m_bSelectMode = id == kCmdSelectOn;
        }
        InvalidateScrollBarAndSelf();
    } else if ((id == kCmdZoomOut || id == kCmdZoomIn) && m_pHost) {
        std::lock_guard lock(m_locker);
        if (id == kCmdZoomOut) {
            m_pHost->ZoomOut();
        } else {
            m_pHost->ZoomIn();
        }
    }
}

LRESULT CTimelineWnd::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // For WM_SIZE the low word, read here as x, is the new width.
    const int x = XFromLParam(lParam);
    const int y = YFromLParam(lParam);
    switch (message) {
        case WM_CREATE:
            m_hWnd = hwnd;
            m_handles = {};
            m_handles[0].x = Geometry().CursorOffsetOfTime(m_nCurTime);
            m_handles[1].x = 10;
            m_handles[2].x = 360;
            return 0;
        case WM_SIZE:
            OnSize(x);
            return 0;
        case WM_PAINT: {
            // UpdateWindow can bring this message while a setter such as SetCurTime holds the
            // lock; a mutex that isn't recursive would block here.
            std::lock_guard lock(m_locker);
            DrawSurface surface(hwnd);
            PaintWindowView(surface, View());
            return 0;
        }
        case WM_DESTROY: {
            std::lock_guard lock(m_locker);
            // m_hWnd is still set here, as KillTimer needs it; WM_NCDESTROY clears it afterwards.
            StopAutoScroll();
            m_rows.clear();
            return 0;
        }
        case WM_NCDESTROY:
            m_hWnd = nullptr;
            return 0;
        case WM_LBUTTONDOWN:
            OnLButtonDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp();
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(x, y);
            return 0;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(x, y);
            return 0;
        case WM_RBUTTONDOWN:
            return 0;
        case WM_MOUSEWHEEL: {
            // The wheel's turn is the signed high word: 0xFF88 reads as -120 and zooms out.
            const auto delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
            if (m_pHost && delta != 0) {
                std::lock_guard lock(m_locker);
                if (delta > 0) {
                    m_pHost->ZoomIn();
                } else {
                    m_pHost->ZoomOut();
                }
            }
            return 0;
        }
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_COMMAND:
            OnCommand(static_cast<int>(wParam & 0xFFFF));
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
