// The playback pane's map calls: which map it loads and drives for each skin and setting, with the real map
// windows on the X server. The pane is built from small skins of its own here; the grid has its own tests.

#include "player/pages/ui/record_play_back.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/browser/map_browser.h"
#include "player/base/core/program_paths.h"
#include "player/pages/core/map_key_rewrite.h"
#include "player/shell/core/system_config.h"
#include "testing/pump_until.h"
#include "testing/top_window.h"

namespace {

namespace fs = std::filesystem;

// A bare frame whose skin is the XML text itself, not a file name. Build looks up its PaneHost
// container by name to add the pane's root, so the two names must match.
class PaneFrame : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"TestPaneFrame"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="900,600"><Container name="PaneHost" bkcolor="#FF1B1F27"/></Window>)";
    }
};

// The old key sits between the prefix and "&language", so the tests can look for the new key with
// "&language" right after it and see that the rest of the address survived.
const std::string kEnglishPage = "<html><template id=\"map-service\"><script src=\"" +
                                 std::string(zv::maps::kMapServiceKeyPrefix) +
                                 "OLDKEY&language=en\"></script></template></html>";

class RecordPlayBackTest : public testing::Test {
protected:
    static void SetUpTestSuite() { zv::win::EnsureApplication(); }
    void SetUp() override {
        // A program folder of the test's own: the pages' key is rewritten in it.
        folder_ = fs::temp_directory_path() / "pane_program";
        // The folder name is fixed, so a folder left by an earlier run must go first: the
        // recursive copies below fail on files that already exist.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy(ZV_CHART_DIR, folder_ / "chart", fs::copy_options::recursive);
        fs::copy(fs::path(ZV_CHART_DIR).parent_path() / "device", folder_ / "device",
                 fs::copy_options::recursive);
        // Replaces the copied page with the short one. The temporary stream closes at the end of
        // the statement, so the text is on disk before a pane can read it.
        std::ofstream(folder_ / "chart" / "GoogleMapEN.html") << kEnglishPage;
        zv::SetProgramFolder(folder_.wstring());
        // The settings are global, so they are reset here to keep one test's map type, language or
        // key out of the next.
        g_SysTemInfo = SystemConfigInfo();
        frame_.Create(nullptr, L"frame", zv::win::WS_POPUP, 0);
        zv::win::SetWindowPos(frame_.GetHWND(), 0, 0, 900, 600);
    }
    void TearDown() override {
        // The pane was given the frame's paint manager in Build, so it goes before the frame's
        // window does.
        pane_.reset();
        zv::win::DestroyWindow(frame_.GetHWND());
        zv::win::PumpMessages();
    }
    // Builds the pane from a skin holding the map elements named as given (empty: no such element).
    void Build(const std::wstring& browserName, const std::wstring& mapXName) {
        std::wstring skin = L"<HorizontalLayout>";
        if (!browserName.empty()) skin += L"<DrivingMap name=\"" + browserName + L"\"/>";
        if (!mapXName.empty()) skin += L"<DrivingMapInfo name=\"" + mapXName + L"\"/>";
        skin += L"</HorizontalLayout>";
        pane_ = std::make_unique<CRecordPlayBack>();
        pane_->SetOwner(frame_.GetPaintManager(), nullptr);
        ASSERT_TRUE(pane_->LoadSkinXml(skin.c_str()));
        static_cast<CContainerUI*>(frame_.GetPaintManager()->FindControl(L"PaneHost"))->Add(pane_->GetRoot());
        frame_.ShowWindow(true, false);
        // Start-up comes last, once the pane's root is in the shown frame. It acts on the map type
        // set by then, so tests set g_SysTemInfo before calling Build.
        pane_->InitMapWindow();
    }
    // Counts 0 when the pane has no browser window, so cases without the control need no check of
    // their own.
    size_t Queued() const { return pane_->GetCEFWnd() ? pane_->GetCEFWnd()->QueuedScripts() : 0; }
    bool BrowserRequested() const { return pane_->GetCEFWnd() && pane_->GetCEFWnd()->GetHandler(); }
    // The drawn map's window can exist without a map view; only the view shows that the map was
    // made.
    bool MapXCreated() const { return pane_->GetMapInfoWnd() && pane_->GetMapInfoWnd()->GetMapView(); }
    // Reads the file afresh on each call, so a comparison sees what is on disk at that moment.
    std::string EnglishPage() const {
        std::ostringstream text;
        text << std::ifstream(folder_ / "chart" / "GoogleMapEN.html").rdbuf();
        return text.str();
    }

    fs::path folder_;
    PaneFrame frame_;
    std::unique_ptr<CRecordPlayBack> pane_;
};

