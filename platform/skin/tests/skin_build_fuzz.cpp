// Fuzz target: a skin file is outside data. The bytes are a window's skin in a folder of small skins that
// include each other and an image: every control it holds is built into a window on the offscreen
// platform (element names the library does not know become containers, as a window's own controls would),
// shown at the skin's size, given the skin again as a page of its root, laid out and painted at a small and a
// large size, and destroyed. The same skin is built once more without a window, as a list builds its rows.
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "platform/skin/skin.h"
#include "platform/skin/tests/skin_fuzz_folder.h"
#include "platform/win/window_api.h"

namespace {

using namespace zv::win;

class FuzzWindow : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"SkinFuzzWindow"; }
    CDuiString GetSkinFile() override { return L"self.xml"; }
    CControlUI* CreateControl(const wchar_t*) override { return new CContainerUI; }
};

void BuildIntoWindow() {
    FuzzWindow window;
    if (!window.Create(nullptr, L"fuzz", WS_POPUP, 0)) std::abort();
    window.ShowWindow(true, false);
    PumpMessages();
    // The skin once more as a page that joins the shown window's root (freed by the builder when refused).
    if (CControlUI* root = window.GetPaintManager()->GetRoot()) {
        CDialogBuilder page;
        page.Create(L"self.xml", nullptr, &window, nullptr, root);
    }
    for (const SIZE size : {SIZE{3, 2}, SIZE{900, 700}}) {
        window.ResizeClient(size.cx, size.cy);
        window.GetPaintManager()->UpdateLayout();
        UpdateWindow(window.GetHWND());
        PumpMessages();
    }
    DestroyWindow(window.GetHWND());
    PumpMessages();
}

void BuildWithoutWindow() {
    FuzzWindow callback;
    CDialogBuilder builder;
    delete builder.Create(L"self.xml", nullptr, &callback);
    delete builder.Create(&callback);
}

}  // namespace

// Leaks inside the toolkit's own libraries that no caller can free, kept out of the leak checks by library:
// - libfontconfig: the toolkit's font fallback (QFontEngineMultiFontConfig::getMatchPatternForFallback)
//   keeps no hold of the patterns FcFontMatch hands it for a character the first font lacks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// Skins and images are found in the fuzz folder; windows are drawn off the screen.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EnsureApplication();
    const QString& folder = zv::skin::test::SkinFuzzFolder();
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    if (!image.save(folder + "/img.png", "PNG")) std::abort();
    CPaintManagerUI::SetResourcePath(folder.toStdWString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zv::skin::test::WriteFuzzedSkin(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    BuildIntoWindow();
    BuildWithoutWindow();
    return 0;
}
