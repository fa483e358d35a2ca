/*
 * Looks up a page's transport controls by name and switches their visibility as playing, sound and
 * cutting change. Find collects the pointers; the other methods only read them, which is why they
 * are const although they alter the page. The struct does not own the controls, so it must not be
 * used after the page has deleted them.
 */
#include "player/play/ui/play_control_buttons.h"

namespace {

void Show(CControlUI* control, bool show) {
    if (control) control->SetVisible(show);
}

}  // namespace

PlayControlButtons PlayControlButtons::Find(CContainerUI* page, const wchar_t* sliderName,
                                            const wchar_t* timeLabelName) {
    PlayControlButtons buttons;
    // Without a page every pointer stays null, and the later calls on the result do nothing.
    if (!page) return buttons;
    auto button = [page](const wchar_t* role) {
        return page->FindSubControl(std::wstring(L"Driving_Btn_") + role);
    };
    // A control with the right name but another type counts as missing, as the cast gives null.
    buttons.slider = dynamic_cast<CSliderUI*>(page->FindSubControl(sliderName));
    buttons.timeLabel = dynamic_cast<CLabelUI*>(page->FindSubControl(timeLabelName));
    buttons.pause = button(L"Pause");
    buttons.play = button(L"Play");
    buttons.fast = button(L"Fast");
    buttons.slow = button(L"Slow");
    buttons.snap = button(L"Snap");
    buttons.cut = button(L"Cut");
    buttons.ok = button(L"OK");
    buttons.cancel = button(L"Cancel");
    buttons.stop = button(L"Stop");
    buttons.sound = button(L"Sound");
    buttons.soundClose = button(L"SoundClose");
    buttons.fullScreen = button(L"FullScreen");
    // The one button whose role name in the skin differs from its member's name.
    buttons.closeTool = button(L"VisibleTool");
    buttons.frameStep = button(L"FrameStep");
    return buttons;
}

void PlayControlButtons::Init() const {
    Show(pause, false);
    Show(ok, false);
    Show(cancel, false);
    // Positions passed to SetSliderPos are on this scale of 0 to 100.
    if (slider) {
        slider->SetMinValue(0);
        slider->SetMaxValue(100);
    }
}

void PlayControlButtons::ShowPlaying(bool playing) const {
    Show(pause, playing);
    Show(play, !playing);
}

void PlayControlButtons::ShowStopped() const {
    // Sets the Pause and Play pair; the sound buttons, slider and time text are left as they were.
    ShowPlaying(false);
    Show(ok, false);
    Show(cancel, false);
    Show(cut, true);
    Show(fullScreen, true);
}

void PlayControlButtons::ShowSound(bool on) const {
    Show(sound, on);
    Show(soundClose, !on);
}

// Each flag is applied on its own, so unlike ShowSound this can hide both sound buttons at once.
void PlayControlButtons::ShowCutButtons(const CutModeButtons& buttons) const {
    Show(ok, buttons.ok);
    Show(cancel, buttons.cancel);
    Show(cut, buttons.cut);
    Show(fullScreen, buttons.fullScreen);
    Show(sound, buttons.sound);
    Show(soundClose, buttons.soundClose);
}

void PlayControlButtons::SetSliderPos(int position) const {
    if (slider) slider->SetValue(position);
}

void PlayControlButtons::SetTimeText(const std::wstring& text) const {
    if (timeLabel) timeLabel->SetText(text);
}
