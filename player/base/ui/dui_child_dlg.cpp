/*
 * Builds a page's control tree from its skin file and puts finished rows into lists.
 */
#include "player/base/ui/dui_child_dlg.h"

bool CDuiChildDlg::LoadSkinXml(const wchar_t* skinFile) {
    CDialogBuilder builder;
    m_pRoot = builder.Create(skinFile, nullptr, this, nullptr, nullptr);
    return m_pRoot != nullptr;
}

int AddListItemAt(CListUI* list, int index, int height, CControlUI* row) {
    if (!row) return -1;
    row->SetFixedHeight(height);
    // A null list counts as a refusal too, so on -1 the caller must drop its pointer to the row.
    if (!list || !list->AddAt(row, index)) {
        delete row;
        return -1;
    }
    return index;
}
