// The snapshot of the selected window into the snapshot folder, and its message.
#include <cstdio>
#include <filesystem>
#include <string>

#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/message_dialog.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/shell/core/system_config.h"

namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

const wchar_t* SnapExtension(int format) {
    switch (format) {
        case 1:
            return L".png";
        case 2:
            return L".bmp";
        default:
            return L".jpg";
    }
}

// folder/<yyyymmddhhmmss><extension>; a name taken already (a second snapshot in the same second) gets
// "_1", "_2", ... before the extension.
std::wstring SnapFilePath(const std::wstring& folder, const std::tm& local, int format) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::wstring base = folder + L"/" + StringToWString(stamp);
    const wchar_t* extension = SnapExtension(format);
    std::wstring path = base + extension;
    std::error_code error;
    for (int suffix = 1; std::filesystem::exists(path, error); ++suffix)
        path = base + L"_" + std::to_wstring(suffix) + extension;
    return path;
}

}  // namespace

int CPlayWndDlg::SnapSelectedWnd() {
    const SystemConfigInfo& info = g_SysTemInfo;
    if (info.strSnapPath.empty() || !m_pSnapWnd) return -1;
    const std::wstring path =
        SnapFilePath(info.strSnapPath, m_snapClock ? m_snapClock() : LocalNow(), info.nSnapPicFormat);
    const int result = m_pSnapWnd->SaveSnapPicture(path, info.nSnapPicFormat);
    LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::SnapSelectedWnd"), "snapshot %s: %d",
             WStringToString(path).c_str(), result);
    return result;
}

void CPlayWndDlg::SnapShot() {
    if (!m_core.Page()) return;
    ShowMessage(SnapSelectedWnd() == 0 ? L"PlayBack_Msg_SnapSuc" : L"PlayBack_Msg_SnapError");
}

void CPlayWndDlg::ShowMessage(const wchar_t* textKey) {
    const std::wstring text = GetLangString(textKey);
    const std::wstring caption = GetLangString(L"Main_Msg_ClueOn");
    ShowMessageDialog(m_pMessageOwner, text.c_str(), caption.c_str(), 0, 48);
}
