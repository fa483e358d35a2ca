#pragma once
// The panes and pages the driving-record page holds besides its play grid: the timeline, the month calendar,
// the device pane, the two event filter pop-ups, the record-log, backup and analysis pages. The page makes
// each through its maker (pane_makers.h); one that is not made is absent, and the page skips its calls.

#include <memory>

#include "player/base/ui/dui_child_dlg.h"
#include "player/pages/core/calendar_view.h"
#include "player/pages/core/record_log_view.h"
#include "player/pages/core/timeline_view.h"

class CZVDrivingRecord;

// Built from "TimelineWnd.xml", whose custom control "TimelineChild" it makes.
class TimelinePane : public CDuiChildDlg, public TimelineView {};

// Built from "Calendar.xml".
class CalendarPane : public CDuiChildDlg, public CalendarView {
public:
    // The page's notifications of controls with the user data "calendarwnd" (clicks and double clicks).
    virtual void Notify(TNotifyUI& notification) = 0;
};

// Built from "DeviceInfo.xml".
class DeviceInfoPane : public CDuiChildDlg {
public:
    virtual void SetCaptions() = 0;
};

// A pop-up that sends the timeline's event filter to the target's window. Made hidden, without owner.
class FilterPopup {
public:
    virtual ~FilterPopup() = default;
    virtual void SetTargetPaintManager(CPaintManagerUI* target) = 0;
    // Left edge on the anchor's left, bottom edge on its top; screen coordinates.
    virtual void PlaceAbove(const RECT& anchor) = 0;
    // Shown with the focus; it hides itself when it loses it.
    virtual void ShowPopup() = 0;
};

// Page 2, built from "Log.xml".
class RecordLogPane : public CDuiChildDlg, public RecordLogView {
public:
    // Before the skin is built: the window that receives the rows, and the owner of its message boxes.
    virtual void SetOwner(CPaintManagerUI* manager, CWindowWnd* owner) = 0;
    // After the skin is built and added.
    virtual void InitLogList() = 0;
    // A row posted to the UI thread, which the list takes.
    virtual void OnAddRowMsg(std::unique_ptr<CControlUI> row) = 0;
    // The page's clicks on controls with the user data "logpage".
    virtual void Notify(TNotifyUI& notification) = 0;
};

// The backup and analysis pages' common calls.
class OwnedPage : public CDuiChildDlg {
public:
    // Before the skin is built.
    virtual void SetPageOwner(CPaintManagerUI* manager, CZVDrivingRecord* page) = 0;
    // After the skin is built.
    virtual void InitWindow() = 0;
    // The page's notifications of controls with the page's user data.
    virtual void OnNotify(TNotifyUI& notification) = 0;
};

// Page 3, built from "BackupMedia.xml"; its controls carry the user data "BackupMedia" (clicks).
class BackupPage : public OwnedPage {
public:
    virtual void SetBackupPageText() = 0;
    // The backup run posted its end.
    virtual void EndBackUp() = 0;
};

// Page 4, built from "AnalysisMedia.xml"; its controls carry the user data "AnalysisMedia" (clicks, item
// clicks and item double clicks).
class AnalysisPage : public OwnedPage {
public:
    virtual void SetAnalysisPageText() = 0;
};
