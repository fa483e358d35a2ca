/*
 * Renames the picture's controls after a window number and passes showing and hiding on to a
 * container set from outside; until one is set, showing does nothing and the picture counts as
 * hidden.
 */
#include "player/play/ui/video_picture.h"

#include <string>

void CVideoPictrue::SetIndex(int n) {
    // Controls are looked up through a container; with any other root nothing is named.
    auto* root = dynamic_cast<CContainerUI*>(m_pRoot);
    if (!root) return;
    const std::wstring name = L"VideoPicture_" + std::to_wstring(n);
    for (const wchar_t* area : {L"VideoPicture_1", L"VideoPicture_2", L"VideoPicture_3", L"VideoPicture_4"}) {
        if (CControlUI* control = root->FindSubControl(area)) {
            control->SetText(name);
            control->SetName(name);
        }
    }
    if (CControlUI* button = root->FindSubControl(L"VideoPicture_Bt"))
        button->SetName(L"VideoPicture_Bt_" + std::to_wstring(n));
}

void CVideoPictrue::SetVisible(bool show) {
    if (m_pContainer) m_pContainer->SetVisible(show);
}

bool CVideoPictrue::IsVisible() const {
    return m_pContainer && m_pContainer->IsVisible();
}
