#pragma once
// The module that holds the map browser on Qt WebEngine (libzv_browser_engine.so): the web engine brings
// some twenty libraries of its own and starts its processes, so the program loads it when the first map
// page is opened.

#include <QWidget>

#include "platform/browser/map_browser.h"

namespace zv::browser {

inline constexpr char kBrowserEngineModule[] = "libzv_browser_engine.so";
inline constexpr char kCreateBrowserEntry[] = "zv_browser_create";
// A browser filling host, owned by the caller. UI thread.
using CreateBrowserEntry = MapBrowser* (*)(QWidget* host);

}  // namespace zv::browser
