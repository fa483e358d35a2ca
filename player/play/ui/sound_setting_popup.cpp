/*
 * Creates and shows a sound pop-up, loads its skin during window creation and lets the derived
 * class place and fill it. The object lives exactly as long as its window, so callers must not use
 * it after the window's final message.
 */
#include "player/play/ui/sound_setting_popup.h"

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

using namespace zv::win;

HWND CSoundSettingPopup::CreatePopup(HWND parent, const wchar_t* title) {
    constexpr DWORD kStyle =
        WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    HWND hwnd = Create(parent, title, kStyle, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    // After a failed Create the object is gone, so no member may be touched.
    if (hwnd) ShowWindow(true, true);
    return hwnd;
}

LRESULT CSoundSettingPopup::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_PaintManager.Init(m_hWnd);
    const CDuiString skin = GetSkinFile();
    if (!LoadSkin(skin, this)) {
        // The window stays empty.
        LogInfoA(ZV_LOG_LOCATION("CSoundSettingPopup::OnCreate"), "m_xmlPath:%s xml load fail",
                 WStringToString(skin).c_str());
        // Zero lets the window creation go on.
        return 0;
    }
    PlaceWindow();
    InitControls();
    return 0;
}

void CSoundSettingPopup::OnFinalMessage(HWND) {
    delete this;
}
