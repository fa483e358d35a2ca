#include "player/play/ui/play_tool_wnd.h"

#include <string>

#include "player/base/core/language_text.h"

void CPlayToolWnd::SetIndex(int n, bool showFrameRate) {
    auto* root = dynamic_cast<CContainerUI*>(m_pRoot);
    if (!root) return;
    const std::wstring number = std::to_wstring(n);
    auto take = [&](const wchar_t* name) {
        auto* label = dynamic_cast<CLabelUI*>(root->FindSubControl(name));
        if (label) label->SetName(std::wstring(name) + L"_" + number);
        return label;
    };
    m_pResolving = take(L"PLAYTOOLWND_Resolving");
    m_pAudio = take(L"PLAYTOOLWND_Audio");
    m_pFrame = take(L"PLAYTOOLWND_Frame");
    m_pVideoFormat = take(L"PLAYTOOLWND_VideoFormat");
    if (m_pFrame) m_pFrame->SetVisible(showFrameRate);
}

void CPlayToolWnd::SetMediaInfoText(const PlayMediaInfo& info) {
    if (!m_pResolving || !m_pAudio || !m_pFrame || !m_pVideoFormat) return;
    m_pResolving->SetText(GetLangString(L"Record_Tool_Resolving") + info.resolution);
    m_pAudio->SetText(GetLangString(L"Record_Tool_Audio") + info.audio);
    m_pFrame->SetText(GetLangString(L"Record_Tool_Frame") + info.frameRate);
    m_pVideoFormat->SetText(GetLangString(L"Record_Tool_VideoFormat") + info.videoFormat);
}
