// The browser map window with the real browser on the X server: the five map pages loaded from files and
// driven through the window's queue, the window's load and dialog rules, and the tiles.

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/browser/map_browser.h"
#include "platform/win/window_api.h"
#include "player/pages/core/map_pages.h"
#include "player/pages/core/map_scripts.h"
#include "player/pages/ui/browser_map_wnd.h"
#include "player/pages/ui/tests/tile_server.h"
#include "testing/pump_until.h"
#include "testing/top_window.h"

namespace {

namespace fs = std::filesystem;
using zv::maps::MapScript;

constexpr int kWidth = 900;
constexpr int kHeight = 600;

// A parsed JSON value that frees itself.
struct Json {
    // Text that is not JSON, the empty string included, gives a null root. At then returns null,
    // Text an empty string and Number NAN, so callers need no separate check.
    explicit Json(const std::string& text) : root(json_tokener_parse(text.c_str())) {}
    ~Json() { json_object_put(root); }
    // Follows the keys one object deeper at a time, for example cars, A01, lat. The result still
    // belongs to root, so it is valid only while this Json lives.
    json_object* At(std::initializer_list<const char*> path) const {
        json_object* node = root;
        for (const char* key : path) {
            if (!node || !json_object_object_get_ex(node, key, &node)) return nullptr;
        }
        return node;
    }
    std::string Text(std::initializer_list<const char*> path) const {
        json_object* node = At(path);
        return node && json_object_is_type(node, json_type_string) ? json_object_get_string(node) : "";
    }
    // NAN for a missing value equals nothing, so a wait that compares it with a number goes on
    // until the page has set the value.
    double Number(std::initializer_list<const char*> path) const {
        json_object* node = At(path);
        return node ? json_object_get_double(node) : NAN;
    }
    json_object* root;
};

class BrowserMapWnd : public testing::Test {
protected:
    // Runs before the first fixture is constructed, so the application exists when the member top_
    // makes its window.
    static void SetUpTestSuite() { zv::win::EnsureApplication(); }

    void SetUp() override {
        ASSERT_TRUE(wnd_.Create(top_.Get(), RECT{0, 0, kWidth, kHeight}));
        zv::win::PumpMessages();
    }

    static std::string Chart(const std::wstring& file) {
        return std::string(ZV_CHART_DIR) + "/" + fs::path(file).filename().string();
    }

    void Open(const std::string& url, bool remote = false) {
        wnd_.OpenMapPage(url, remote);
        // The observers need the handler, which OpenMapPage makes unless the start is held. A
        // failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(wnd_.GetHandler(), nullptr);
        wnd_.GetHandler()->SetObservers({[this](const std::string& u) { requests_.push_back(u); },
                                         [this](int level, const std::string& m) {
                                             if (level >= 2) consoleErrors_.push_back(m);
                                         }});
    }
    bool WaitReady() {
        return zv::test::PumpUntil([this] { return wnd_.GetHandler()->IsBrowserReady(); });
    }
    // Turns the browser's asynchronous answer into a return value by pumping messages until the
    // callback has run. If no answer comes in time, the result is empty.
    std::string Eval(const std::wstring& script) {
        std::string result;
        bool done = false;
        wnd_.GetHandler()->EvaluateScript(script, [&](std::string r) {
            result = std::move(r);
            done = true;
        });
        zv::test::PumpUntil([&] { return done; });
        return result;
    }
    // Waits until the page's state, as JSON, satisfies done.
    std::string WaitState(const std::function<bool(const Json&)>& done) {
        std::string state;
        zv::test::PumpUntil([&] {
            // A page that has not defined mapState yet answers with an empty text, which keeps the
            // wait going. When the wait runs out, the last state is returned all the same, so
            // callers still check the values they need.
            state = Eval(L"typeof mapState === 'function' ? mapState() : ''");
            return !state.empty() && done(Json(state));
        });
        return state;
    }
    // Grabs the top left of the primary screen, not the window itself, so the map must be visible
    // there. The image is filled even if saving the file fails.
    static bool SaveScreenshot(const std::string& name, QImage* image = nullptr) {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, kWidth, kHeight);
        if (image) *image = shot.toImage();
        return shot.save(QString::fromStdString(zv::test::ScreenshotPath(name)));
    }

