/*
 * Checks how messages, payloads, handed-over calls, timers and dropped files travel between
 * threads and windows, and that what they carry is freed exactly when it should be. Worker threads
 * post or send to a window whose handler records what arrives, while the test's own thread is the
 * UI thread and delivers only when it pumps. A test therefore pumps until the expected state is
 * reached and then compares the record with a count of live payload objects. The last test covers
 * the two kinds of event object and needs no window.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/win/sync_objects.h"
#include "platform/win/window_api.h"
#include "platform/win/window_qt.h"
#include "testing/pump_until.h"
#include "testing/wait_until.h"

namespace zv::win {
namespace {

// Counts its live instances, so a test sees whether a payload was freed.
struct Tracked {
    // Atomic because payloads are made on worker threads and freed on the UI thread; SetUp sets it
    // back to 0 for each test of the window fixture.
    static inline std::atomic<int> alive{0};
    explicit Tracked(int v) : value(v) { ++alive; }
    // A copy would raise no count yet lower it when destroyed, so copying is ruled out.
    Tracked(const Tracked&) = delete;
    ~Tracked() { --alive; }
    int value;
};

// Keeps the messages in order of arrival and answers with twice wParam, so a sender can tell a
// real answer from the 0 of a message nobody handled.
class Recorder : public MessageHandler {
public:
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool onUiThread;
        int payload;
    };
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        // Creation, destruction and other system messages are not recorded, so the tests can
        // compare exact counts.
        if (message < WM_USER && message != WM_TIMER) return DefWindowProc(hwnd, message, wParam, lParam);
        int payload = -1;
        if (takePayload) {
            // The first value is the payload's content, the second the number inside it. The
            // payload is freed at the end of this statement; -1 stays when there was none.
            if (auto p = TakeMessagePayloadAs<Tracked>()) payload = p->value.value;
        }
        seen.push_back({message, wParam, lParam, IsUiThread(), payload});
        return static_cast<LRESULT>(wParam * 2);
    }
    bool takePayload = true;
    std::vector<Seen> seen;
};

// Whether the thread sleeps in the kernel (the state after the name in /proc's stat line); a worker that only
// waits for an answer sleeps once it waits.
bool Sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The thread name stands in brackets and may itself hold blanks or a ")", so the last ")" is
    // sought: in "12 (a) b) S 1" the state is two characters after it.
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        Tracked::alive = 0;
        hwnd = CreateMessageWindow(&handler);
    }
    void TearDown() override {
        DestroyWindow(hwnd);
        PumpMessages();
    }
    Recorder handler;
    HWND hwnd = nullptr;
};

TEST_F(WindowMessages, PostFromWorkerArrivesOnUiThreadInOrderWithPayload) {
    std::thread worker([this] {
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(PostMessage(hwnd, WM_USER + 1, i, -i, MakePayload<Tracked>(i * 10)));
        }
    });
    // All 50 posts are queued before the first pump, so the record shows the order of the queue
    // and not a race between the threads.
    worker.join();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return handler.seen.size() == 50; }));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(handler.seen[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(handler.seen[i].lParam, -i);
        EXPECT_TRUE(handler.seen[i].onUiThread);
        EXPECT_EQ(handler.seen[i].payload, i * 10);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(WindowMessages, PayloadIsFreedWhenNobodyTakesIt) {
    // The payload then stays in its event and must be freed together with it.
    handler.takePayload = false;
    PostMessage(hwnd, WM_USER + 2, 0, 0, MakePayload<Tracked>(1));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return handler.seen.size() == 1; }));
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(WindowMessages, PayloadIsFreedWhenReceiverIsGone) {
    Recorder other;
    HWND gone = CreateMessageWindow(&other);
    PostMessage(gone, WM_USER + 3, 0, 0, MakePayload<Tracked>(1));
    PostMessage(gone, WM_USER + 3, 0, 0, MakePayload<Tracked>(2));
    EXPECT_EQ(Tracked::alive, 2);
    // The two posts are still queued here. The handler must hear of neither, and their payloads
    // must go with their events.
    DestroyWindow(gone);
    PumpMessages();
    PumpMessages();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_TRUE(other.seen.empty());
    // A post to a destroyed handle fails and frees its payload at once.
    EXPECT_FALSE(PostMessage(gone, WM_USER + 3, 0, 0, MakePayload<Tracked>(3)));
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_FALSE(IsWindow(gone));
}

TEST_F(WindowMessages, HandOverRunsOnTheUiThreadInOrderWithPostedMessagesAndOwnsWhatItCarries) {
    bool ranOnUiThread = false;
    std::thread worker([&] {
        PostMessage(hwnd, WM_USER + 5, 1, 0);
        // The lambda owns a unique_ptr and so can be moved but not copied; the hand-over has to
        // carry it to the UI thread without a copy.
        EXPECT_TRUE(RunOnUiThread(hwnd, [&, owned = std::make_unique<Tracked>(7)] {
            ranOnUiThread = IsUiThread();
            // Written into the same list as the messages, so that 7 between 1 and 2 proves the
            // order.
            handler.seen.push_back({0, static_cast<WPARAM>(owned->value), 0, true, -1});
        }));
        PostMessage(hwnd, WM_USER + 5, 2, 0);
    });
    worker.join();
    // The worker has ended, yet the queued call still keeps its object alive until it has run.
    EXPECT_EQ(Tracked::alive, 1);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return handler.seen.size() == 3; }));
    EXPECT_TRUE(ranOnUiThread);
    EXPECT_EQ(handler.seen[0].wParam, 1u);
    EXPECT_EQ(handler.seen[1].wParam, 7u);
    EXPECT_EQ(handler.seen[2].wParam, 2u);
    EXPECT_EQ(Tracked::alive, 0);

    // The window goes before the hand-over's turn: it never runs, and what it carried is freed.
    Recorder other;
    HWND gone = CreateMessageWindow(&other);
    bool ran = false;
    std::thread late([&] { RunOnUiThread(gone, [&, owned = std::make_unique<Tracked>(8)] { ran = true; }); });
    late.join();
    DestroyWindow(gone);
    PumpMessages();
    PumpMessages();
    EXPECT_FALSE(ran);
    EXPECT_EQ(Tracked::alive, 0);
    // With the window gone the call is refused, and what it owns is freed before the function
    // returns.
    EXPECT_FALSE(RunOnUiThread(gone, [&, owned = std::make_unique<Tracked>(9)] { ran = true; }));
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(WindowMessages, SendFromWorkerWaitsForTheUiThreadResult) {
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = SendMessage(hwnd, WM_USER + 4, 21, 0);
        done = true;
    });
    // The test must pump before it joins: the worker waits for this thread's answer, so joining
    // first would block both for good.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    ASSERT_EQ(handler.seen.size(), 1u);
    EXPECT_TRUE(handler.seen[0].onUiThread);
    // On the UI thread the call is direct.
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 4, 5, 0), 10);
}

TEST_F(WindowMessages, SendToAWindowDestroyedMeanwhileReturnsZero) {
    Recorder other;
    HWND target = CreateMessageWindow(&other);
    // -1 means that no answer has come yet, which keeps it apart from the 0 expected in the end.
    std::atomic<LRESULT> result{-1};
    std::atomic<pid_t> workerThread{0};
    std::thread worker([&] {
        // Stored just before the send, so that the wait below looks at the state of this very
        // thread.
        workerThread = ::gettid();
        result = SendMessage(target, WM_USER + 5, 1, 0);
    });
    // Destroyed once the worker sleeps in the send, waiting for an answer that never comes.
    ASSERT_TRUE(zv::test::WaitUntil([&] { return workerThread != 0 && Sleeping(workerThread); }));
    DestroyWindow(target);
    // The waiting sender is released only when the UI thread gets to the queued event, hence the
    // pumping.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST_F(WindowMessages, TimersTickWithTheirIdUntilKilled) {
    EXPECT_EQ(SetTimer(hwnd, 500, 10), 500u);
    // A pump may deliver more than one tick, so the test asks for at least three.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return handler.seen.size() >= 3; }));
    for (auto& s : handler.seen) EXPECT_EQ(s.wParam, 500u);
    EXPECT_TRUE(KillTimer(hwnd, 500));
    // The first kill forgot the id, so a second one finds nothing to stop.
    EXPECT_FALSE(KillTimer(hwnd, 500));
    // A second timer's three ticks span more than the first one's period: none of the first came meanwhile.
    const size_t count = handler.seen.size();
    EXPECT_EQ(SetTimer(hwnd, 501, 10), 501u);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return handler.seen.size() >= count + 3; }));
    KillTimer(hwnd, 501);
    for (size_t i = count; i < handler.seen.size(); ++i) EXPECT_EQ(handler.seen[i].wParam, 501u);
}

TEST_F(WindowMessages, DroppedFilesArriveAsAPostedListOfPaths) {
    class DropTarget : public MessageHandler {
    public:
        LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message != WM_DROPFILES) return DefWindowProc(hwnd, message, wParam, lParam);
            if (auto files = TakeMessagePayloadAs<std::vector<std::wstring>>()) paths = files->value;
            return 0;
        }
        std::vector<std::wstring> paths;
    } target;
    HWND window = CreateChildWindow(nullptr, &target, false);
    DragAcceptFiles(window, true);
    QWidget* widget = WidgetFromHandle(window);
    EXPECT_TRUE(widget->acceptDrops());
    QMimeData data;
    // The second address is no local file and must be left out of the list.
    data.setUrls({QUrl::fromLocalFile("/media/disk/yom00001.krd"), QUrl("http://example.com/not-a-file")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the widget, the event passes the filter that the window layer installed on
    // it.
    QCoreApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    // The drop only posts its message, so the handler has heard nothing until the queue is pumped.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !target.paths.empty(); }));
    EXPECT_EQ(target.paths, std::vector<std::wstring>{L"/media/disk/yom00001.krd"});
    DestroyWindow(window);
}

TEST(SyncObjects, EventsWakeWaitersAsTheirKindSays) {
    // The first argument chooses manual reset, the second the starting state.
    Event manual(true, false);
    EXPECT_FALSE(manual.Wait(10));
    std::thread setter([&] { manual.Set(); });
    // Returns whether Set comes before this wait or during it.
    EXPECT_TRUE(manual.Wait());
    setter.join();
    EXPECT_TRUE(manual.Wait(0));  // stays set
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    Event automatic(false, true);
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));  // the first wait reset it
}

}  // namespace
}  // namespace zv::win
