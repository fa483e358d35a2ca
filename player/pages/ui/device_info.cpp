/*
 * Captions the device pane in the current language; each control's name doubles as its text key.
 */
#include "player/pages/ui/device_info.h"

#include "player/base/core/language_text.h"

void CDeviceInfo::SetCaptions() {
    if (!m_pRoot) return;
    for (const wchar_t* name :
         {L"DeviceInfo_Label_Name", L"DeviceInfo_Label_Type", L"DeviceInfo_Label_Version"}) {
        if (CControlUI* caption = m_pRoot->FindControlByName(name)) caption->SetText(GetLangString(name));
    }
}