    zv::test::TopWindow top_{kWidth, kHeight};
    // Declared after top_, so it is destroyed before its parent window.
    CCEFWnd wnd_;
    std::vector<std::string> requests_;
    std::vector<std::string> consoleErrors_;
};

zv::maps::MapCarPosition Position(const std::wstring& car, double lat, double lon, int heading,
                                  const std::wstring& events) {
    zv::maps::MapCarPosition p;
    p.carName = car;
    // to_wstring writes six decimals: 22.54 becomes 22.540000. Positions finer than a millionth of
    // a degree are rounded.
    p.latitude = std::to_wstring(lat);
    p.longitude = std::to_wstring(lon);
    p.heading = heading;
    p.timeText = L"2026-12-17 08:30:05";
    p.speedText = L"54 km/h";
    p.eventText = events;
    return p;
}

// Runs every listed page through the same calls, queued before the page has loaded, then compares
// the page's state, its info box and its requests with what was sent.
TEST_F(BrowserMapWnd, EveryPageTakesCallsInAnyOrderAndShowsValuesOnlyAsText) {
    // Holds what would end a script string or turn into markup if it were pasted in raw: both
    // quotes, a backslash, a closing script tag, an image with an error handler and the line
    // separator U+2028.
    const std::wstring hostile = L"O'Br\\ien \"</script><img src=x onerror=\"window.__pwned=1\">\u2028x";
    const std::string hostileUtf8 =
        "O'Br\\ien \"</script><img src=x onerror=\"window.__pwned=1\">\xE2\x80\xA8x";
    // Pairs of map type and language. Type 1 appears with three languages, since the language
    // takes part in choosing the page file.
    for (const auto& [mapType, language] : {std::pair{0, 0}, {1, 0}, {1, 1}, {1, 2}, {3, 2}}) {
        const std::wstring page = zv::maps::MapPageFile(mapType, language);
        SCOPED_TRACE(fs::path(page).filename().string());
        requests_.clear();
        consoleErrors_.clear();
        Open(zv::maps::MapPageUrl(Chart(page), ""));
        // Before the page has loaded, in an odd order: a track point first, two cars interleaved.
        wnd_.QueueScript(zv::maps::HistoryPathScript(hostile, L"22.5", L"113.9", 10));
        wnd_.QueueScript(zv::maps::MoveCarScript(Position(L"A01", 22.54, 113.95, 90, L"Brake")));
        wnd_.QueueScript(
            zv::maps::MoveCarScript(Position(hostile, 22.51, 113.91, 200, hostile + L"\nline 2")));
        wnd_.QueueScript(zv::maps::HistoryPathScript(L"A01", L"22.54", L"113.95", 90));
        wnd_.QueueScript(zv::maps::ShowCarInfoScript(hostile));
        wnd_.QueueScript(zv::maps::HistoryPathScript(hostile, L"22.51", L"113.91", 200));
        wnd_.QueueScript(zv::maps::HistoryPathScript(L"A01", L"22.55", L"113.96", 45));
        wnd_.QueueScript(zv::maps::ConvertFlagScript(1));
        wnd_.QueueScript(zv::maps::UserKeyScript(L"Key-1", 1));
        wnd_.QueueScript(zv::maps::MapLanguageScript(1));
        ASSERT_TRUE(WaitReady());

        // The calls change the state at once; the map draws them a moment later, all in one go.
        const Json state(WaitState([](const Json& s) {
            // The drawn count lags behind the track. Both conditions together mean that the late
            // flag call has run and both points of A01 are on the map.
            return s.Number({"convertFlag"}) == 1 && s.Number({"cars", "A01", "drawnPoints"}) == 2;
        }));
        ASSERT_NE(state.root, nullptr);
        EXPECT_EQ(state.Text({"language"}), "zh_tw");
        EXPECT_EQ(state.Text({"key"}), "Key-1");
        EXPECT_EQ(state.Number({"showGeo"}), 1);
        EXPECT_EQ(state.Text({"tiles"}), "");
        // Still the position from the move call: the later track point at 22.55 extends the track
        // without moving the car.
        EXPECT_DOUBLE_EQ(state.Number({"cars", "A01", "lat"}), 22.54);
        EXPECT_DOUBLE_EQ(state.Number({"cars", "A01", "lon"}), 113.95);
        EXPECT_EQ(state.Number({"cars", "A01", "heading"}), 90);
        EXPECT_EQ(state.Text({"cars", "A01", "events"}), "Brake");
        json_object* hostileCar = state.At({"cars"});
        ASSERT_TRUE(json_object_object_get_ex(hostileCar, hostileUtf8.c_str(), &hostileCar));
        json_object* value = nullptr;
        json_object_object_get_ex(hostileCar, "events", &value);
        EXPECT_EQ(std::string(json_object_get_string(value)), hostileUtf8 + "\nline 2");
        json_object_object_get_ex(hostileCar, "heading", &value);
        EXPECT_EQ(json_object_get_int(value), 200);
        json_object_object_get_ex(hostileCar, "infoOpen", &value);
        EXPECT_TRUE(json_object_get_boolean(value));
        json_object_object_get_ex(hostileCar, "track", &value);
        EXPECT_STREQ(json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN),
                     "[[22.5,113.9],[22.51,113.91]]");
        EXPECT_STREQ(
            json_object_to_json_string_ext(state.At({"cars", "A01", "track"}), JSON_C_TO_STRING_PLAIN),
            "[[22.54,113.95],[22.55,113.96]]");
        EXPECT_EQ(state.Number({"cars", "A01", "drawnPoints"}), 2);

        // The info box shows the raw text, one line per line feed, and nothing of it became markup.
        EXPECT_EQ(Eval(L"String(document.querySelectorAll('img').length) + ',' + String(window.__pwned)"),
                  "0,undefined");
        const std::string info = Eval(
            L"document.querySelector('.zv-info') ? "
            L"document.querySelector('.zv-info').innerText : ''");
        // The first 30 bytes are plain ASCII and reach just past the image's src attribute, so the
        // box must show the tag as text.
        EXPECT_NE(info.find(hostileUtf8.substr(0, 30)), std::string::npos) << info;
        EXPECT_NE(info.find("line 2"), std::string::npos) << info;
        // Four breaks separate five lines; the line feed inside the event text makes one of them.
        EXPECT_EQ(Eval(L"String(document.querySelectorAll('.zv-info br').length)"), "4");
        EXPECT_EQ(Eval(L"String(document.querySelectorAll('.zv-car').length)"), "2");

        // clearHistorylines removes every track.
        wnd_.QueueScript(zv::maps::ClearHistoryLinesScript());
        const Json cleared(WaitState([](const Json& s) {
            return s.Number({"cars", "A01", "drawnPoints"}) == 0;
        }));
        EXPECT_EQ(json_object_array_length(cleared.At({"cars", "A01", "track"})), 0u);

        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(consoleErrors_.empty()) << consoleErrors_.front();
        for (const std::string& request : requests_) {
            EXPECT_TRUE(request.starts_with("file://" + std::string(ZV_CHART_DIR) + "/")) << request;
        }
        // Without this check the loop above would also pass if no request had been recorded.
        EXPECT_FALSE(requests_.empty());
        if (mapType == 1 && language == 2) SaveScreenshot("browser_map_page.png");
    }
}

