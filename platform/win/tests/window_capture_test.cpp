/*
 * Checks that a window's picture has the size of its client area and ends up as a readable image
 * file. The fixture shows a top window with a child of one known colour; the tests capture the
 * child, save it under a format number and read the file back, both as raw bytes and as a decoded
 * picture. A failed capture shows as null and a failed save as -1.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <string>

#include "platform/win/window_api.h"
#include "platform/win/window_capture.h"
#include "platform/win/window_qt.h"

namespace zv::win {
namespace {

// Leaves its messages to the default handling: the tests need windows, not behaviour.
class NoMessages : public MessageHandler {
public:
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

class WindowCapture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        top = CreateChildWindow(nullptr, &handler, false);
        SetWindowPos(top, 0, 0, 100, 80);
        child = CreateChildWindow(top, &handler, false);
        SetWindowPos(child, 10, 10, 40, 30);
        QWidget* widget = WidgetFromHandle(child);
        QPalette palette = widget->palette();
        // The three channels differ clearly, so a picture with red and blue swapped would fail the
        // colour checks.
        palette.setColor(QPalette::Window, QColor(200, 30, 40));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
        ShowWindow(top, SW_SHOW);
        PumpMessages();
    }
    void TearDown() override {
        // Destroying the parent destroys the child too; the handler member outlives both.
        DestroyWindow(top);
        PumpMessages();
    }
    std::wstring PathOf(const char* name) const {
        return (QDir::tempPath() + "/zv_capture_" + name).toStdWString();
    }

    NoMessages handler;
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(WindowCapture, TheClientAreaIsWrittenByTheWriterOfTheFormatAndAnyOtherFormatIsBmp) {
    struct Case {
        int format;
        const char* name;
        QByteArray magic;
    };
    // Format 7 has no writer of its own and must come out as BMP, whose files begin with "BM".
    for (const Case& c : {Case{0, "a.jpg", QByteArray("\xFF\xD8\xFF", 3)}, Case{1, "a.png", "\x89PNG"},
                          Case{2, "a.bmp", "BM"}, Case{7, "b.bmp", "BM"}}) {
        WindowBitmapPtr bitmap = CaptureWindowBitmap(child);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(BitmapWidth(*bitmap), 40);
        EXPECT_EQ(BitmapHeight(*bitmap), 30);
        const std::wstring path = PathOf(c.name);
        ASSERT_EQ(SaveBitmapToFile(std::move(bitmap), path.c_str(), c.format), 0) << c.format;

        QFile file(QString::fromStdWString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(c.magic.size()) == c.magic) << c.format;
        const QImage image(QString::fromStdWString(path));
        ASSERT_EQ(image.size(), QSize(40, 30)) << c.format;
        const QColor centre = image.pixelColor(20, 15);
        // JPEG is lossy, hence the tolerance of 8; the centre point (20, 15) stays clear of the
        // edges.
        EXPECT_NEAR(centre.red(), 200, 8) << c.format;
        EXPECT_NEAR(centre.green(), 30, 8) << c.format;
        EXPECT_NEAR(centre.blue(), 40, 8) << c.format;
        file.remove();
    }
}

TEST_F(WindowCapture, NothingIsCapturedOrWrittenWithoutAWindowAPictureOrAWritablePath) {
    EXPECT_EQ(CaptureWindowBitmap(nullptr), nullptr);
    SetWindowPos(child, 10, 10, 0, 30);
    EXPECT_EQ(CaptureWindowBitmap(child), nullptr);
    // The size is put back so that the saves below get a real bitmap and fail because of the path
    // alone.
    SetWindowPos(child, 10, 10, 40, 30);

    EXPECT_EQ(SaveBitmapToFile(nullptr, PathOf("none.png").c_str(), 1), -1);
    EXPECT_EQ(SaveBitmapToFile(CaptureWindowBitmap(child), L"/nonexistent/folder/a.png", 1), -1);
    EXPECT_EQ(SaveBitmapToFile(CaptureWindowBitmap(child), nullptr, 1), -1);
}

}  // namespace
}  // namespace zv::win
