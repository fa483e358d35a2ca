#pragma once
// The timeline as the driving-record page meets it: the skin's custom control "TimelineChild" carries the
// timeline host, and the page fills it with a day's recordings, clears it, reads the cursor time after a
// double click, switches selection mode and reads the selection.

#include <memory>

#include "player/pages/ui/page_panes.h"

class CMyTimelineWnd;
class CTimelineWnd;

class CZVTimelineWnd : public TimelinePane {
public:
    CZVTimelineWnd(TimelineDblClkCallback callback, CPaintManagerUI* paintManager, void* ownerData);
    ~CZVTimelineWnd() override;

    CControlUI* CreateControl(const wchar_t* className) override;
    // One row per channel (4, 8 or the highest channel), a bar per recording, the cursor on the day's
    // earliest start.
    void ShowTimelineWndByFile(const DayRecordMap& day) override;
    void ClearSegments() override;
    int GetRowCount() override { return m_nRowCount; }
    bool GetCursorTime(int* out) override;
    void SetSelectMode(bool on) override;
    void GetSelectTime(int year, int month, int day, int* from, int* to) override;

    CMyTimelineWnd* GetHost() const { return m_pHostWnd.get(); }
    CTimelineWnd* GetTimeline() const;

private:
    TimelineDblClkCallback m_pfnDblClk;
    void* m_pOwnerData;
    int m_nRowCount = 0;
    std::unique_ptr<CMyTimelineWnd> m_pHostWnd;
    CPaintManagerUI* m_pPaintManager;
};
