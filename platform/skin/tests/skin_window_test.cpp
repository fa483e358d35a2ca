/*
 * Tests the skin toolkit through windows and bare trees built from test skins, temporary files and
 * inline XML. Results are read back from control positions, the window's record of notifications,
 * rendered pixels and the log. The SkinWindow fixture gives each of its tests a fresh shown window
 * with an empty record, while the other tests make their own. Posted notifications, calls from
 * workers and the layout of added rows wait for the message loop, so the tests pump between such
 * an action and its checks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include "platform/skin/tests/skin_test_window.h"
#include "platform/win/window_qt.h"
#include "testing/pump_until.h"

namespace zv::skin::test {
namespace {

using namespace zv::win;

class SkinWindow : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestSkins();
        window.Create(nullptr, L"test", WS_POPUP, 0);
        window.ShowWindow();
        // Showing the window produces notifications of its own. They are waited for and dropped
        // here, so that a test can compare seen with an exact list.
        ASSERT_TRUE(zv::test::PumpUntil([this] { return !window.seen.empty(); }));
        window.seen.clear();
    }
    void TearDown() override {
        // The window member outlives this call, so whatever the destruction leaves in the queue is
        // run while the object still exists.
        if (window.GetHWND()) DestroyWindow(window.GetHWND());
        PumpMessages();
    }
    TestWindow window;
};

TEST_F(SkinWindow, BuildsTheTreeFromXmlAndFindsControlsByName) {
    CPaintManagerUI* pm = window.GetPaintManager();
    EXPECT_EQ(pm->GetClientSize().cx, 400);
    EXPECT_EQ(pm->GetClientSize().cy, 300);
    EXPECT_EQ(pm->GetCaptionRect().bottom, 30);
    EXPECT_EQ(pm->GetRoundCorner().cx, 4);
    for (const wchar_t* name : {L"root", L"title_label", L"opt_a", L"check", L"text", L"combo", L"list",
                                L"row1", L"slider", L"progress", L"password", L"date", L"tabs", L"tab1"}) {
        EXPECT_NE(pm->FindControl(name), nullptr) << std::string(name, name + wcslen(name));
    }
    EXPECT_EQ(pm->FindControl(L"nothing"), nullptr);
    // Unknown classes go to the window; what it does not build is left out with its children.
    EXPECT_EQ(window.offered, (std::vector<std::wstring>{L"Custom", L"Unknown"}));
    // The window gave Custom a plain container with only user data. Finding it by name shows that
    // the builder applies the skin's attributes to controls it did not make itself.
    ASSERT_NE(pm->FindControl(L"custom"), nullptr);
    EXPECT_EQ(pm->FindControl(L"custom")->GetUserData(), L"built by the window");
    EXPECT_EQ(pm->FindControl(L"skipped"), nullptr);
    EXPECT_EQ(pm->FindControl(L"inside_skipped"), nullptr);

    // Layout: fixed heights stack from the top; the title's button keeps its width on the right.
    RECT close = pm->FindControl(L"title_close")->GetPos();
    EXPECT_EQ(close.right, 400);
    EXPECT_EQ(close.right - close.left, 30);
    RECT row = pm->FindControl(L"row")->GetPos();
    EXPECT_EQ(row.top, 30);
    EXPECT_EQ(row.bottom, 70);
    RECT optB = pm->FindControl(L"opt_b")->GetPos();
    EXPECT_EQ(optB.left, 5 + 60 + 10);
    // Positions are in window coordinates, not relative to the parent: the row starts at 30 and
    // opt_b stands 5 below that, at 35.
    EXPECT_EQ(optB.top, 35);
    // The lookup by point goes one pixel inside the corner, so the check does not depend on how
    // edges are counted.
    EXPECT_EQ(pm->FindControl(POINT{optB.left + 1, optB.top + 1}), pm->FindControl(L"opt_b"));

    // Names in a page added later join the window's registry.
    CDialogBuilder builder;
    // Text starting with '<' is taken as the skin itself and not as a file name. Without a parent
    // the tree belongs to the caller until a container takes it.
    CControlUI* page =
        builder.Create(L"<VerticalLayout name='page'><Button name='page_btn'/></VerticalLayout>");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pm->FindControl(L"page_btn"), nullptr);
    // Adding the page registers the names of everything below it, and removing it takes them out
    // again, so page_btn is found only between the two calls.
    window.Find<CContainerUI>(L"custom")->Add(page);
    EXPECT_NE(pm->FindControl(L"page_btn"), nullptr);
    window.Find<CContainerUI>(L"custom")->Remove(page);
    EXPECT_EQ(pm->FindControl(L"page_btn"), nullptr);
}

TEST_F(SkinWindow, ClassNamesOfTheControlKinds) {
    struct Case {
        const wchar_t* name;
        const wchar_t* kind;
    } cases[] = {
        {L"title_close", L"ButtonUI"}, {L"opt_a", L"OptionUI"},   {L"text", L"TextUI"},
        {L"title_label", L"LabelUI"},  {L"check", L"CheckBoxUI"}, {L"list", L"ListUI"},
        {L"combo", L"ComboUI"},        {L"slider", L"SliderUI"},  {L"progress", L"ProgressUI"},
        {L"password", L"EditUI"},      {L"date", L"DateTimeUI"},  {L"tabs", L"AnimationTabLayoutUI"}};
    for (const Case& c : cases) {
        // GetClass returns a character pointer. The wstring makes this a comparison of the text,
        // not of addresses.
        EXPECT_EQ(std::wstring(window.GetPaintManager()->FindControl(c.name)->GetClass()), c.kind);
    }
}

TEST_F(SkinWindow, ClickArrivesBeforeTheStateChanges) {
    // Notify writes the state at the moment it is called. The first click therefore logs
    // click:check:off and then selectchanged:check:on, and the second click logs the reverse.
    window.ClickControl(L"check");
    window.ClickControl(L"check");
    window.ClickControl(L"opt_b");
    window.ClickControl(L"opt_b");  // a selected option of a group stays selected
    // The second click on opt_b gives a click line but no selectchanged, since nothing changed.
    // Clearing opt_a leaves no line of its own, although the check below shows that it happened.
    EXPECT_EQ(window.seen,
              (std::vector<std::wstring>{L"click:check:off", L"selectchanged:check:on", L"click:check:on",
                                         L"selectchanged:check:off", L"click:opt_b:off",
                                         L"selectchanged:opt_b:on", L"click:opt_b:on"}));
    EXPECT_FALSE(window.Find<COptionUI>(L"opt_a")->IsSelected());
    // A disabled button does not click.
    window.seen.clear();
    window.Find<CControlUI>(L"title_close")->SetEnabled(false);
    window.ClickControl(L"title_close");
    EXPECT_TRUE(window.seen.empty());
}

TEST_F(SkinWindow, ListRowsSelectAndReportClicks) {
    auto* list = window.Find<CListUI>(L"list");
    ASSERT_EQ(list->GetCount(), 2);
    auto* row = new CListTextElementUI;
    row->SetText(0, L"12:00");
    row->SetText(1, L"alarm");
    // The list takes the row over and frees it later, so the test never deletes it.
    EXPECT_TRUE(list->AddAt(row, 0));
    EXPECT_EQ(list->GetItemAt(0), row);
    // The index is right at once, while the position needs the layout that runs in the pump below.
    EXPECT_EQ(row->GetIndex(), 0);
    EXPECT_EQ(row->GetText(1), L"alarm");
    PumpMessages();  // the layout follows once the UI thread is free
    EXPECT_EQ(list->GetItemAt(1)->GetPos().top - row->GetPos().top, 20);
    window.ClickControl(L"row1");
    // row1 was the second row of the skin, at index 1. The row inserted at the front moved it to
    // 2.
    EXPECT_EQ(list->GetCurSel(), 2);
    // The selection is reported by the list and the click by the row itself, in that order.
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"itemselect:list", L"itemclick:row1"}));
    // The header gives the columns.
    EXPECT_EQ(list->GetHeader()->GetCount(), 2);
    EXPECT_EQ(list->GetHeader()->GetItemAt(1)->GetPos().left - list->GetHeader()->GetItemAt(0)->GetPos().left,
              100);

    auto* combo = window.Find<CComboUI>(L"combo");
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), -1);
    window.seen.clear();
    // Selecting from code notifies just as a click does, unless the third argument turns that off.
    EXPECT_TRUE(combo->SelectItem(1));
    EXPECT_EQ(combo->GetText(), L"second");
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"itemselect:combo"}));
    // The combo has two entries, so index 5 is refused with false.
    EXPECT_FALSE(combo->SelectItem(5));

    // Lists and combos take the same arguments: index, take the focus, notify.
    window.seen.clear();
    // An index of -1 clears the selection. This counts as success and is notified like any other
    // change.
    EXPECT_TRUE(list->SelectItem(-1, false));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"itemselect:list"}));
    EXPECT_TRUE(list->SelectItem(1, true, false));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(window.GetPaintManager()->GetFocus(), list);
    // Still the one line from clearing the selection: the call with notify set to false selected
    // row 1 and took the focus without adding another.
    EXPECT_EQ(window.seen.size(), 1u);
}

TEST_F(SkinWindow, LongListsScrollAndKeepTheirOrder) {
    auto* list = window.Find<CListUI>(L"list");
    for (int i = 0; i < 2000; ++i) {
        auto* row = new CListTextElementUI;
        row->SetText(0, std::to_wstring(i));
        list->Add(row);
    }
    PumpMessages();
    // The skin's own two rows come first, so the 2000 added ones end at index 2001.
    ASSERT_EQ(list->GetCount(), 2002);
    EXPECT_EQ(dynamic_cast<CListItemBase*>(list->GetItemAt(2001))->GetIndex(), 2001);
    CContainerUI* body = list->GetList();
    // With rows 20 high, row 2001 starts 2001 * 20 = 40020 below row 0, whether or not it is in
    // view.
    EXPECT_EQ(list->GetItemAt(2001)->GetPos().top - list->GetItemAt(0)->GetPos().top, 2001 * 20);
    // Selecting the last row scrolls it into view.
    EXPECT_TRUE(list->SelectItem(2001));
    // Nothing is pumped between the selection and these checks, so SelectItem itself has to scroll
    // the row fully into view before it returns.
    EXPECT_GT(body->GetScrollPos(), 0);
    EXPECT_LE(list->GetItemAt(2001)->GetPos().bottom, body->GetPos().bottom);
    EXPECT_GE(list->GetItemAt(2001)->GetPos().top, body->GetPos().top);
    list->RemoveAll();
    PumpMessages();
    EXPECT_EQ(list->GetCount(), 0);
    // Emptying the list must drop the selection too, or the index would point at a row that no
    // longer exists.
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(SkinWindow, SliderDragReportsMovesThenTheValue) {
    auto* slider = window.Find<CSliderUI>(L"slider");
    RECT rc = slider->GetPos();
    int y = (rc.top + rc.bottom) / 2;
    // Press, move and release each give one notification. The press at the left edge already
    // counts as a move.
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(rc.left, y));
    // The mouse goes 50 past the right end, and the value stops at 100, the top of the range.
    window.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(rc.right + 50, y));
    EXPECT_EQ(slider->GetValue(), 100);
    window.SendMessage(WM_LBUTTONUP, 0, MakeLParam(rc.right + 50, y));
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"movevaluechanged:slider", L"movevaluechanged:slider",
                                                      L"valuechanged:slider"}));
    // Values set from code are held to the range as well: -5 becomes 0.
    slider->SetValue(-5);
    EXPECT_EQ(slider->GetValue(), 0);
}

// A list row that counts its live instances, so a test sees whether a handed-over row was freed.
class CountedRow : public CListTextElementUI {
public:
    // Atomic because rows are created on a worker thread and freed on the UI thread. The count is
    // shared by all tests of the process, so a test sets it to 0 before using it.
    static inline std::atomic<int> alive{0};
    CountedRow() { ++alive; }
    ~CountedRow() override { --alive; }
};

// What a worker hands to the UI thread: rows it built and the texts it found, in one call that finds
// the controls it changes when it runs.
auto HandOverResults(CPaintManagerUI* manager, std::vector<std::unique_ptr<CountedRow>> rows) {
    // The closure owns the rows until it runs, so dropping it unrun frees them. Holding
    // unique_ptrs makes it movable but not copyable, and mutable is needed because release()
    // changes the captured rows.
    return [manager, rows = std::move(rows)]() mutable {
        // The controls are looked up when the call runs, on the UI thread. The worker never
        // touches a control that is in a window, and a control replaced in the meantime is not
        // reached through an old pointer.
        auto* list = static_cast<CListUI*>(manager->FindControl(L"list"));
        // release() passes the ownership to the list. After this line the closure no longer frees
        // the row.
        for (auto& row : rows) list->Add(row.release());
        manager->FindControl(L"title_label")->SetText(L"from worker");
        static_cast<CProgressUI*>(manager->FindControl(L"progress"))->SetValue(90);
    };
}

std::vector<std::unique_ptr<CountedRow>> BuildRows(int count) {
    std::vector<std::unique_ptr<CountedRow>> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(std::make_unique<CountedRow>());
        rows.back()->SetText(0, L"worker row " + std::to_wstring(i));  // not in a window yet: any thread
    }
    return rows;
}

TEST_F(SkinWindow, AWorkerHandsItsResultsOverOnceAndTheUiThreadAppliesThem) {
    CountedRow::alive = 0;
    auto* list = window.Find<CListUI>(L"list");
    HWND hwnd = window.GetHWND();
    CPaintManagerUI* manager = window.GetPaintManager();
    // The worker builds its rows, queues the call and returns. True means that the window accepted
    // it.
    std::thread worker([&] { EXPECT_TRUE(RunOnUiThread(hwnd, HandOverResults(manager, BuildRows(2)))); });
    // The UI thread is blocked in this join, so a RunOnUiThread that waited for its call to finish
    // would hang here.
    worker.join();  // returned without the UI thread running
    // The title and the two rows of the skin are untouched, which shows that the call did not run
    // on the worker.
    EXPECT_EQ(window.Find<CLabelUI>(L"title_label")->GetText(), L"Title");
    EXPECT_EQ(list->GetCount(), 2);
    PumpMessages();
    EXPECT_EQ(window.Find<CLabelUI>(L"title_label")->GetText(), L"from worker");
    EXPECT_EQ(window.Find<CProgressUI>(L"progress")->GetValue(), 90);
    ASSERT_EQ(list->GetCount(), 4);
    // The worker's rows follow the skin's two, in the order in which they were built.
    EXPECT_EQ(static_cast<CListTextElementUI*>(list->GetItemAt(2))->GetText(0), L"worker row 0");
    EXPECT_EQ(static_cast<CListTextElementUI*>(list->GetItemAt(3))->GetText(0), L"worker row 1");
    list->RemoveAll();
    // No pump is needed here: RemoveAll frees the rows before it returns.
    EXPECT_EQ(CountedRow::alive, 0);
}

TEST(SkinHandOver, RowsHandedToAWindowThatIsGoneFirstAreFreed) {
    UseTestSkins();
    CountedRow::alive = 0;
    // Made with new so that the object can be deleted while the worker's call is still queued.
    auto* window = new TestWindow;
    window->Create(nullptr, L"short-lived", WS_POPUP, 0);
    HWND hwnd = window->GetHWND();
    CPaintManagerUI* manager = window->GetPaintManager();
    std::thread worker([&] { RunOnUiThread(hwnd, HandOverResults(manager, BuildRows(3))); });
    worker.join();
    // The three rows now live only in the queued closure.
    EXPECT_EQ(CountedRow::alive, 3);
    // The window and its list go before the hand-over's turn.
    DestroyWindow(hwnd);
    // From here on the manager pointer inside the closure dangles. The call has to be dropped
    // without running, and the rows are then freed by their unique_ptrs, taking the count from 3
    // to 0.
    delete window;
    PumpMessages();
    PumpMessages();
    EXPECT_EQ(CountedRow::alive, 0);
}

TEST(SkinThreadRule, AControlInAWindowTouchedFromAWorkerEndsTheRun) {
#ifdef NDEBUG  // debug builds always check
    // A build with NDEBUG checks threads only when this variable is 1. Without it the worker's
    // call would not end the process and the death test would fail, so the test is skipped.
    const char* checked = std::getenv("ZV_CHECK_UI_THREAD");
    if (!checked || std::string(checked) != "1")
        GTEST_SKIP() << "runs with ZV_CHECK_UI_THREAD=1 (every test run)";
#endif
    // In this style the child process starts the test program afresh and runs this test again up
    // to the death statement, instead of going on from a fork of a process that may have other
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UseTestSkins();
    TestWindow window;
    window.Create(nullptr, L"checked", WS_POPUP, 0);
    auto* label = window.Find<CLabelUI>(L"title_label");
    // The touch and the join are one statement, so the child ends inside it. The label in the
    // parent process keeps its text, and the window can be used for the next check.
    EXPECT_DEATH(std::thread([label] { label->SetText(L"from worker"); }).join(),
                 "LabelUI \"title_label\" touched outside the UI thread");
    auto* list = window.Find<CListUI>(L"list");
    // Changing the list of children is held to the same rule as changing a property. Only the
    // shared part of the message is matched here.
    EXPECT_DEATH(std::thread([list] { list->Add(new CListTextElementUI); }).join(),
                 "touched outside the UI thread");
    // A control not yet in a window is a plain object any one thread may build.
    std::thread([] { CLabelUI().SetText(L"free"); }).join();
    DestroyWindow(window.GetHWND());
    PumpMessages();
}

TEST_F(SkinWindow, PostedNotificationsArriveLaterAndNotForRemovedSenders) {
    CPaintManagerUI* pm = window.GetPaintManager();
    CControlUI* custom = pm->FindControl(L"custom");
    auto* gone = new CButtonUI;
    gone->SetName(L"gone");
    static_cast<CContainerUI*>(custom)->Add(gone);
    // The last argument asks for a posted notification, which is queued instead of delivered
    // during the call.
    pm->SendNotify(custom, L"Mainfrm_Menu_About", 0, 0, true);
    pm->SendNotify(gone, L"late", 0, 0, true);
    // The sender goes away between the post and its delivery. Its notification must be dropped,
    // since msg.pSender would otherwise point at a removed control.
    static_cast<CContainerUI*>(custom)->Remove(gone);
    // Nothing has been delivered yet, not even for the sender that stays.
    EXPECT_TRUE(window.seen.empty());
    PumpMessages();
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"Mainfrm_Menu_About:custom"}));
}

TEST_F(SkinWindow, ScrollBarTakesTheSkinsImagesForItsButtonsAndThumb) {
    EXPECT_EQ(window.Find<CContainerUI>(L"row")->GetVerticalScrollBar(), nullptr);  // does not scroll
    auto* list = window.Find<CListUI>(L"list");
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    QTemporaryDir dir;
    // Writes a 16 x 16 image of one colour and returns the image description that names it. The
    // folder lasts until the test ends, so the files are still there when the bar is painted.
    const auto tile = [&](const char* name, QColor color) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        image.save(path);
        return L"file='" + path.toStdWString() + L"'";
    };
    bar->SetImage(CScrollBarUI::Button1, CScrollBarUI::Normal, tile("up.png", Qt::green));
    bar->SetImage(CScrollBarUI::Button2, CScrollBarUI::Normal, tile("down.png", Qt::blue));
    bar->SetImage(CScrollBarUI::Thumb, CScrollBarUI::Normal, tile("thumb.png", Qt::red));
    // Pushed was never set for the thumb, so it falls back to the image of the normal state.
    EXPECT_EQ(bar->GetImage(CScrollBarUI::Thumb, CScrollBarUI::Pushed),
              bar->GetImage(CScrollBarUI::Thumb, CScrollBarUI::Normal));
    // Enough rows to overflow the list, since the test needs a bar that is shown.
    for (int i = 0; i < 40; ++i) list->Add(new CListTextElementUI);
    PumpMessages();
    QScrollBar* shown = nullptr;
    // The window may hold several scroll bars, of which the hidden ones are passed over.
    for (QScrollBar* candidate : zv::win::WidgetFromHandle(window.GetHWND())->findChildren<QScrollBar*>()) {
        if (candidate->isVisible()) shown = candidate;
    }
    ASSERT_NE(shown, nullptr);
    const QImage picture = shown->grab().toImage();
    const int middle = picture.width() / 2;
    // Two pixels from the top lies in the first button. The next check looks equally near the
    // bottom for the second.
    EXPECT_EQ(picture.pixelColor(middle, 2), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(middle, picture.height() - 3), QColor(Qt::blue));
    bool thumbDrawn = false;
    // Where the thumb stands depends on the range and the page size, so one red pixel anywhere
    // down the middle column is enough.
    for (int y = 0; y < picture.height(); ++y) thumbDrawn |= picture.pixelColor(middle, y) == QColor(Qt::red);
    EXPECT_TRUE(thumbDrawn);
}

TEST_F(SkinWindow, CaptionHitTestDragsOnlyByTheBackgroundAndLabels) {
    CPaintManagerUI* pm = window.GetPaintManager();
    auto hit = [&](const wchar_t* name) {
        const RECT& rc = pm->FindControl(name)->GetPos();
        // WM_NCHITTEST carries screen coordinates, unlike the mouse messages sent elsewhere in
        // these tests, so the control's middle is converted first.
        POINT screen =
            ClientToScreen(window.GetHWND(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        return window.SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
    };
    EXPECT_EQ(hit(L"title_label"), HTCAPTION);
    EXPECT_EQ(hit(L"title_close"), HTCLIENT);
    // The row spans 30 to 70, so its middle is at 50, while the caption ends at 30.
    EXPECT_EQ(hit(L"row"), HTCLIENT);  // below the caption
}

TEST_F(SkinWindow, AContainerShownAgainPlacesItsChildrenWhereItNowStands) {
    CPaintManagerUI* pm = window.GetPaintManager();
    // The order matters: the row is hidden before the title goes, so it misses the layout that
    // moves it and has to catch up when it is shown again.
    window.Find<CControlUI>(L"row")->SetVisible(false);
    window.Find<CControlUI>(L"title")->SetVisible(false);  // the row would move up by the title's height
    window.Find<CControlUI>(L"row")->SetVisible(true);
    EXPECT_EQ(pm->FindControl(L"row")->GetPos().top, 0);
    // opt_b moves along with its row, from 35 to 5, keeping its distance of 5 from the row's top.
    // No pump comes before the checks, so showing the row has to place its children at once.
    EXPECT_EQ(pm->FindControl(L"opt_b")->GetPos().top, 5);
}

TEST_F(SkinWindow, TabLayoutShowsOneChild) {
    auto* tabs = window.Find<CTabLayoutUI>(L"tabs");
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(window.Find<CControlUI>(L"tab0")->IsVisible());
    EXPECT_FALSE(window.Find<CControlUI>(L"tab1")->IsVisible());
    EXPECT_TRUE(tabs->SelectItem(1));
    EXPECT_FALSE(window.Find<CControlUI>(L"tab0")->IsVisible());
    EXPECT_TRUE(window.Find<CControlUI>(L"tab1")->IsVisible());
    // An index without a page is refused.
    EXPECT_FALSE(tabs->SelectItem(2));
}

TEST(SkinTree, NodesShowUnderExpandedParentsAndReportClicksFromNodeAndTree) {
    UseTestSkins();
    TestWindow window(L"TestTree.xml");
    window.Create(nullptr, L"tree", WS_POPUP, 0);
    window.ShowWindow();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !window.seen.empty(); }));
    auto* tree = window.Find<CTreeViewUI>(L"tree");
    auto* top = window.Find<CTreeNodeUI>(L"top");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(top, nullptr);
    // The tree keeps its nodes as one flat list of rows, with nested nodes counted like any
    // others: top and first.
    ASSERT_EQ(tree->GetCount(), 2);  // nested nodes of the skin
    EXPECT_EQ(window.Find<CTreeNodeUI>(L"first")->GetParentNode(), top);

    // A branch built before it joins, as a page builds one: its children follow it into the rows.
    auto* header = new CTreeNodeUI;
    header->SetName(L"header");
    header->SetItemText(L"Header Info");
    auto* file = new CTreeNodeUI;
    file->SetName(L"file");
    auto* video = new CTreeNodeUI;
    video->SetName(L"video");
    EXPECT_TRUE(header->AddChildNode(file));
    EXPECT_TRUE(header->AddChildNode(video));
    EXPECT_FALSE(header->AddChildNode(file));  // a node has one parent
    // The branch joins as a whole. Its rows go in directly behind header, after the child that top
    // already had, which gives the order checked below.
    EXPECT_TRUE(top->AddChildNode(header));
    std::vector<std::wstring> rows;
    for (int i = 0; i < tree->GetCount(); ++i) rows.push_back(tree->GetItemAt(i)->GetName());
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"top", L"first", L"header", L"file", L"video"}));
    // Levels count from 0 at the top: top is 0, header 1 and video 2.
    EXPECT_EQ(video->GetTreeLevel(), 2);
    EXPECT_TRUE(header->IsVisible());
    EXPECT_FALSE(file->IsVisible());  // its parent is shut

    EXPECT_TRUE(tree->SetItemExpand(true, header));
    PumpMessages();
    EXPECT_TRUE(file->IsVisible());
    // header, file and video are consecutive rows, so video stands two rows, or 40 pixels, below
    // header.
    EXPECT_EQ(video->GetPos().top - header->GetPos().top, 40);
    // Shutting top hides every level below it but leaves header marked as expanded. That is why
    // file is back as soon as top opens, without header being expanded again.
    top->SetExpand(false);
    EXPECT_FALSE(header->IsVisible());
    EXPECT_FALSE(file->IsVisible());
    top->SetExpand(true);  // the branch below keeps its own state
    EXPECT_TRUE(file->IsVisible());
    PumpMessages();

    window.seen.clear();
    window.ClickControl(L"video");
    EXPECT_EQ(tree->GetSelectedNode(), video);
    // The selection and the node's own click arrive during the click. The tree's itemclick is
    // posted and shows up only after the pump.
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"itemselect:tree", L"itemclick:video"}));
    PumpMessages();
    EXPECT_EQ(window.seen.back(), L"itemclick:tree");

    const RECT& rc = header->GetPos();
    // Only the double-click message is sent, without the button messages that surround a real one.
    // It shuts the node that was open.
    window.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(rc.left + 30, (rc.top + rc.bottom) / 2));
    EXPECT_FALSE(header->IsExpanded());
    EXPECT_FALSE(video->IsVisible());

    EXPECT_TRUE(tree->Remove(header));  // with the nodes below it
    // Five rows less header, file and video leave top and first. The three removed pointers must
    // not be used from here on.
    EXPECT_EQ(tree->GetCount(), 2);
    EXPECT_EQ(top->GetCountChild(), 1);
    // Names of removed nodes leave the window's registry as well.
    EXPECT_EQ(window.Find<CControlUI>(L"video"), nullptr);
    tree->RemoveAll();
    EXPECT_EQ(tree->GetCount(), 0);
    EXPECT_EQ(tree->GetSelectedNode(), nullptr);
    DestroyWindow(window.GetHWND());
    PumpMessages();
}

// A dialog that closes itself with a value once enough posted messages have come in.
class CountingDialog : public TestWindow {
public:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The test's own message is counted and answered here, and everything else takes the
        // normal path. Comparing with exactly 20 closes the dialog once, and the 7 given to Close
        // is what ShowModal returns.
        if (message == WM_USER + 7) {
            ++received;
            if (received == 20) Close(7);
            return 0;
        }
        return TestWindow::HandleMessage(message, wParam, lParam);
    }
    int received = 0;
};

TEST(SkinModal, ShowModalReturnsTheCloseValueWhilePostedMessagesArrive) {
    UseTestSkins();
    TestWindow owner;
    owner.Create(nullptr, L"owner", WS_POPUP, 0);
    int ownerMessages = 0;
    struct OwnerCounter : MessageHandler {
        int* count;
        LRESULT OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) override {
            if (message == WM_USER + 8) ++*count;
            return 0;
        }
    } counter;
    // Set before the message window exists, so the handler never runs with an unset pointer.
    counter.count = &ownerMessages;
    HWND other = CreateMessageWindow(&counter);

    auto* dialog = new CountingDialog;
    dialog->Create(owner.GetHWND(), L"modal", WS_POPUP, 0);
    // Posts from another thread while this one is inside ShowModal. The pauses spread the messages
    // over the loop's run, and those posted before the loop starts wait in the queue.
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            PostMessage(dialog->GetHWND(), WM_USER + 7, 0, 0);
            PostMessage(other, WM_USER + 8, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Runs a message loop of its own and returns once the dialog has closed.
    UINT result = dialog->ShowModal();
    worker.join();
    EXPECT_EQ(result, 7u);
    EXPECT_EQ(dialog->received, 20);
    // Closing destroys the window but not the object, which is still read here and deleted by the
    // test.
    EXPECT_FALSE(IsWindow(dialog->GetHWND()));
    // The worker's last post to other comes after the one that closes the dialog, so it may still
    // be queued when ShowModal returns. The join and this pump make the count exact.
    PumpMessages();
    EXPECT_EQ(ownerMessages, 20);  // other windows' messages ran inside the modal loop too
    delete dialog;
    DestroyWindow(other);
    DestroyWindow(owner.GetHWND());
}

TEST(SkinWindowStyles, TopmostAndToolWindowStylesReachTheWindowSystem) {
    UseTestSkins();
    struct Case {
        DWORD exStyle;
        bool tool;
        bool onTop;
    };
    for (const Case& c : {Case{0, false, false}, Case{WS_EX_TOOLWINDOW, true, false},
                          Case{WS_EX_TOPMOST | WS_EX_TOOLWINDOW, true, true}}) {
        SCOPED_TRACE(c.exStyle);
        TestWindow window;
        window.Create(nullptr, L"styled", WS_POPUP, c.exStyle);
        const Qt::WindowFlags flags = WidgetFromHandle(window.GetHWND())->windowFlags();
        // Qt's window type is a value within a mask, and Qt::Tool shares bits with other types, so
        // the masked value is compared as a whole. The stay-on-top hint is a bit of its own and
        // can be tested alone.
        EXPECT_EQ((flags & Qt::WindowType_Mask) == Qt::Tool, c.tool);
        EXPECT_EQ(flags.testFlag(Qt::WindowStaysOnTopHint), c.onTop);
        DestroyWindow(window.GetHWND());
    }
    PumpMessages();
}

// A window that counts the custom messages its own handler gets.
class MessageCountingWindow : public TestWindow {
public:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Messages below WM_USER go on to the base class, so that the window still works. Offsets
        // are stored to keep the expected lists short: WM_USER + 5 is noted as 5.
        if (message >= WM_USER) {
            handlerSaw.push_back(message - WM_USER);
            return 0;
        }
        return TestWindow::HandleMessage(message, wParam, lParam);
    }
    std::vector<UINT> handlerSaw;
};

// Handles WM_USER+1 itself and lets everything else through.
struct RecordingFilter : IMessageFilterUI {
    LRESULT MessageHandler(UINT message, WPARAM, LPARAM, bool& handled) override {
        // Messages below WM_USER are neither noted nor claimed, so the window gets them as usual.
        if (message < WM_USER) return 0;
        saw.push_back(message - WM_USER);
        // Setting handled ends the message's way: 1 stops here, while 2 and 4 are noted and passed
        // on.
        handled = message == WM_USER + 1;
        return handled ? 41 : 0;
    }
    std::vector<UINT> saw;
};

TEST(SkinPreMessageFilter, SeesWhatTheLoopHandsToTheWindowAndItsChildWindowsFirst) {
    UseTestSkins();
    MessageCountingWindow window;
    MessageCountingWindow other;
    window.Create(nullptr, L"filtered", WS_POPUP, 0);
    other.Create(nullptr, L"other", WS_POPUP, 0);
    struct ChildHandler : MessageHandler {
        std::vector<UINT> saw;
        LRESULT OnWindowMessage(HWND, UINT message, WPARAM, LPARAM) override {
            if (message >= WM_USER) saw.push_back(message - WM_USER);
            return 0;
        }
    } childHandler;
    // A plain child window with its own handler instead of a skin. It shows that the filter covers
    // messages for windows below the filtered one.
    HWND child = CreateChildWindow(window.GetHWND(), &childHandler, false);

    RecordingFilter filter;
    // The manager is given the address of a local, and the filter is taken off again before the
    // windows are destroyed.
    window.GetPaintManager()->AddPreMessageFilter(&filter);
    window.PostMessage(WM_USER + 1);  // handled by the filter: the window never sees it
    window.PostMessage(WM_USER + 2);
    PostMessage(other.GetHWND(), WM_USER + 3, 0, 0);
    PostMessage(child, WM_USER + 4, 0, 0);
    EXPECT_EQ(window.SendMessage(WM_USER + 5), 0);  // a sent message goes to the handler directly
    PumpMessages();
    // 3 is absent because it went to another top-level window, and 5 because a sent message does
    // not pass through the loop.
    EXPECT_EQ(filter.saw, (std::vector<UINT>{1, 2, 4}));
    // 5 comes before 2, since it was sent and handled before the pump, while 2 waited in the
    // queue. 1 never arrived, because the filter claimed it.
    EXPECT_EQ(window.handlerSaw, (std::vector<UINT>{5, 2}));
    EXPECT_EQ(other.handlerSaw, (std::vector<UINT>{3}));
    EXPECT_EQ(childHandler.saw, (std::vector<UINT>{4}));

    window.GetPaintManager()->RemovePreMessageFilter(&filter);
    window.PostMessage(WM_USER + 1);
    PumpMessages();
    // With the filter gone the same message reaches the window, and the filter's list stays at
    // three entries.
    EXPECT_EQ(window.handlerSaw, (std::vector<UINT>{5, 2, 1}));
    EXPECT_EQ(filter.saw.size(), 3u);
    DestroyWindow(window.GetHWND());
    DestroyWindow(other.GetHWND());
    PumpMessages();
}

TEST(SkinBuilder, MissingOrBrokenSkinsBuildNothing) {
    UseTestSkins();
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(L"NoSuchSkin.xml"), nullptr);
    // The Button is not closed before its parent ends, so the text is not well-formed and no part
    // of it is built.
    EXPECT_EQ(builder.Create(L"<VerticalLayout><Button></VerticalLayout>"), nullptr);
    // Skins name files with backslashes and in any case.
    std::unique_ptr<CControlUI> root(builder.Create(L"sub\\CASE.xml"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"found");
}

// A row skin read once builds every row of a list: the file is not read again (it may be gone), each tree
// is a tree of its own with the skin's attributes, and the callback's own elements are made for each.
TEST(SkinBuilder, ASkinReadOnceBuildsItsTreeAgainWithoutReadingIt) {
    zv::win::EnsureApplication();
    QTemporaryDir dir;
    QFile file(dir.filePath("row.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<ListContainerElement height=\"40\"><Label name=\"cell\" width=\"50\" text=\"a\"/>"
        "<Mark name=\"mark\"/></ListContainerElement>");
    file.close();
    CPaintManagerUI::SetResourcePath(dir.path().toStdWString() + L"/");
    struct Marks : IDialogBuilderCallback {
        // Called only for elements that the library does not know, so made counts the Mark
        // elements and not the Label or the row itself.
        CControlUI* CreateControl(const wchar_t* name) override {
            ++made;
            return std::wstring(name) == L"Mark" ? new CControlUI : nullptr;
        }
        int made = 0;
    } marks;

    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(&marks), nullptr);  // nothing read yet
    std::unique_ptr<CControlUI> first(builder.Create(L"row.xml", nullptr, &marks));
    ASSERT_NE(first, nullptr);
    // With the file gone, the next build can only come from what the builder kept.
    ASSERT_TRUE(QFile::remove(dir.filePath("row.xml")));
    // This form takes no skin name and builds from the last one read.
    std::unique_ptr<CControlUI> second(builder.Create(&marks));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    for (CControlUI* row : {first.get(), second.get()}) {
        auto* container = static_cast<CContainerUI*>(row);
        ASSERT_EQ(container->GetCount(), 2);
        EXPECT_EQ(row->GetFixedHeight(), 40);
        EXPECT_EQ(container->GetItemAt(0)->GetName(), L"cell");
        EXPECT_EQ(container->GetItemAt(0)->GetText(), L"a");
        EXPECT_EQ(container->GetItemAt(1)->GetName(), L"mark");
    }
    EXPECT_NE(static_cast<CContainerUI*>(first.get())->GetItemAt(0),
              static_cast<CContainerUI*>(second.get())->GetItemAt(0));
    // One Mark for each of the two trees. The call before any read did not reach the callback.
    EXPECT_EQ(marks.made, 2);
    // A read that fails leaves nothing to build again.
    EXPECT_EQ(builder.Create(L"row.xml", nullptr, &marks), nullptr);
    EXPECT_EQ(builder.Create(&marks), nullptr);
}

// Skins are outside data: a file that includes itself, layouts nested 200,000 deep, a chain of includes
// deeper than the limit and a file cut short build nothing, and the log says which file failed and why.
TEST(SkinBuilder, IncludeCyclesDeepNestingAndCutSkinsFailWithTheReasonLogged) {
    zv::win::EnsureApplication();
    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        // A fatal assertion leaves only the lambda: a failed open is reported, but the test goes
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("self.xml", "<Window><VerticalLayout><Include source=\"self.xml\"/></VerticalLayout></Window>");
    write("loop-a.xml", "<VerticalLayout><Include source=\"loop-b.xml\"/></VerticalLayout>");
    // The name differs in case from the file on disk, so the cycle is found only if files are
    // compared after the name is resolved.
    write("loop-b.xml", "<VerticalLayout><Include source=\"LOOP-A.xml\"/></VerticalLayout>");
    write("deep.xml",
          QByteArray("<VerticalLayout>").repeated(200000) + QByteArray("</VerticalLayout>").repeated(200000));
    write("cut.xml", "<Window size=\"10,10\">\n<VerticalLayout>\n<Button name=\"a\"/>\n");
    // Writes chain0 to chain9, each including the next. Starting at chain0 there are nine includes
    // inside each other, one more than the limit of 8, while starting at chain1 there are exactly
    // eight.
    for (int i = 0; i < 10; ++i) {
        write(QString("chain%1.xml").arg(i),
              QString("<VerticalLayout name=\"chain%1\"><Include source=\"chain%2.xml\"/></VerticalLayout>")
                  .arg(i)
                  .arg(i + 1)
                  .toUtf8());
    }
    CPaintManagerUI::SetResourcePath(dir.path().toStdWString() + L"/");
    const struct {
        const wchar_t* skin;
        const char* reason;
    } cases[] = {
        {L"self.xml", "self.xml, which is being included"},
        {L"loop-a.xml", "loop-a.xml, which is being included"},
        {L"deep.xml", "deep.xml:1: elements nested deeper than 256"},
        {L"chain0.xml", "includes nested deeper than 8"},
        {L"cut.xml", "cut.xml:4: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        CDialogBuilder builder;
        // Captured for each case on its own, so that a reason logged for one skin cannot satisfy
        // the check of another.
        testing::internal::CaptureStderr();
        EXPECT_EQ(builder.Create(c.skin), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
    // Eight includes deep still builds, to the end of the chain (whose last file is missing and left out).
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(L"chain1.xml"));
    ASSERT_NE(root, nullptr);
    CControlUI* control = root.get();
    // Walks from the root chain1 down to chain9. Each level must hold exactly one child, the root
    // of the included file, with no Include element left in between.
    for (int i = 2; i <= 9; ++i) {
        auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
        ASSERT_TRUE(container && container->GetCount() == 1) << i;
        control = container->GetItemAt(0);
        EXPECT_EQ(control->GetName(), QString("chain%1").arg(i).toStdWString());
    }
    // The resource path is shared by the whole process and its folder is deleted with dir, so it
    // is pointed back at the test skins.
    UseTestSkins();
}

// A tree built without a window (a page before it joins one, or a skin its parent refuses) frees each node
// once: the nodes below a top node are the tree's rows, not the top node's own.
TEST(SkinBuilder, ATreeBuiltWithoutAWindowFreesEachNodeOnce) {
    UseTestSkins();
    const wchar_t* skin =
        L"<TreeView><TreeNode name='top'><TreeNode name='child'><TreeNode name='leaf'/></TreeNode></TreeNode>"
        L"</TreeView>";
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> tree(builder.Create(skin));
    ASSERT_NE(tree, nullptr);
    CContainerUI* rows = static_cast<CTreeViewUI*>(tree->GetInterface(L"TreeView"))->GetList();
    // The three nested nodes are three rows of one list, and each names that list as its parent. A
    // single owner is what keeps a node from being freed twice.
    ASSERT_EQ(rows->GetCount(), 3);
    for (int i = 0; i < rows->GetCount(); ++i) EXPECT_EQ(rows->GetItemAt(i)->GetParent(), rows) << i;
    // Frees the whole tree. A node also owned by the node above it would be deleted a second time
    // here.
    tree.reset();
    // Refused by the control it was to join, the tree is freed by the builder.
    CControlUI notAContainer;
    // Builds the skin read above once more for a parent that cannot take children. The null result
    // tells the caller that there is nothing to free.
    EXPECT_EQ(builder.Create(nullptr, nullptr, &notAContainer), nullptr);
}

// Skins are outside data: numbers at the ends of their type, and more children than a line's sums can count
// in pixels, lay a line out in order (no sum wraps round), and a window keeps a size a screen can show.
TEST(SkinBuilder, NumbersBeyondTheSkinsRangeLayOutInOrderInAWindowOfBoundedSize) {
    UseTestSkins();
    const std::wstring big = L"2147483647";
    std::wstring manyRows;
    // The heights sum to 11000 * 100000 = 1,100,000,000, which still fits a 32-bit int. The 10999
    // gaps of the second case add 1,099,900,000, and the total of 2,199,900,000 is beyond
    // 2,147,483,647.
    for (int i = 0; i < 11000; ++i) manyRows += L"<Control height=\"100000\"/>";
    const struct {
        const char* what;
        std::wstring skin;
        bool vertical;
    } cases[] = {
        {"sizes and paddings at the end of their type",
         L"<Window size=\"" + big + L"," + big + L"\"><HorizontalLayout name=\"line\" childpadding=\"" + big +
             L"\"><Label width=\"" + big + L"\" padding=\"" + big + L",0," + big +
             L",0\" text=\"a\"/><Label name=\"wide\" width=\"" + big + L"\" text=\"b\"/><Button minwidth=\"" +
             big + L"\" text=\"c\"/><Label width=\"-" + big + L"\"/></HorizontalLayout></Window>",
         false},
        {"eleven thousand rows with room between them",
         L"<Window size=\"200,100\"><VerticalLayout name=\"line\" childpadding=\"100000\">" + manyRows +
             L"</VerticalLayout></Window>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The skin text is passed in place of a file name, which works because it starts with '<'.
        TestWindow window(c.skin);
        ASSERT_NE(window.Create(nullptr, L"test", WS_POPUP, 0), nullptr);
        const SIZE client = window.GetPaintManager()->GetClientSize();
        EXPECT_GT(client.cx, 0);
        EXPECT_LE(client.cx, CPaintManagerUI::kMaxWindowSide);
        EXPECT_LE(client.cy, CPaintManagerUI::kMaxWindowSide);
        auto* line = window.Find<CContainerUI>(L"line");
        ASSERT_NE(line, nullptr);
        // The smallest value of the coordinate's own type, so the first child passes wherever it
        // starts.
        auto lastStart = std::numeric_limits<decltype(RECT::left)>::min();
        for (int i = 0; i < line->GetCount(); ++i) {
            const RECT& rc = line->GetItemAt(i)->GetPos();
            const auto start = c.vertical ? rc.top : rc.left;
            // A sum that wrapped round would show as an end before its start or as a child before
            // its predecessor. Equal starts are allowed, since positions held at a limit may
            // coincide.
            ASSERT_LE(start, c.vertical ? rc.bottom : rc.right) << i;
            ASSERT_GE(start, lastStart) << i;
            lastStart = start;
        }
        // Only the first case has this control. Its width of 2147483647 is held to kMaxSkinNumber
        // when it is read, before any layout adds to it.
        if (auto* wide = window.Find<CControlUI>(L"wide")) {
            EXPECT_EQ(wide->GetFixedWidth(), kMaxSkinNumber);
        }
        DestroyWindow(window.GetHWND());
        PumpMessages();
    }
}

}  // namespace
}  // namespace zv::skin::test
