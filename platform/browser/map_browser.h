#pragma once
// A web browser that fills a native child window and shows one local page at a time: it loads pages, runs
// scripts in the page's main frame, answers the page's dialogs as cancelled and shows an error page
// (and, when its render process ends, a text) instead of a broken map.

#include <functional>
#include <memory>
#include <string>

#include "platform/win/win_types.h"

namespace zv::browser {

class MapBrowser {
public:
    // Something the page did, for logs and tests.
    struct Observers {
        std::function<void(const std::string& url)> request;  // every request of the page, its files too
        std::function<void(int level, const std::string& message)> console;
    };

    // A browser filling the window host (a native child window); it follows the window's size. The first
    // call loads the web engine's module (browser_engine.h); null when it or the window is missing. UI
    // thread.
    static std::unique_ptr<MapBrowser> Create(HWND host);
    virtual ~MapBrowser() = default;

    // True once the main frame has finished loading the current page (or its error page).
    virtual bool IsBrowserReady() const = 0;
    // The browser of the last finished load, null before the first one.
    virtual const MapBrowser* GetMainBrowser() const = 0;
    // Starts loading url ("file:///..." or an absolute path); asked while a page is loading, it loads
    // when that load ends, the latest asked winning.
    virtual void LoadPageUrl(const std::string& url) = 0;
    // Runs text in the main frame of a ready page; nothing otherwise.
    virtual void ExecuteScript(const std::wstring& text) = 0;
    // Runs text in the main frame and hands its result as text ("" for a value that is not text).
    virtual void EvaluateScript(const std::wstring& text, std::function<void(std::string)> result) = 0;
    // Whether a page of this machine's files may fetch from http(s) addresses (a remote tile service).
    virtual void SetRemoteContentAllowed(bool allowed) = 0;
    // The text shown in the map area when the browser's render process has ended.
    virtual void SetFailureText(const std::wstring& text) = 0;
    virtual void SetObservers(Observers observers) = 0;
    // The page's render process (0 while none runs), and whether it ended under the page: the map area then
    // shows the failure text until the next page loads.
    virtual long RenderProcessId() const = 0;
    virtual bool RenderProcessEnded() const = 0;
};

}  // namespace zv::browser
