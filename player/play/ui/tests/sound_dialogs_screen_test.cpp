/*
 * Checks the equalizer and volume dialogs where a real window system matters: position,
 * activation, hit testing, mouse drags and a screenshot in two languages. The fixture builds on
 * SoundDialogTest, which opens a page window and an owner whose callbacks record what the dialogs
 * hand over. Each test opens a dialog over that page, drives it through its Qt widget and compares
 * window rectangles, labels or the owner's records. Focus changes arrive asynchronously, so the
 * tests pump messages until a state is reached before they go on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "player/play/core/equalizer_gain.h"
#include "player/play/core/equalizer_presets.h"
#include "player/play/ui/tests/sound_dialog_test_support.h"
#include "testing/pump_until.h"

namespace zv::play::test {
namespace {

using namespace zv::win;

// Runs on a real X server (the test runner's Xvfb).
class SoundDialogsOnScreen : public SoundDialogTest {
protected:
    // A skip leaves before the base SetUp has created the page's window. TearDown still runs then,
    // which is why it checks the page's handle first. With a display, the wait makes the page the
    // active window, so each test starts from a known focus.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        SoundDialogTest::SetUp();
        ASSERT_TRUE(
            zv::test::PumpUntil([&] { return QApplication::activeWindow() == Widget(page.GetHWND()); }));
    }
    static QWidget* Widget(HWND hwnd) { return WidgetFromHandle(hwnd); }
    // The centre of a control in the window's client coordinates.
    static QPoint CentreOf(WindowImplBase* window, const wchar_t* name) {
        // The control must exist in the loaded skin, as the result of FindControl is used
        // unchecked.
        const RECT rc = window->GetPaintManager()->FindControl(name)->GetPos();
        return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
};

TEST_F(SoundDialogsOnScreen, TheVolumeDialogStandsAboveItsButton) {
    CVoiceDlg* dialog = OpenVolume(30);
    ASSERT_NE(dialog, nullptr);
    PumpMessages();
    RECT page_{};
    RECT rc{};
    GetWindowRect(page.GetHWND(), &page_);
    GetWindowRect(dialog->GetHWND(), &rc);
    const RECT button = page.SoundButton();
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    EXPECT_EQ(width, 56);
    EXPECT_EQ(height, 176);
    // The pop-up is centred on the button's left edge, not on its middle, and its bottom touches
    // the button's top. With the page at x 40 and a button at x 400 in it, the 56 wide pop-up
    // starts at 40 + 400 - 28 = 412.
    EXPECT_EQ(rc.left, page_.left + button.left - width / 2);
    EXPECT_EQ(rc.top, page_.top + button.top - height);
}

TEST_F(SoundDialogsOnScreen, TheVolumeDialogClosesWhenAnotherWindowIsActivated) {
    CVoiceDlg* dialog = OpenVolume(30);
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = dialog->GetHWND();
    // The dialog must hold the focus first: without it there is no loss of focus to close it.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return QApplication::activeWindow() == Widget(hwnd); }));
    // The operator clicks the page: the window system moves the focus there.
    Widget(page.GetHWND())->activateWindow();
    // From here on the test uses only the handle copied earlier, not the dialog object, which may
    // not outlive its window.
    EXPECT_TRUE(zv::test::PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_EQ(FindWindow(nullptr, L"VoiceDlg"), nullptr);
}

TEST_F(SoundDialogsOnScreen, TheEqualizerIsCentredInTheWorkAreaAndStaysOpenWithoutTheFocus) {
    CEqualizeDlg* dialog = OpenEqualizer(true, EqualizerPresetTable[0]);
    ASSERT_NE(dialog, nullptr);
    const HWND hwnd = dialog->GetHWND();
    PumpMessages();
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    const RECT area = GetWorkArea(hwnd);
    // Equal margins on both sides mean centred. The comparison is exact, so it needs an even
    // number of spare pixels: 1001 spare could not be split equally.
    EXPECT_EQ(rc.left - area.left, area.right - rc.right);
    EXPECT_EQ(rc.top - area.top, area.bottom - rc.bottom);

    ASSERT_TRUE(zv::test::PumpUntil([&] { return QApplication::activeWindow() == Widget(hwnd); }));
    Widget(page.GetHWND())->activateWindow();
    // Waiting until the page is active makes the check below come after the dialog has lost the
    // focus, not before.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return QApplication::activeWindow() == Widget(page.GetHWND()); }));
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(SoundDialogsOnScreen, TheEqualizerIsDraggedByItsCaptionLabelsOnly) {
    CEqualizeDlg* dialog = OpenEqualizer(true, EqualizerPresetTable[0]);
    ASSERT_NE(dialog, nullptr);
    PumpMessages();
    // A control and the hit-test answer expected at its centre: HTCAPTION lets the window be
    // dragged there, HTCLIENT leaves the mouse to the control.
    struct Case {
        const wchar_t* control;
        LRESULT expected;
    };
    for (const Case& c :
         {Case{L"EqzSetting_Label_Title", HTCAPTION}, Case{L"EqzSetting_Btn_Close", HTCLIENT},
          Case{L"EqzSetting_EnableCombo", HTCLIENT}, Case{L"EqzSetting_PresetValue", HTCLIENT},
          Case{L"EqzSetting_Labelgampdb", HTCLIENT}}) {
        SCOPED_TRACE(c.control);
        // WM_NCHITTEST carries screen coordinates, while CentreOf gives client ones, hence the
        // mapping.
        const QPoint screen = Widget(dialog->GetHWND())->mapToGlobal(CentreOf(dialog, c.control));
        EXPECT_EQ(dialog->SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x(), screen.y())), c.expected);
    }

    // A drag on the title moves the window; the enable option still takes its click.
    QWidget* widget = Widget(dialog->GetHWND());
    const QPoint before = widget->pos();
    const QPoint title = CentreOf(dialog, L"EqzSetting_Label_Title");
    QTest::mousePress(widget, Qt::LeftButton, {}, title);
    QTest::mouseMove(widget, title + QPoint(40, 30));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, title + QPoint(40, 30));
    // The window must follow by exactly the offset of the move; the release at the same widget
    // point may not add a second shift.
    EXPECT_EQ(widget->pos(), before + QPoint(40, 30));
    QTest::mouseClick(widget, Qt::LeftButton, {}, CentreOf(dialog, L"EqzSetting_EnableCombo"));
    // One entry in all: the drag on the title handed nothing over, and the click switched the
    // enabled dialog off.
    EXPECT_EQ(owner.enabledCalls, std::vector<bool>{false});
}

TEST_F(SoundDialogsOnScreen, MouseDragsOnTheSlidersReachTheCallbacks) {
    CEqualizeDlg* equalizer = OpenEqualizer(true, EqualizerPresetTable[0]);
    ASSERT_NE(equalizer, nullptr);
    PumpMessages();
    // Drag band 3 from its middle to near its top: the gain rises and only band 3 changes.
    QWidget* widget = Widget(equalizer->GetHWND());
    const RECT band = equalizer->GetPaintManager()->FindControl(L"EqzSetting_slideramp3")->GetPos();
    const int x = (band.left + band.right) / 2;
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(x, (band.top + band.bottom) / 2));
    QTest::mouseMove(widget, QPoint(x, band.top + 20));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(x, band.top + 20));
    // Press, move and release together give a single hand-over, and opening the dialog gave none.
    ASSERT_EQ(owner.enabledCalls, std::vector<bool>{true});
    const int pos = Find<CSliderUI>(equalizer, L"EqzSetting_slideramp3")->GetValue();
    // The slider has 100 steps per dB with 0 dB at 2000, so a position above 3000 means a gain of
    // more than 10 dB.
    EXPECT_GT(pos, 3000);
    EXPECT_FLOAT_EQ(owner.preset.f_amp[3], SliderToDb(pos));
    // The label goes through SliderToShownDb, the handed gain through SliderToDb; the two can
    // differ by a tenth.
    EXPECT_EQ(TextOf(equalizer, L"EqzSetting_ValueAmpdb3"), DecibelText(SliderToShownDb(pos)));
    EXPECT_FLOAT_EQ(owner.preset.f_amp[2], 0.0f);
    EXPECT_FLOAT_EQ(owner.preset.f_preamp, 12.0f);

    // The volume slider pressed near its bottom and released there.
    CVoiceDlg* volume = OpenVolume(30);
    ASSERT_NE(volume, nullptr);
    PumpMessages();
    QWidget* volumeWidget = Widget(volume->GetHWND());
    const RECT slider = volume->GetPaintManager()->FindControl(L"voicesetting_sliderVol")->GetPos();
    const QPoint bottom((slider.left + slider.right) / 2, slider.bottom - 6);
    QTest::mousePress(volumeWidget, Qt::LeftButton, {}, QPoint(bottom.x(), slider.top + 10));
    QTest::mouseMove(volumeWidget, bottom);
    QTest::mouseRelease(volumeWidget, Qt::LeftButton, {}, bottom);
    // The press near the top leaves no entry of its own; the one value handed over belongs to the
    // bottom of the slider, where the volume is lowest.
    ASSERT_EQ(owner.volumes.size(), 1u);
    EXPECT_LT(owner.volumes[0], 5);
    EXPECT_EQ(TextOf(volume, L"voicesetting_LabelVol"), std::to_wstring(owner.volumes[0]));
}

TEST_F(SoundDialogsOnScreen, BothDialogsOverThePageInTwoLanguages) {
    const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    // The language index to set, the tag for the file name, and the two texts the equalizer must
    // show in that language.
    struct Language {
        unsigned index;
        const char* tag;
        const wchar_t* title;
        const wchar_t* custom;
    };
    for (const Language& language :
         {Language{2, "en", L"Equalizer", L"Custom"}, Language{0, "zh_cn", L"均衡器", L"自定义"}}) {
        SCOPED_TRACE(language.tag);
        zv::SetLanguageIndex(language.index);
        EqualizerPreset preset{"custom", 10, 12.0f, {}};
        // The first number is the pre-amplification, the ten after it are the bands: band 0 gets
        // 4.8 and band 3 gets -3.2.
        ParseEqualizeSetting(L"12.00,4.8,11.2,5.6,-3.2,-2.4,1.6,4.8,9.6,12.8,14.4", &preset);
        CEqualizeDlg* equalizer = OpenEqualizer(true, preset);
        ASSERT_NE(equalizer, nullptr);
        // The volume pop-up last: it closes when it loses the focus.
        CVoiceDlg* volume = OpenVolume(30);
        ASSERT_NE(volume, nullptr);
        const HWND volumeWindow = volume->GetHWND();
        ASSERT_TRUE(
            zv::test::PumpUntil([&] { return QApplication::activeWindow() == Widget(volumeWindow); }));
        EXPECT_EQ(TextOf(equalizer, L"EqzSetting_Label_Title"), language.title);
        EXPECT_EQ(TextOf(equalizer, L"EqzSetting_PresetValue"), language.custom);
        // Window 0 is the whole screen, so the page and both dialogs come into one picture.
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(shot.save(QDir(dir).filePath(QString("sound_dialogs_%1.png").arg(language.tag))));
        // The volume pop-up goes first; the equalizer stays open without the focus, so its handle
        // can still be read for the second close.
        CloseAndWait(volumeWindow);
        CloseAndWait(equalizer->GetHWND());
    }
}

}  // namespace
}  // namespace zv::play::test
