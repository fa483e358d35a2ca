#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"
#include "platform/win/window_api.h"

namespace zv::skin::test {
namespace {

using zv::skin::detail::Painter;

class NineSlice : public ::testing::Test {
protected:
    void SetUp() override {
        zv::win::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        // 30 x 30: four 10 x 10 corners in their own colours, edges grey, centre black.
        QImage frame(30, 30, QImage::Format_ARGB32);
        frame.fill(Qt::gray);
        QPainter p(&frame);
        p.fillRect(10, 10, 10, 10, Qt::black);
        p.fillRect(0, 0, 10, 10, Qt::red);
        p.fillRect(20, 0, 10, 10, Qt::green);
        p.fillRect(0, 20, 10, 10, Qt::blue);
        p.fillRect(20, 20, 10, 10, Qt::yellow);
        p.end();
        framePath = dir.filePath("frame.png").toStdWString();
        ASSERT_TRUE(frame.save(QString::fromStdWString(framePath)));
        // Three 10 x 10 tiles side by side, like an icon strip.
        QImage strip(30, 10, QImage::Format_ARGB32);
        strip.fill(Qt::red);
        QPainter s(&strip);
        s.fillRect(10, 0, 10, 10, Qt::green);
        s.fillRect(20, 0, 10, 10, Qt::blue);
        s.end();
        stripPath = dir.filePath("strip.png").toStdWString();
        ASSERT_TRUE(strip.save(QString::fromStdWString(stripPath)));
    }

    QImage Draw(const std::wstring& description, int width, int height) {
        QImage out(width, height, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter qp(&out);
        Painter painter(qp, nullptr, RECT{0, 0, width, height});
        drawn = painter.DrawImage(description, RECT{0, 0, width, height});
        qp.end();
        return out;
    }

    QTemporaryDir dir;
    std::wstring framePath;
    std::wstring stripPath;
    bool drawn = false;
};

TEST_F(NineSlice, CornersKeepTheirSizeAndTheRestStretches) {
    QImage out = Draw(L"file='" + framePath + L"' corner='10,10,10,10'", 100, 60);
    ASSERT_TRUE(drawn);
    struct Probe {
        int x, y;
        QColor color;
    } probes[] = {{1, 1, Qt::red},   {8, 8, Qt::red},      {98, 1, Qt::green},  {91, 8, Qt::green},
                  {1, 58, Qt::blue}, {98, 58, Qt::yellow}, {50, 30, Qt::black}, {50, 3, Qt::gray},
                  {3, 30, Qt::gray}, {96, 30, Qt::gray},   {50, 56, Qt::gray},  {12, 12, Qt::black}};
    for (const Probe& p : probes) {
        EXPECT_EQ(out.pixelColor(p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

TEST_F(NineSlice, SourceRectanglePicksATileDrawnAtItsOwnWidth) {
    // A left corner as wide as the tile draws the tile unscaled at the left and nothing else.
    QImage out = Draw(L"file='" + stripPath + L"' source='20,0,30,10' corner='10,0,0,0'", 50, 10);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(out.pixelColor(2, 5), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(8, 5), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(20, 5).alpha(), 0);
    // A plain file name stretches the whole image.
    out = Draw(stripPath, 60, 10);
    EXPECT_EQ(out.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(30, 5), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(55, 5), QColor(Qt::blue));
}

TEST_F(NineSlice, MaskColourIsLeftUndrawn) {
    QImage keyed(10, 10, QImage::Format_ARGB32);
    keyed.fill(QColor(255, 0, 255));
    QPainter p(&keyed);
    p.fillRect(3, 3, 4, 4, Qt::red);
    p.end();
    const std::wstring path = dir.filePath("keyed.png").toStdWString();
    ASSERT_TRUE(keyed.save(QString::fromStdWString(path)));
    QImage out = Draw(L"file='" + path + L"' mask='#FFFF00FF'", 10, 10);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(out.pixelColor(5, 5), QColor(Qt::red));
    out = Draw(L"file='" + path + L"'", 10, 10);  // the same file without the key keeps its colour
    EXPECT_EQ(out.pixelColor(0, 0), QColor(255, 0, 255));
}

TEST_F(NineSlice, MissingImageDrawsNothing) {
    Draw(L"file='no/such.png' corner='1,1,1,1'", 10, 10);
    EXPECT_FALSE(drawn);
}

// A skin is outside data: an image it names that is a pipe is never opened (a read would wait for a writer
// for ever). A writer stands by and tells whether a reader came; it ends the read at once if one does.
TEST_F(NineSlice, AnImageThatIsAPipeIsNotOpened) {
    const std::string pipe = dir.filePath("pipe.png").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> readerCame{false};
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        readerCame = true;
        if (fd >= 0) ::close(fd);
    });
    Draw(L"file='pipe.png'", 10, 10);
    Draw(QString::fromStdString(pipe).toStdWString(), 10, 10);
    const bool opened = readerCame;
    const int release = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(release);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(drawn);
}

}  // namespace
}  // namespace zv::skin::test