// A car whose info box opens near the map's right edge: the map moves so that the whole box shows.
TEST_F(BrowserMapWnd, TheCarInfoBoxNearTheEdgeStaysInsideTheMap) {
    Open(zv::maps::MapPageUrl(Chart(zv::maps::MapPageFile(1, 0)), ""));
    ASSERT_TRUE(WaitReady());
    // The box of the first element matching the selector, as left,top,right,bottom in page pixels.
    const auto box = [this](const std::wstring& selector) -> std::optional<std::array<double, 4>> {
        // The selector lands inside a single-quoted script string, so it must not contain a single
        // quote. A missing element gives an empty text, on which the first read below fails.
        const std::string text = Eval(L"(function () { var e = document.querySelector('" + selector +
                                      L"'); if (!e) return ''; var r = e.getBoundingClientRect();"
                                      L" return [r.left, r.top, r.right, r.bottom].join(' '); })()");
        std::array<double, 4> edges{};
        std::istringstream in(text);
        for (double& edge : edges) {
            if (!(in >> edge)) return std::nullopt;
        }
        return edges;
    };
    const auto carLeft = [&] {
        const auto car = box(L".zv-car");
        return car ? (*car)[0] : NAN;
    };
    // The map opens on the car; a step east tells how far a degree is on the screen.
    constexpr double kLat = 22.54, kLon = 113.95, kStep = 0.001;
    wnd_.QueueScript(zv::maps::MoveCarScript(Position(L"A01", kLat, kLon, 90, L"Brake")));
    double start = NAN;
    // start stays NAN until the marker exists; the assignment inside the condition keeps the last
    // value for the arithmetic below.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !std::isnan(start = carLeft()); }));
    wnd_.QueueScript(zv::maps::MoveCarScript(Position(L"A01", kLat, kLon + kStep, 90, L"Brake")));
    double stepped = NAN;
    ASSERT_TRUE(zv::test::PumpUntil([&] { return (stepped = carLeft()) > start; }));
    // Then to 40 px inside the right edge, where the map keeps the car where it is.
    const double east = kLon + kStep * (kWidth - 40 - start) / (stepped - start);
    // With a start of 440 and a step to 460, 420 pixels remain to 860; at 20 pixels a step that is
    // 21 steps, so the longitude becomes 113.971.
    wnd_.QueueScript(zv::maps::MoveCarScript(Position(L"A01", kLat, east, 90, L"Brake")));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return carLeft() > kWidth - 60; }));
    wnd_.QueueScript(zv::maps::ShowCarInfoScript(L"A01"));

    std::optional<std::array<double, 4>> info;
    const bool inside = zv::test::PumpUntil([&] {
        // Polled, because the box may first open across the edge before the map has moved.
        info = box(L".leaflet-popup");
        return info && (*info)[0] >= 0 && (*info)[1] >= 0 && (*info)[2] <= kWidth && (*info)[3] <= kHeight;
    });
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(inside) << (*info)[0] << " " << (*info)[1] << " " << (*info)[2] << " " << (*info)[3];
    // And on the screen: the box's white shows above its text, once the browser has drawn it.
    const auto wrapper = box(L".leaflet-popup-content-wrapper");
    ASSERT_TRUE(wrapper.has_value());
    // Halfway across the box and 4 pixels below its top: edges 600 and 800 with top 100 give the
    // point 700, 104.
    const QPoint white(static_cast<int>(((*wrapper)[0] + (*wrapper)[2]) / 2),
                       static_cast<int>((*wrapper)[1]) + 4);
    QImage shot;
    EXPECT_TRUE(zv::test::PumpUntil([&] {
        return SaveScreenshot("browser_map_info_at_edge.png", &shot) && shot.rect().contains(white) &&
               shot.pixelColor(white) == QColor(Qt::white);
    }));
    const auto car = box(L".zv-car");
    ASSERT_TRUE(car.has_value());
    EXPECT_GE((*car)[0], 0);
    EXPECT_LE((*car)[2], kWidth);
    EXPECT_TRUE(consoleErrors_.empty()) << consoleErrors_.front();
}

