/*
 * Fills the About window when the toolkit reports windowinit and closes it from its own button.
 */
#include "player/shell/ui/about_dlg.h"

#include "player/base/core/file_names.h"
#include "player/base/core/language_text.h"

void CZVAbout::InitWindow() {
    if (CControlUI* label = m_PaintManager.FindControl(L"About_Label_System"))
        label->SetText(GetLangString(L"About_Label_SysTem"));
    std::wstring logo;
    CControlUI* picture = m_PaintManager.FindControl(L"AboutPng");
    // Without a custom logo the picture named in the skin stays as it is.
    if (picture && GetCustomLogoPath(logo)) picture->SetBkImage(logo);
}

void CZVAbout::Notify(TNotifyUI& msg) {
    if (msg.sType == L"windowinit") {
        InitWindow();
    } else if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"About_Btn_Close") {
        Close(2);
    }
}
