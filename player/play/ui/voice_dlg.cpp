/*
 * Opens a volume slider over an owner window and reports each slider change through a callback.
 * ShowVoiceDlg refuses while a window with the same title exists; otherwise it calls Init before
 * CreatePopup, because placing the window and filling its controls read the values stored there.
 * From then on Notify keeps the label and m_nVolume in step with the slider, and losing the focus
 * closes the window.
 */
#include "player/play/ui/voice_dlg.h"

#include <string>

#include "player/base/core/log.h"

using namespace zv::win;

namespace {
constexpr wchar_t kTitle[] = L"VoiceDlg";
}  // namespace

void CVoiceDlg::Init(VoiceCallback callback, HWND owner, const RECT* anchor, int volume) {
    m_callback = std::move(callback);
    m_hOwner = owner;
    if (anchor) m_rcAnchor = *anchor;
    m_nVolume = volume;
}

void CVoiceDlg::PlaceWindow() {
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const POINT corner = ClientToScreen(m_hOwner, POINT{m_rcAnchor.left, m_rcAnchor.top});
    // With the anchor corner at screen point (500, 400) and a window of 60 by 200, the window goes
    // to (470, 200).
    SetWindowPos(m_hWnd, corner.x - width / 2, corner.y - height, width, height);
}

void CVoiceDlg::InitControls() {
    m_pVolumeSlider = dynamic_cast<CSliderUI*>(m_PaintManager.FindControl(L"voicesetting_sliderVol"));
    m_pVolumeLabel = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl(L"voicesetting_LabelVol"));
    if (m_pVolumeSlider) m_pVolumeSlider->SetValue(m_nVolume);
    if (m_pVolumeLabel) m_pVolumeLabel->SetText(std::to_wstring(m_nVolume));
}

void CVoiceDlg::Notify(TNotifyUI& msg) {
    // Without the null test, a message with no sender would match a slider missing from the skin.
    if (msg.sType != L"valuechanged" || msg.pSender != m_pVolumeSlider || !m_pVolumeSlider || !m_pVolumeLabel)
        return;
    m_nVolume = m_pVolumeSlider->GetValue();
    m_pVolumeLabel->SetText(std::to_wstring(m_nVolume));
    if (m_callback) m_callback(m_nVolume);
}

LRESULT CVoiceDlg::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) {
    Close();
    return 0;
}

bool ShowVoiceDlg(HWND owner, VoiceCallback callback, const RECT& anchor, int volume) {
    if (FindWindow(nullptr, kTitle)) {
        LogInfoA(ZV_LOG_LOCATION("ShowVoiceDlg"), "Already Create Voicedlg");
        return false;
    }
    auto* dialog = new CVoiceDlg;
    dialog->Init(std::move(callback), owner, &anchor, volume);
    return dialog->CreatePopup(owner, kTitle) != nullptr;
}
