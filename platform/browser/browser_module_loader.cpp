// The program's side of the map browser: the browser made by the web engine's module, loaded when the first
// browser is made.
#include "platform/browser/browser_engine.h"
#include "platform/debug/log.h"
#include "platform/module/program_module.h"
#include "platform/win/window_qt.h"

namespace zv::browser {

std::unique_ptr<MapBrowser> MapBrowser::Create(HWND host) {
    QWidget* widget = zv::win::WidgetFromHandle(host);
    if (!widget) {
        zv::log::Error("browser", "no window to show the map in");
        return nullptr;
    }
    const auto create = reinterpret_cast<CreateBrowserEntry>(
        zv::module::ProgramModuleEntry(kBrowserEngineModule, kCreateBrowserEntry));
    return std::unique_ptr<MapBrowser>(create ? create(widget) : nullptr);
}

}  // namespace zv::browser
