#pragma once
// The page's transport controls as the play grid drives them. Every control may be missing; a missing one
// is stepped over.

#include <string>

#include "platform/skin/skin.h"
#include "player/play/core/cut_flow.h"

struct PlayControlButtons {
    CSliderUI* slider = nullptr;
    CLabelUI* timeLabel = nullptr;
    CControlUI* pause = nullptr;
    CControlUI* play = nullptr;
    CControlUI* fast = nullptr;
    CControlUI* slow = nullptr;
    CControlUI* snap = nullptr;
    CControlUI* cut = nullptr;
    CControlUI* ok = nullptr;
    CControlUI* cancel = nullptr;
    CControlUI* stop = nullptr;
    CControlUI* sound = nullptr;
    CControlUI* soundClose = nullptr;
    CControlUI* fullScreen = nullptr;
    CControlUI* closeTool = nullptr;
    CControlUI* frameStep = nullptr;

    // The page's controls "Driving_Btn_<role>", its slider and time label, found by name in the page.
    static PlayControlButtons Find(CContainerUI* page, const wchar_t* sliderName,
                                   const wchar_t* timeLabelName);

    // At hand-over: Pause, OK and Cancel hidden, the slider's range 0-100.
    void Init() const;
    // Pause shown and Play hidden while playing; the reverse otherwise.
    void ShowPlaying(bool playing) const;
    // Nothing plays: Play shown, Pause, OK and Cancel hidden, Cut and FullScreen shown.
    void ShowStopped() const;
    // The sound button (sound) or the muted one.
    void ShowSound(bool sound) const;
    void ShowCutButtons(const CutModeButtons& buttons) const;
    void SetSliderPos(int position) const;
    void SetTimeText(const std::wstring& text) const;
};
