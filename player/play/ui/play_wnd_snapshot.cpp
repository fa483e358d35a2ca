// The snapshot of the selected window into the snapshot folder, and its message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "player/base/core/file_names.h"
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

// folder/<yyyymmddhhmmss>, the snapshot's name before its extension.
std::string SnapBasePath(const std::wstring& folder, const std::tm& local) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return WStringToString(folder) + "/" + stamp;
}

// A new, empty file of the snapshot folder to write the picture into: made exclusively, so that no link
// under its name is followed. Its name ends in the extension, which the picture writers go by.
std::optional<std::string> MakeSnapTemporary(const std::wstring& folder, const std::string& extension) {
    std::string path = WStringToString(folder) + "/.snapshot-XXXXXX" + extension;
    const int fd = ::mkostemps(path.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The picture keeps this file's mode: readable by others, as any new file, not the temporary's 0600.
    ::fchmod(fd, 0644);
    ::close(fd);
    return path;
}

// Gives the written picture its name: base + extension, or, when that name is taken by anything (another
// snapshot of the same second, a link), base + "_1", "_2", ... An existing entry is never replaced.
std::optional<std::string> PlaceSnapshot(const std::string& temporary, const std::string& base,
                                         const std::string& extension) {
    for (int suffix = 0; suffix < 10000; ++suffix) {
        const std::string path = base + (suffix == 0 ? "" : "_" + std::to_string(suffix)) + extension;
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
            return path;
        if (errno == EEXIST) continue;
        if (errno != EINVAL) return std::nullopt;
        // A file system without the no-replace rename: rename only onto a name nothing holds.
        struct stat taken {};
        if (::lstat(path.c_str(), &taken) == 0) continue;
        return ::rename(temporary.c_str(), path.c_str()) == 0 ? std::optional<std::string>(path)
                                                              : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

int CPlayWndDlg::SnapSelectedWnd() {
    const SystemConfigInfo& info = g_SysTemInfo;
    if (info.strSnapPath.empty() || !m_pSnapWnd) return -1;
    const std::string base = SnapBasePath(info.strSnapPath, m_snapClock ? m_snapClock() : LocalNow());
    const std::string extension = WStringToString(SnapExtension(info.nSnapPicFormat));
    // A folder set in the settings that is not there yet is made, every missing level of it.
    CreateMultiLevelDirectory(info.strSnapPath);
    // Written under a temporary name and named when whole: a failed write leaves nothing behind, and a name
    // taken meanwhile, by a link or anything else, is never written through.
    const std::optional<std::string> temporary = MakeSnapTemporary(info.strSnapPath, extension);
    if (!temporary) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::SnapSelectedWnd"), "snapshot folder %s: %s",
                 WStringToString(info.strSnapPath).c_str(), std::strerror(errno));
        return -1;
    }
    int result = m_pSnapWnd->SaveSnapPicture(StringToWString(*temporary), info.nSnapPicFormat);
    std::optional<std::string> path;
    if (result == 0) path = PlaceSnapshot(*temporary, base, extension);
    if (!path) {
        ::unlink(temporary->c_str());
        if (result == 0) result = -1;
    }
    LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::SnapSelectedWnd"), "snapshot %s: %d",
             (path ? *path : base + extension).c_str(), result);
    return result;
}

void CPlayWndDlg::SnapShot() {
    if (!m_core.Page()) return;
    ShowMessage(SnapSelectedWnd() == 0 ? L"PlayBack_Msg_SnapSuc" : L"PlayBack_Msg_SnapError");
}

void CPlayWndDlg::ShowMessage(const wchar_t* textKey, const std::wstring& detail) {
    std::wstring text = GetLangString(textKey);
    if (!detail.empty()) text += L"\n" + detail;
    const std::wstring caption = GetLangString(L"Main_Msg_ClueOn");
    ShowMessageDialog(m_pMessageOwner, text.c_str(), caption.c_str(), 0, 48);
}
