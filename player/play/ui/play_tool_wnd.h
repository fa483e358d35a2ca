#pragma once
// The info bar of one play window: resolution, audio, frame rate and video format of what the window plays.
// Built from "PlayToolWnd.xml" by the grid for window n.

#include "player/base/ui/dui_child_dlg.h"
#include "player/play/core/media_info.h"

class CPlayToolWnd : public CDuiChildDlg {
public:
    CControlUI* GetRoot() const { return m_pRoot; }
    // Keeps the four labels of the bar's layout and names them after window n (1-16); the frame rate shows
    // only while the settings ask for it.
    void SetIndex(int n);
    // Each label: its language text followed by the record's text. Nothing unless all four labels exist.
    void SetMediaInfoText(PlayMediaInfo info);
    // After a language change: each label's text before its first ":" becomes the new language's text; a
    // label without a ":" keeps its text.
    void SetLangText();
    void ShowFrameLabel(bool show);

private:
    CLabelUI* m_pResolving = nullptr;
    CLabelUI* m_pAudio = nullptr;
    CLabelUI* m_pFrame = nullptr;
    CLabelUI* m_pVideoFormat = nullptr;
};
