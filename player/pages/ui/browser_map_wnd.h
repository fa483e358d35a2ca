#pragma once
// The browser map window: a native child window of the driving-record page that shows a map page in a
// browser and owns the queue of calls to the page, drained by its 20 ms timer on the UI thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/browser/map_browser.h"
#include "platform/win/window_api.h"
#include "player/pages/core/map_script_queue.h"

class CCEFWnd : public zv::win::MessageHandler, private zv::maps::MapScriptRunner {
public:
    static constexpr UINT_PTR kScriptTimerId = 10;

    CCEFWnd() = default;
    ~CCEFWnd() override;
    CCEFWnd(const CCEFWnd&) = delete;
    CCEFWnd& operator=(const CCEFWnd&) = delete;

    // The window "DrivingCEFmapInfo" as a native child of parent at rect; starts the script timer. False
    // when the window cannot be made. UI thread.
    bool Create(HWND parent, RECT rect);
    HWND GetHwnd() const { return hwnd_; }

    // Shows the page at url (MapPageUrl): the first call makes the browser; a later one empties the
    // queue and loads the page, at once or, during a load, when that load ends (the latest wins).
    // remoteTiles lets the page fetch tiles from http(s). UI thread.
    void OpenMapPage(const std::string& url, bool remoteTiles);
    // While the browser's start is held (before the first page made it), OpenMapPage keeps the page, the
    // latest winning, and the browser is made with it on release: the web engine's start then does not
    // compete with a recording's first picture. UI thread.
    void HoldBrowserStart();
    void ReleaseBrowserStart();

    // The queue: any thread.
    void QueueScript(zv::maps::MapScript script) { queue_.QueueScript(std::move(script)); }
    void ClearScriptQueue() { queue_.ClearScriptQueue(); }
    std::size_t QueuedScripts() const { return queue_.Size(); }
    // Runs text at once on a ready page. UI thread.
    void ExecuteScriptNow(const std::wstring& text);
    // One drain of the queue; the timer calls it every 20 ms. UI thread.
    void ScriptTimerProc() { queue_.ScriptTimerProc(*this); }

    // The browser, null before the first page; for the pane's tests and tools.
    zv::browser::MapBrowser* GetHandler() const { return browser_.get(); }

    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsBrowserReady() const override { return browser_ && browser_->IsBrowserReady(); }
    void ExecuteScript(const std::wstring& text) override;

    struct MapPage {
        std::string url;
        bool remoteTiles = false;
    };

    HWND hwnd_ = nullptr;
    bool browserRequested_ = false;
    bool startHeld_ = false;
    std::optional<MapPage> heldPage_;
    std::unique_ptr<zv::browser::MapBrowser> browser_;
    zv::maps::MapScriptQueue queue_;
};
