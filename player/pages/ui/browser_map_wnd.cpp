/*
 * Hosts the map browser in a native child window and passes scripts to it. Create makes the window
 * and its timer, and OpenMapPage makes the browser on first use. Each tick drains the queue, which
 * comes back through ExecuteScript. A held start parks one page until it is released.
 */
#include "player/pages/ui/browser_map_wnd.h"

#include <utility>

#include "platform/debug/log.h"
#include "player/base/core/language_text.h"

CCEFWnd::~CCEFWnd() {
    // The browser goes first, as it was created on this window.
    browser_.reset();
    if (hwnd_ && zv::win::IsWindow(hwnd_)) zv::win::DestroyWindow(hwnd_);
}

bool CCEFWnd::Create(HWND parent, RECT rect) {
    hwnd_ = zv::win::CreateChildWindow(parent, this, true);
    if (!hwnd_) return false;
    zv::win::SetWindowClassName(hwnd_, L"DrivingCEFmapInfo");
    zv::win::SetWindowText(hwnd_, L"DrivingCEFmapInfo");
    zv::win::SetWindowPos(hwnd_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    zv::win::ShowWindow(hwnd_, 1);
    zv::win::SetTimer(hwnd_, kScriptTimerId, zv::maps::MapScriptQueue::kTickMs);
    return true;
}

void CCEFWnd::OpenMapPage(const std::string& url, bool remoteTiles) {
    if (startHeld_) {
        if (heldPage_) ClearScriptQueue();
        heldPage_ = MapPage{url, remoteTiles};
        return;
    }
    if (!browserRequested_) {
        // Set before the attempt, so a failed creation is not tried again; later calls then stop
        // at the null browser.
        browserRequested_ = true;
        browser_ = zv::browser::MapBrowser::Create(hwnd_);
        zv::log::Debug("player", "CreateBrowser:%d\n", browser_ ? 1 : 0);
        if (browser_) browser_->SetFailureText(GetLangString(L"Driving_MapNotShown"));
    } else {
        ClearScriptQueue();
    }
    if (!browser_) return;
    browser_->SetRemoteContentAllowed(remoteTiles);
    browser_->LoadPageUrl(url);
}

void CCEFWnd::HoldBrowserStart() {
    if (!browserRequested_) startHeld_ = true;
}

void CCEFWnd::ReleaseBrowserStart() {
    if (!startHeld_) return;
    // Cleared first, or OpenMapPage would just hold the page again.
    startHeld_ = false;
    if (std::optional<MapPage> page = std::exchange(heldPage_, std::nullopt))
        OpenMapPage(page->url, page->remoteTiles);
}

void CCEFWnd::ExecuteScriptNow(const std::wstring& text) {
    if (!browser_) {
        zv::log::Debug("player", "handler NULL,return");
        return;
    }
    browser_->ExecuteScript(text);
}

void CCEFWnd::ExecuteScript(const std::wstring& text) {
    if (browser_) browser_->ExecuteScript(text);
}

LRESULT CCEFWnd::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == zv::win::WM_TIMER && wParam == kScriptTimerId) {
        ScriptTimerProc();
        return 0;
    }
    // When the parent destroys the window, this keeps the destructor from using a dead handle.
    if (message == zv::win::WM_DESTROY) hwnd_ = nullptr;
    return zv::win::DefWindowProc(hwnd, message, wParam, lParam);
}
