#pragma once
// The open-file picture of one play window: shown in the window's place while it plays nothing. Built from
// "VideoPicture.xml" by the grid for window n; its picture areas take the name "VideoPicture_n", by which a
// click or double click on them selects or maximises window n.

#include "player/base/ui/dui_child_dlg.h"

class CVideoPictrue : public CDuiChildDlg {
public:
    CControlUI* GetRoot() const { return m_pRoot; }
    // Names the picture areas and the open-file button after window n (1-16).
    void SetIndex(int n);
    // The container the picture lies in ("VideoPicture_Ver_n"); the picture is shown and hidden through it.
    void SetContainer(CControlUI* container) { m_pContainer = container; }
    void SetVisible(bool show);
    bool IsVisible() const;

private:
    CControlUI* m_pContainer = nullptr;
};
