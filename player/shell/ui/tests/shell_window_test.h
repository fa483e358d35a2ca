#pragma once
// A program folder for the shell's window tests: the program's skins and language texts, a settings file
// and an Info folder of the test's own.

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

#include "player/base/ui/tests/window_test_support.h"
#include "player/shell/core/tests/shell_test_folder.h"

namespace zv::shell::test {

class ShellWindowTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        ProgramFolderTest::SetUp();
        UseProgramSkins();
        zv::SetLanguageFile(
            StringToWString(std::string(std::getenv("ZV_BUILD_DIR")) + "/bin/Language/SvrLanguage.ini"));
        zv::SetLanguageIndex(2);
        g_SysTemInfo.nLanguage = 2;
        g_SysTemInfo.strSnapPath = L"/snap";
        g_SysTemInfo.strSaveFilePath = L"/cut";
    }

    // Saves the window's own picture as <build>/screenshots/<name>.png.
    static void SaveShot(HWND hwnd, const char* name) {
        const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(zv::win::WidgetFromHandle(hwnd)->grab().toImage().save(QDir(dir).filePath(name)));
    }

    // The visible top-level windows with the title.
    static int CountWindowsTitled(const std::wstring& title) {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == QString::fromStdWString(title)) ++count;
        return count;
    }
};

}  // namespace zv::shell::test
