#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "platform/win/shell_open.h"
#include "platform/win/window_api.h"

namespace zv::win {
namespace {

// Stands in for the desktop's opener: keeps what it was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// A folder whose name has blanks, a "#" and letters beyond ASCII reaches the opener as that local folder.
TEST(OpenFolder, HandsTheDesktopTheFolderAsALocalFile) {
    EnsureApplication();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    const std::wstring folder = L"/tmp/cut out #1/Ünïcode 剪辑";
    EXPECT_TRUE(OpenFolder(folder));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].isLocalFile());
    EXPECT_EQ(catcher.urls[0].toLocalFile().toStdWString(), folder);
}

}  // namespace
}  // namespace zv::win

#include "shell_open_test.moc"