TEST_F(BrowserMapWnd, MissingPageShowsTheEscapedErrorPage) {
    const std::string missing = std::string(ZV_CHART_DIR) + "/no<b>such</b>.html";
    Open(zv::maps::MapPageUrl(missing, ""));
    ASSERT_TRUE(WaitReady());
    // Waits for some text, since an empty body would fail the checks below for the wrong reason.
    zv::test::PumpUntil([this] { return Eval(L"document.body ? document.body.innerText : ''").size() > 0; });
    const std::string text = Eval(L"document.body.innerText");
    EXPECT_NE(text.find("Failed to load URL"), std::string::npos) << text;
    EXPECT_NE(text.find("no%3Cb%3Esuch%3C/b%3E.html"), std::string::npos) << text;
    EXPECT_NE(text.find("ERR_FILE_NOT_FOUND"), std::string::npos) << text;
    // No element inside the heading means that nothing of the name was taken as markup.
    EXPECT_EQ(Eval(L"String(document.querySelectorAll('h2 *').length)"), "0");
}

TEST_F(BrowserMapWnd, DialogsAreAnsweredAsCancelledAndLogged) {
    QTemporaryDir dir;
    const std::string page = dir.filePath("dialogs.html").toStdString();
    std::ofstream(page) << "<html><body><script>alert('a'); window.answer = String(confirm('c')) + ',' + "
                           "String(prompt('p'));</script></body></html>";
    // Flushed before the switch, so that text already buffered still goes to the real stderr.
    std::fflush(stderr);
    const std::string logPath = dir.filePath("stderr.txt").toStdString();
    // Descriptor 2 itself is redirected, which also catches output that bypasses this program's
    // stderr stream. The copy is needed to put it back.
    const int saved = ::dup(2);
    std::FILE* log = std::fopen(logPath.c_str(), "w");
    ::dup2(fileno(log), 2);
    Open(zv::maps::MapPageUrl(page, ""));
    // Kept in a variable instead of asserted here: leaving the test now would keep descriptor 2
    // pointing at the log file.
    const bool ready = WaitReady();
    const std::string answer = Eval(L"String(window.answer)");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(log);
    ASSERT_TRUE(ready);
    EXPECT_EQ(answer, "false,null");
    std::stringstream written;
    written << std::ifstream(logPath).rdbuf();
    EXPECT_NE(written.str().find("ALERT\n"), std::string::npos) << written.str();
    EXPECT_NE(written.str().find("CONFIRM\n"), std::string::npos) << written.str();
}

