#pragma once
// Base of the skinned pages and panes that are built from their own skin file and then placed
// into a window's control tree; and the insertion of skin-built rows into a list.

#include "platform/skin/skin.h"

class CDuiChildDlg : public IDialogBuilderCallback, public IListCallbackUI {
public:
    CDuiChildDlg() = default;
    ~CDuiChildDlg() override = default;

    // Only the skin library's own controls by default; pages build their custom classes here.
    CControlUI* CreateControl(const wchar_t*) override { return nullptr; }
    const wchar_t* GetItemText(CControlUI*, int, int) override { return L""; }

    // Builds the skin file with the page as the callback; the root waits in m_pRoot until the
    // caller adds it to a container of a window (which then owns it). False when nothing was built.
    bool LoadSkinXml(const wchar_t* skinFile);
    CControlUI* GetRoot() const { return m_pRoot; }

protected:
    CControlUI* m_pRoot = nullptr;
};

// Inserts a row at index with the fixed height; returns index, or -1 after deleting the row when
// the list does not take it.
int AddListItemAt(CListUI* list, int index, int height, CControlUI* row);
