/*
 * Fills the four labels of a window's info bar and keeps them in the current language. SetIndex
 * has to run first, since it finds the labels the other methods write to; until then those do
 * nothing. SetMediaInfoText joins a language text and a value in each label, and SetLangText later
 * replaces only the language part, with the first colon as the divider.
 */
#include "player/play/ui/play_tool_wnd.h"

#include <string>
#include <utility>

#include "player/base/core/language_text.h"
#include "player/play/core/play_settings.h"

namespace {

// The language keys of the four labels.
constexpr const wchar_t* kResolvingKey = L"Record_Tool_Resolving";
constexpr const wchar_t* kAudioKey = L"Record_Tool_Audio";
constexpr const wchar_t* kFrameKey = L"Record_Tool_Frame";
constexpr const wchar_t* kVideoFormatKey = L"Record_Tool_VideoFormat";

// The label's text after a language change: the key's new text and what followed the first ":".
void RetranslateLabel(CLabelUI* label, const wchar_t* key) {
    if (!label) return;
    const std::wstring text = label->GetText();
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos) return;
    // The old colon is dropped, so the new language text must bring its own: "Audio:AAC" with the
    // new text "Ton:" becomes "Ton:AAC". Later colons belong to the value and stay.
    label->SetText(GetLangString(key) + text.substr(colon + 1));
}

}  // namespace

void CPlayToolWnd::SetIndex(int n) {
    auto* layout =
        m_pRoot ? dynamic_cast<CContainerUI*>(m_pRoot->FindControlByName(L"PLAYTOOLWND_Hor_1")) : nullptr;
    if (!layout) return;
    const std::wstring number = std::to_wstring(n);
    // The skin names the labels of bar 1.
    auto take = [&](const wchar_t* prefix) {
        // Finds the label by its skin name and then renames it, so this works once per bar: after
        // SetIndex(5) the audio label is "PLAYTOOLWND_Audio_5" and a lookup with suffix 1 no
        // longer finds it.
        auto* label = dynamic_cast<CLabelUI*>(layout->FindSubControl(std::wstring(prefix) + L"1"));
        if (label) label->SetName(prefix + number);
        return label;
    };
    m_pResolving = take(L"PLAYTOOLWND_Resolving_");
    m_pAudio = take(L"PLAYTOOLWND_Audio_");
    m_pFrame = take(L"PLAYTOOLWND_Frame_");
    m_pVideoFormat = take(L"PLAYTOOLWND_VideoFormat_");
    // Needs m_pFrame, so it follows the lookups.
    ShowFrameLabel(zv::play::CurrentPlaySettings()->showFrameRate);
}

void CPlayToolWnd::SetMediaInfoText(PlayMediaInfo info) {
    if (!m_pResolving || !m_pAudio || !m_pFrame || !m_pVideoFormat) return;
    m_pResolving->SetText(GetLangString(kResolvingKey) + std::move(info.resolution));
    m_pAudio->SetText(GetLangString(kAudioKey) + std::move(info.audio));
    m_pFrame->SetText(GetLangString(kFrameKey) + std::move(info.frameRate));
    m_pVideoFormat->SetText(GetLangString(kVideoFormatKey) + std::move(info.videoFormat));
}

void CPlayToolWnd::SetLangText() {
    // Stands for "SetIndex has not bound the labels"; RetranslateLabel checks each label for
    // itself.
    if (!m_pResolving) return;
    RetranslateLabel(m_pResolving, kResolvingKey);
    RetranslateLabel(m_pAudio, kAudioKey);
    RetranslateLabel(m_pFrame, kFrameKey);
    RetranslateLabel(m_pVideoFormat, kVideoFormatKey);
}

void CPlayToolWnd::ShowFrameLabel(bool show) {
    if (m_pFrame) m_pFrame->SetVisible(show);
}