TEST_F(BrowserMapWnd, PageAskedForDuringALoadIsLoadedWhenItEnds) {
    // The true entry holds back the script's answer until Release, which keeps the page loading
    // for as long as the test needs.
    TileServer server({{"slow.js", {"text/javascript", "window.slow = 1;", true}}});
    QTemporaryDir dir;
    const std::string first = dir.filePath("first.html").toStdString();
    std::ofstream(first) << "<html><body><script src=\"" << server.Base()
                         << "/slow.js\"></script></body></html>";
    Open(zv::maps::MapPageUrl(first, ""), true);
    // Once the server has been asked for the script, the load is surely under way.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return server.Asked("/slow.js"); }));
    // Two pages are asked for during the load; the second replaces the first, as the address at
    // the end shows.
    wnd_.OpenMapPage(zv::maps::MapPageUrl(Chart(L"amapMap.html"), ""), false);
    wnd_.OpenMapPage(zv::maps::MapPageUrl(Chart(L"OpenStreetMap.html"), ""), false);
    EXPECT_FALSE(wnd_.GetHandler()->IsBrowserReady());
    EXPECT_EQ(wnd_.GetHandler()->GetMainBrowser(), nullptr) << "no load has ended yet";
    server.Release();
    ASSERT_TRUE(WaitReady());
    EXPECT_EQ(wnd_.GetHandler()->GetMainBrowser(), wnd_.GetHandler());
    EXPECT_NE(Eval(L"location.href").find("OpenStreetMap.html"), std::string::npos);
}

TEST_F(BrowserMapWnd, AHeldStartMakesTheBrowserOnReleaseWithTheLatestPageAndItsCalls) {
    wnd_.HoldBrowserStart();
    wnd_.OpenMapPage(zv::maps::MapPageUrl(Chart(L"amapMap.html"), ""), false);
    wnd_.QueueScript(zv::maps::MoveCarScript(Position(L"OLD", 22.5, 113.9, 0, L"")));
    wnd_.OpenMapPage(zv::maps::MapPageUrl(Chart(L"OpenStreetMap.html"), ""), false);
    EXPECT_EQ(wnd_.QueuedScripts(), 0u) << "a later page drops the calls queued for the earlier one";
    wnd_.QueueScript(zv::maps::MoveCarScript(Position(L"A01", 22.54, 113.95, 90, L"")));
    // Gives a browser the chance to appear, so that the null check below means something.
    zv::win::PumpMessages();
    EXPECT_EQ(wnd_.GetHandler(), nullptr) << "no browser while held";

    wnd_.ReleaseBrowserStart();
    ASSERT_NE(wnd_.GetHandler(), nullptr);
    ASSERT_TRUE(WaitReady());
    EXPECT_NE(Eval(L"location.href").find("OpenStreetMap.html"), std::string::npos);
    const Json state(WaitState([](const Json& s) { return s.Number({"cars", "A01", "lat"}) == 22.54; }));
    EXPECT_EQ(state.At({"cars", "OLD"}), nullptr);

    wnd_.HoldBrowserStart();  // too late: the browser exists and takes pages at once
    wnd_.OpenMapPage(zv::maps::MapPageUrl(Chart(L"amapMap.html"), ""), false);
    ASSERT_TRUE(WaitReady());
    EXPECT_NE(Eval(L"location.href").find("amapMap.html"), std::string::npos);
}