TEST_F(RecordPlayBackTest, StartUpLoadsTheMapOfTheMapTypeOnlyWithTheBrowserControl) {
    const struct Case {
        const char* what;
        const wchar_t* browser;
        const wchar_t* mapX;
        int mapType;
        bool browserLoaded, mapXCreated;
        size_t queued;  // convert flag, then the language for types 0 and 3
    } cases[] = {
        {"browser map, type 0", L"Driving_DrivingMap", L"Driving_MapInfo", 0, true, false, 2},
        {"browser map, type 1", L"Driving_DrivingMap", L"Driving_MapInfo", 1, true, false, 1},
        {"drawn map, type 2", L"Driving_DrivingMap", L"Driving_MapInfo", 2, false, true, 0},
        {"type 5 is drawn", L"Driving_DrivingMap", L"Driving_MapInfo", 5, false, true, 0},
        {"no browser control: nothing loaded", L"Other", L"Driving_MapInfo", 2, false, false, 0},
        {"no browser element", L"", L"Driving_MapInfo", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_SysTemInfo.nMapType = c.mapType;
        Build(c.browser, c.mapX);
        EXPECT_EQ(BrowserRequested(), c.browserLoaded);
        EXPECT_EQ(MapXCreated(), c.mapXCreated);
        EXPECT_EQ(Queued(), c.queued);
        // The flag adds one script wherever the browser control exists, even if no browser was
        // requested: type 0 goes from 2 to 3 and type 2 from 0 to 1, while the cases with another
        // name or no element stay at 0.
        pane_->SetMapConvertFlag(1);
        EXPECT_EQ(Queued(), c.queued + (std::wstring(c.browser) == L"Driving_DrivingMap" ? 1 : 0))
            << "the convert flag goes to the browser map only when its control exists";
        pane_.reset();
    }
}

TEST_F(RecordPlayBackTest, DrawnMapCallsNeedItsControl) {
    g_SysTemInfo.nMapType = 2;
    // The same map type is tried with the expected element name and with another one. The view is
    // made both times, but under the other name the tool and car calls must leave it unchanged.
    for (const wchar_t* name : {L"Driving_MapInfo", L"Other"}) {
        Build(L"Driving_DrivingMap", name);
        const bool control = std::wstring(name) == L"Driving_MapInfo";
        ASSERT_TRUE(MapXCreated()) << "the map type makes the drawn map";
        pane_->MapXZoomInTool();
        EXPECT_EQ(pane_->GetMapInfoWnd()->GetMapView()->Tool(),
                  control ? zv::mapx::MapTool::kZoomIn : zv::mapx::MapTool::kPan);
        // The position takes longitude before latitude. Both calls name car A, so they must give
        // one car with two track points, not two cars.
        pane_->ShowCarOnMapX({113.9, 22.5, 90, L"A"});
        pane_->ShowCarOnMapX({113.91, 22.5, 90, L"A"});
        const auto* car = pane_->GetMapInfoWnd()->GetCars().Find(L"A");
        EXPECT_EQ(car != nullptr, control);
        if (car) {
            EXPECT_EQ(car->track.size(), 2u);
        }
        pane_.reset();
    }
}

TEST_F(RecordPlayBackTest, TrackClearFromAWorkerReachesTheDrawnMapOnTheUiThread) {
    g_SysTemInfo.nMapType = 2;
    Build(L"Driving_DrivingMap", L"Driving_MapInfo");
    pane_->ShowCarOnMapX({113.9, 22.5, 0, L"A"});
    pane_->ShowCarOnMapX({113.9, 22.6, 0, L"B"});
    // The join ensures that the clear call has returned before the check below. This thread has
    // handled no messages since, so car A must still be there; it goes only once PumpUntil lets
    // the UI thread do the work.
    std::thread worker([this] { pane_->ClearMapXTrack(L"A"); });
    worker.join();
    EXPECT_NE(pane_->GetMapInfoWnd()->GetCars().Find(L"A"), nullptr) << "not touched on the worker";
    ASSERT_TRUE(
        zv::test::PumpUntil([this] { return pane_->GetMapInfoWnd()->GetCars().Find(L"A") == nullptr; }));
    // Car B shows that the clear took only the named car and did not empty the whole map.
    EXPECT_NE(pane_->GetMapInfoWnd()->GetCars().Find(L"B"), nullptr);
}

TEST_F(RecordPlayBackTest, TheEnglishPageGetsTheKeyOnASettingOrLanguageChangeOnly) {
    g_SysTemInfo.nMapType = 1;
    g_SysTemInfo.nLanguage = 2;
    g_SysTemInfo.strGoogleKey = L"NEWKEY";
    Build(L"Driving_DrivingMap", L"Driving_MapInfo");
    EXPECT_EQ(EnglishPage(), kEnglishPage) << "not at start-up";
    // The second argument decides: with false the page keeps its old key, with true it is
    // rewritten with strGoogleKey.
    pane_->LoadMapPage(1, false);
    EXPECT_EQ(EnglishPage(), kEnglishPage);
    pane_->LoadMapPage(1, true);
    EXPECT_NE(EnglishPage().find("key=NEWKEY&language"), std::string::npos);

    // Puts the old key back and chooses a different new one, so that finding OTHERKEY can only be
    // the work of SendMapUserKey.
    std::ofstream(folder_ / "chart" / "GoogleMapEN.html") << kEnglishPage;
    g_SysTemInfo.strGoogleKey = L"OTHERKEY";
    pane_->ClearScriptQueue();
    // Clearing does not have to bring the queue to 0, so the checks compare with the count taken
    // after it.
    const size_t settings = Queued();  // the waiting settings stay
    pane_->SendMapUserKey();
    EXPECT_NE(EnglishPage().find("key=OTHERKEY&language"), std::string::npos);
    EXPECT_EQ(Queued(), settings + 2) << "the convert flag, then the key";

    // Type 5 is a drawn map, so neither the key nor the language may add a script for the browser.
    g_SysTemInfo.nMapType = 5;
    pane_->ClearScriptQueue();
    const size_t kept = Queued();
    pane_->SendMapUserKey();
    pane_->SendMapLanguage(5);
    EXPECT_EQ(Queued(), kept);
}

// Positions as a recording stores them (DDMMmmmm: degrees x 1,000,000 + minutes x 10,000), converted by hand:
// 22 degrees 34.5678 minutes is 22.576130 degrees, 113 degrees 56.7890 minutes is 113.946483.
TEST_F(RecordPlayBackTest, ACarAndItsTrackShowOnBothMapKinds) {
    // Each position is held twice, as text for the browser map and as numbers for the drawn map;
    // the two forms must stay equal when a point is changed.
    const struct Point {
        const wchar_t* lat;
        const wchar_t* lon;
        double latValue, lonValue;
        int heading;
    } points[] = {{L"22.576130", L"113.946483", 22.576130, 113.946483, 45},
                  {L"22.576963", L"113.947317", 22.576963, 113.947317, 45},
                  {L"22.577797", L"113.948150", 22.577797, 113.948150, 90}};

    g_SysTemInfo.nMapType = 0;
    Build(L"Driving_DrivingMap", L"");
    frame_.GetPaintManager()->FindControl(L"Driving_DrivingMap")->SetFixedWidth(900);
    // The cars are queued before the browser is known to be ready, so this also checks that
    // waiting scripts reach the page later and in order.
    for (const Point& p : points) {
        zv::maps::MapCarPosition car;
        car.carName = L"A01";
        car.latitude = p.lat;
        car.longitude = p.lon;
        car.heading = p.heading;
        car.timeText = L"2026-12-17 08:30:05";
        car.speedText = L"54 km/h";
        pane_->QueueCarScripts(car);
    }
    zv::browser::MapBrowser* browser = pane_->GetCEFWnd()->GetHandler();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return browser->IsBrowserReady(); }));
    std::string state;
    // Each round asks the page once and pumps messages until the callback has filled in the state.
    // While the car is missing the answer is the text "null", which matches nothing, so the next
    // round asks again.
    ASSERT_TRUE(zv::test::PumpUntil([&] {
        bool done = false;
        browser->EvaluateScript(L"JSON.stringify(JSON.parse(mapState()).cars.A01 || null)",
                                [&](std::string r) {
                                    state = std::move(r);
                                    done = true;
                                });
        zv::test::PumpUntil([&] { return done; });
        // JavaScript prints numbers without trailing zeros, so 22.576130 appears as 22.57613 and
        // 113.948150 as 113.94815. Track points are latitude first, unlike the drawn map's calls.
        return state.find("\"track\":[[22.57613,113.946483],[22.576963,113.947317],[22.577797,113.94815]]") !=
                   std::string::npos &&
               state.find("\"drawnPoints\":3") != std::string::npos;
    })) << state;
    // The car itself must stand at the last point sent, with that point's heading of 90 rather
    // than the earlier 45.
    EXPECT_NE(state.find("\"lat\":22.577797,\"lon\":113.94815,\"heading\":90"), std::string::npos) << state;
    // The condition never holds, so this is a plain wait of 300 ms during which messages are still
    // handled.
    zv::test::PumpUntil([] { return false; }, std::chrono::milliseconds(300));  // painted
    // Grabs the screen's top left 900 by 600 pixels, which is where SetUp placed the frame.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, 0, 0, 900, 600)
        .save(QString::fromStdString(zv::test::ScreenshotPath("playback_pane_browser_map.png")));
    pane_.reset();

    g_SysTemInfo.nMapType = 2;
    Build(L"", L"Driving_MapInfo");
    frame_.GetPaintManager()->FindControl(L"Driving_MapInfo")->SetFixedWidth(900);
    pane_->LoadMapPage(2, false);  // without a browser map control nothing is loaded at start-up
    zv::win::PumpMessages();
    ASSERT_TRUE(MapXCreated());
    pane_->GetMapInfoWnd()->GetMapView()->SetScale(100000);
    for (const Point& p : points)
        pane_->ShowCarOnMapX({p.lonValue, p.latValue, static_cast<uint16_t>(p.heading), L"A01"});
    const auto* car = pane_->GetMapInfoWnd()->GetCars().Find(L"A01");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->track.size(), 3u);
    // The comparison allows only the last few bits of a double, so a position kept as a float on
    // the way would fail here.
    EXPECT_DOUBLE_EQ(car->position.lat, 22.577797);
    EXPECT_TRUE(
        pane_->GetMapInfoWnd()->GetMapView()->SaveImage(zv::test::ScreenshotPath("playback_pane_mapx.png")));
}

}  // namespace
