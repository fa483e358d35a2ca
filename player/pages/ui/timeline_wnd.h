#pragma once
// The timeline window: one day of recordings as bars, one row per channel, under an hour scale, with a
// play cursor and two selection markers. It lives in the timeline host (CMyTimelineWnd), whose scroll bar
// scrolls it when it is zoomed. A click places the cursor, a drag moves a handle and scrolls past the
// edges, the wheel zooms from 1 to 15 times, a double click reports the second under the pointer to the
// host. UI thread; the timeline lock guards the data all the same.

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/win/draw_surface.h"
#include "platform/win/window_api.h"
#include "player/pages/core/timeline_auto_scroll.h"
#include "player/pages/ui/timeline_painter.h"

class CMyTimelineWnd;

class CTimelineWnd : public zv::win::MessageHandler {
public:
    using TimelineHandle = zv::timeline::TimelineHandle;
    using TimelineSegment = zv::timeline::TimelineSegment;

    explicit CTimelineWnd(CMyTimelineWnd* host) : m_pHost(host) {}
    ~CTimelineWnd() override;

    // A child window of parent at rect with the identifier.
    bool Create(HWND parent, RECT rect, int id);
    void DestroyWindow();
    HWND GetHwnd() const { return m_hWnd; }

    int TimeToX(int t) const;
    int XToTime(int x) const;
    int XToTimeAtZoom(int x, int zoom) const;
    int GetZoom() const { return m_nZoom; }

    // Ignored unless start < end and the pair is new.
    void SetTimeRange(int start, int end, bool redraw);
    void SetCurTime(int t, bool redraw);
    // The cursor's time; lock false for callers that hold the timeline lock.
    int GetCursorTime(bool lock = true);
    // 0 rows are ignored.
    void SetRowCount(uint8_t n, bool lock);
    // A bar on the row, clipped to the range; a reversed, empty or outside bar, or a row past the count,
    // is dropped.
    void AddSegment(uint8_t row, int t0, int t1, int value, bool redraw);
    // The bars in order on the row under one hold of the lock, each as AddSegment takes it.
    void AddSegments(uint8_t row, std::span<const TimelineSegment> segments, bool redraw);
    // Leaves four empty rows; with redraw the scroll bar and the window are painted at once.
    void ClearSegments(bool redraw = true);
    // On: the markers jump to the cursor.
    void SetSelectMode(bool on);
    // The markers' times on the date, ordered: midnight plus each marker's time when called (a marker at
    // the day's end gives the next midnight).
    void GetSelectTime(int year, int month, int day, int* from, int* to) const;
    void Redraw(bool now);
    void SetZoom(int newZoom, int oldZoom);
    void AutoScrollStep(int step);
    void GetPickedSecond(int* out, POINT pt) const;

    // The period of the auto-scroll timers (tests slow them down).
    void SetRepeatPeriod(unsigned ms) { m_nRepeatMs = ms; }
    // Paints the window's view into a picture of the window's size.
    void PaintInto(zv::win::Bitmap& target);
    const TimelineHandle& Handle(zv::timeline::HandleKind kind) const {
        return m_handles[static_cast<int>(kind)];
    }
    int GetRowCount() const { return m_nRowCount; }
    bool GetSelectMode() const { return m_bSelectMode; }
    // Whether a drag past an edge is scrolling the view.
    bool IsAutoScrolling() const { return !m_runningTimers.empty(); }

    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    zv::timeline::TimelineGeometry Geometry() const;
    zv::timeline::TimelinePaintState View();
    bool HostReady() const;
    void InvalidateScrollBarAndSelf();
    // AddSegment's check and clipping; the lock held.
    void AddClipped(uint8_t row, const TimelineSegment& segment);
    void UpdateScrollBar();
    void OnLButtonDown(int x, int y);
    void OnLButtonUp();
    void OnMouseMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnDoubleClick(int x, int y);
    // A new width: the handles keep their times.
    void OnSize(int width);
    void OnCommand(int id);
    void StopAutoScroll();

    CMyTimelineWnd* m_pHost;
    HWND m_hWnd = nullptr;
    mutable std::recursive_mutex m_locker;
    bool m_bSelectMode = false;
    zv::win::COLORREF m_crSegment = zv::win::RGB(10, 99, 198);
    std::wstring m_strTimePrefix;
    int m_nStartTime = 0;
    int m_nEndTime = 100;
    int m_nZoom = 1;
    int m_nCurTime = 0;
    int m_nLayoutWidth = 0;                   // the width the handle offsets were measured in
    std::array<TimelineHandle, 3> m_handles;  // the cursor, marker 1, marker 2
    uint8_t m_nRowCount = 0;
    std::vector<zv::timeline::TimelineRow> m_rows;
    bool m_bClicked = false;
    unsigned m_nRepeatMs = zv::timeline::kRepeatTimerMs;
    std::vector<UINT_PTR> m_runningTimers;
};
