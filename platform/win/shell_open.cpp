/*
 * Hands a folder to the desktop as a file URL through Qt's desktop services.
 */
#include "platform/win/shell_open.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace zv::win {

bool OpenFolder(const std::wstring& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(folder)));
}

}  // namespace zv::win
