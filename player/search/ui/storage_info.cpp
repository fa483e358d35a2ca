/*
 * Fills the storage pane with the current disk's numbers, which MakeStorageDisplay turns into text
 * and a percentage. InitStorageControls looks the controls up by name and keeps pointers that
 * ShowStorageInfo writes to later. It must run after the skin is loaded, because the lookup starts
 * at the skin's root.
 */
#include "player/search/ui/storage_info.h"

#include "player/base/core/language_text.h"
#include "player/search/core/storage_display.h"

// Compares the root's own name first, then searches below it if it is a container; null when there
// is no root or no match.
CControlUI* CStorageInfo::FindStorageControl(const wchar_t* name) const {
    if (!m_pRoot) return nullptr;
    if (m_pRoot->GetName() == name) return m_pRoot;
    auto* container = static_cast<CContainerUI*>(m_pRoot->GetInterface(L"Container"));
    return container ? container->FindSubControl(name) : nullptr;
}

void CStorageInfo::InitStorageControls() {
    if (CControlUI* bar = FindStorageControl(L"Storage_Progress_Size")) {
        m_pSizeProgress = static_cast<CProgressUI*>(bar->GetInterface(L"Progress"));
    }
    if (m_pSizeProgress) {
        m_pSizeProgress->SetMinValue(0);
        m_pSizeProgress->SetMaxValue(100);
        m_pSizeProgress->SetValue(0);
    }
    m_pToolLabel = FindStorageControl(L"Storage_Label_HDTool");
    m_pTypeEdit = FindStorageControl(L"Storage_Edit_Type");
    SetStorageText();
}

void CStorageInfo::SetStorageText() {
    if (CControlUI* caption = FindStorageControl(L"Storage_Label_Type")) {
        caption->SetText(GetLangString(L"Storage_Label_Type"));
    }
    if (CControlUI* caption = FindStorageControl(L"Storage_Label_Size")) {
        caption->SetText(GetLangString(L"Storage_Label_Capacity"));
    }
}

void CStorageInfo::ShowStorageInfo(int& totalGB, int freeMB, int driveType) {
    // Before InitStorageControls has found this label the call ends here, and totalGB is left
    // unconverted.
    if (!m_pToolLabel) return;
    const StorageDisplay display = MakeStorageDisplay(totalGB, freeMB, driveType);
    m_pToolLabel->SetText(display.sizeText);
    if (m_pSizeProgress) m_pSizeProgress->SetValue(display.progress);
    // A drive type without a key blanks the field, so the previous disk's type does not stay on
    // show.
    if (m_pTypeEdit) m_pTypeEdit->SetText(display.typeKey ? GetLangString(display.typeKey) : std::wstring());
}