TEST_F(BrowserMapWnd, AFrameLoadingFirstDoesNotMakeThePageReady) {
    // The frame is answered at once while the script is held back, so the frame's load ends and
    // the main page's does not.
    TileServer server({{"frame.html", {"text/html", "<html><body>frame</body></html>", false}},
                       {"slow.js", {"text/javascript", "window.slow = 1;", true}}});
    QTemporaryDir dir;
    const std::string page = dir.filePath("framed.html").toStdString();
    std::ofstream(page) << "<html><body><iframe src=\"" << server.Base()
                        << "/frame.html\" onload=\"window.frameLoaded = 1\"></iframe><script src=\""
                        << server.Base() << "/slow.js\"></script></body></html>";
    Open(zv::maps::MapPageUrl(page, ""), true);
    // Scripts can be evaluated before the page counts as ready; the frame's onload sets the value.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return Eval(L"String(window.frameLoaded)") == "1"; }));
    EXPECT_FALSE(wnd_.GetHandler()->IsBrowserReady()) << "the main frame is still loading";
    server.Release();
    ASSERT_TRUE(WaitReady());
    EXPECT_EQ(Eval(L"String(window.slow)"), "1");
}

// Solid-colour tiles, from files and then from an HTTP server, show under the car.
TEST_F(BrowserMapWnd, TilesComeFromTheTemplateInTheAddress) {
    QImage tile(256, 256, QImage::Format_RGB32);
    // PNG is lossless, so the colour can be compared exactly on the screen later.
    tile.fill(QColor(200, 40, 160));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    QTemporaryDir dir;
    // Every tile the page can ask for around the car at the zoom levels it shows.
    const double lat = 22.54, lon = 113.95;
    for (int z : {4, 16}) {
        // At zoom z the world is 2 to the power z tiles wide and high: 16 at zoom 4, 65536 at zoom
        // 16.
        const int n = 1 << z;
        // Longitude maps linearly to the column: (113.95 + 180) / 360 is about 0.8165, which gives
        // column 13 at zoom 4 and 53511 at zoom 16.
        const int cx = static_cast<int>((lon + 180) / 360 * n);
        const double r = lat * M_PI / 180;
        // The Web Mercator row, counted from the north: latitude 22.54 gives about 0.4357, so row
        // 6 at zoom 4.
        const int cy = static_cast<int>((1 - std::asinh(std::tan(r)) / M_PI) / 2 * n);
        // Five tiles to each side, cut off at the world's edge: at zoom 4 the columns are 8 to 15
        // instead of 8 to 18.
        for (int x = std::max(0, cx - 5); x <= std::min(n - 1, cx + 5); ++x) {
            for (int y = std::max(0, cy - 5); y <= std::min(n - 1, cy + 5); ++y) {
                const QString path = dir.filePath(QString("%1/%2/%3.png").arg(z).arg(x).arg(y));
                // Opening a file for writing does not create its folder, so the zoom and column
                // folders come first.
                QDir().mkpath(QFileInfo(path).path());
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(png);
            }
        }
    }
    TileServer server({{".png", {"image/png", png.toStdString(), false}}});
    const struct Case {
        std::string tiles;
        bool remote;
        const char* shot;
    } cases[] = {
        {"file://" + dir.path().toStdString() + "/{z}/{x}/{y}.png", false, "browser_map_file_tiles.png"},
        {server.Base() + "/{z}/{x}/{y}.png", true, "browser_map_http_tiles.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles);
        requests_.clear();
        Open(zv::maps::MapPageUrl(Chart(L"OpenStreetMap.html"), c.tiles), c.remote);
        wnd_.QueueScript(zv::maps::MoveCarScript(Position(L"A01", lat, lon, 45, L"")));
        ASSERT_TRUE(WaitReady());
        // The car drawn, the map centred on it at street zoom.
        const Json state(WaitState([](const Json& s) {
            json_object* marker = s.At({"cars", "A01", "marker"});
            return marker && json_object_get_boolean(marker);
        }));
        // The braces and slashes of the template must survive the trip through the page's address.
        EXPECT_EQ(state.Text({"tiles"}), c.tiles);
        // The tiles are drawn once the screen shows their colour over most of the map.
        QImage shot;
        int tilePixels = 0;
        const auto tilesShown = [&] {
            SaveScreenshot(c.shot, &shot);
            tilePixels = 0;
            for (int y = 0; y < shot.height(); y += 10) {
                for (int x = 0; x < shot.width(); x += 10)
                    tilePixels += shot.pixelColor(x, y) == QColor(200, 40, 160);
            }
            // One point in every 10 by 10 pixels is sampled: a 900 by 600 shot has 5400 points,
            // and more than 2700 must match.
            return tilePixels > (shot.width() / 10) * (shot.height() / 10) / 2;
        };
        EXPECT_TRUE(zv::test::PumpUntil(tilesShown)) << tilePixels << " tile-coloured points";
        // HTTP tiles are looked for in the server's record, file tiles in the observer's. The
        // folder 16 proves that street-zoom tiles were asked for.
        if (c.remote) {
            const auto paths = server.Paths();
            EXPECT_TRUE(std::any_of(paths.begin(), paths.end(),
                                    [](const std::string& p) { return p.starts_with("/16/"); }));
        } else {
            EXPECT_TRUE(std::any_of(requests_.begin(), requests_.end(), [&](const std::string& r) {
                return r.find(dir.path().toStdString() + "/16/") != r.npos;
            }));
        }
    }
}

// The page's render process ending leaves a text in the map area; the queue goes on taking calls, and the
// next page brings the map back.
TEST_F(BrowserMapWnd, AnEndedRenderProcessLeavesATextAndTheNextPageComesBack) {
    Open(zv::maps::MapPageUrl(Chart(L"amapMap.html"), ""));
    ASSERT_TRUE(WaitReady());
    const long renderer = wnd_.GetHandler()->RenderProcessId();
    // Must be positive before it reaches kill, which takes 0 as the caller's whole process group
    // and -1 as every process it may signal.
    ASSERT_GT(renderer, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
    ASSERT_TRUE(zv::test::PumpUntil([this] { return wnd_.GetHandler()->RenderProcessEnded(); }));
    EXPECT_FALSE(wnd_.GetHandler()->IsBrowserReady());
    wnd_.QueueScript(zv::maps::ShowCarInfoScript(L"A01"));
    // Called directly, so the check does not depend on when the timer fires.
    wnd_.ScriptTimerProc();
    EXPECT_EQ(wnd_.QueuedScripts(), 1u) << "calls wait for a ready page";
    // The text shows where the map was.
    EXPECT_TRUE(zv::test::PumpUntil([] {
        QImage shot;
        SaveScreenshot("browser_map_render_process_ended.png", &shot);
        for (int y = kHeight / 2 - 20; y < kHeight / 2 + 20; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // One dark point in the 40 rows around the middle is enough to count as text.
                if (qGray(shot.pixel(x, y)) < 100) return true;
            }
        }
        return false;
    }));

    wnd_.OpenMapPage(zv::maps::MapPageUrl(Chart(L"OpenStreetMap.html"), ""), false);
    ASSERT_TRUE(WaitReady());
    // The new page must reset the flag, or it would go on reporting the old process.
    EXPECT_FALSE(wnd_.GetHandler()->RenderProcessEnded());
    EXPECT_EQ(Eval(L"typeof mapState"), "function");
}

}  // namespace
