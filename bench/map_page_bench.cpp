// The map pages in the real browser (needs an X display: xvfb-run, QTWEBENGINE_DISABLE_SANDBOX=1 as root,
// QT_QUICK_BACKEND=software):
//  1. scripts per CPU second (this process and the browser's processes) through the browser map window's
//     queue into a loaded page, fed by a worker at a 64x time play's rate (three calls per recorded second,
//     192 a second) and at sixteen windows' (about 3,000 a second), against one runJavaScript of the same
//     texts joined, in the same run, each until the map has drawn the whole track; and whether anything was
//     dropped at the first rate;
//  2. a day's track, 86,400 points of one car handed through the queue in the batches a 64x play makes (the
//     ticks run back to back), against one polyline of the same points made at once in the same page: time
//     per point early and late, and the whole feed against the polyline.
//   xvfb-run -a build/bin/map_page_bench

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_measure.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/json_literal.h"
#include "player/pages/core/map_pages.h"
#include "player/pages/core/map_scripts.h"
#include "player/pages/ui/browser_map_wnd.h"
#include "testing/pump_until.h"
#include "testing/top_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds of this process and of every process below it (the browser's render and zygote processes).
double TreeCpuSeconds() {
    const long ticks = sysconf(_SC_CLK_TCK);
    double total = zvbench::CpuSeconds(RUSAGE_SELF);
    std::vector<int> family{getpid()};
    bool grew = true;
    struct Proc {
        int pid, ppid;
        double cpu;
    };
    std::vector<Proc> procs;
    if (DIR* dir = opendir("/proc")) {
        while (dirent* entry = readdir(dir)) {
            const int pid = std::atoi(entry->d_name);
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            std::string state;
            int ppid = 0;
            rest >> state >> ppid;
            std::string skip;
            for (int i = 0; i < 9; ++i) rest >> skip;
            unsigned long utime = 0, stime = 0;
            rest >> utime >> stime;
            procs.push_back({pid, ppid, static_cast<double>(utime + stime) / static_cast<double>(ticks)});
        }
        closedir(dir);
    }
    while (grew) {
        grew = false;
        for (const Proc& p : procs) {
            if (std::find(family.begin(), family.end(), p.pid) == family.end() &&
                std::find(family.begin(), family.end(), p.ppid) != family.end()) {
                family.push_back(p.pid);
                total += p.cpu;
                grew = true;
            }
        }
    }
    return total;
}

class Bench {
public:
    Bench() : top_(900, 600) {
        wnd_.Create(top_.Get(), RECT{0, 0, 900, 600});
        wnd_.OpenMapPage(zv::maps::MapPageUrl(std::string(ZV_CHART_DIR) + "/OpenStreetMap.html", ""), false);
        zv::test::PumpUntil([this] { return wnd_.GetHandler()->IsBrowserReady(); });
    }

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
    // The points of the car's track the map has drawn.
    int DrawnPoints(const std::wstring& car) {
        return std::stoi("0" +
                         Eval(L"(function(){var c=JSON.parse(mapState()).cars[" +
                              zv::maps::JsonStringLiteral(car) + L"];return String(c?c.drawnPoints:0);})()"));
    }
    // Waits until the map has drawn n points of the car's track, looking every 50 ms, then lets the last
    // frame render; the drawn points.
    int WaitDrawnAndSettle(const std::wstring& car, int n) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        int drawn = DrawnPoints(car);
        while (drawn < n && Clock::now() < end) {
            Pump(std::chrono::milliseconds(50));
            drawn = DrawnPoints(car);
        }
        Pump(std::chrono::milliseconds(300));
        return drawn;
    }
    static void Pump(std::chrono::milliseconds span) {
        const auto end = Clock::now() + span;
        zv::test::PumpUntil([&] { return Clock::now() >= end; }, span + std::chrono::seconds(1));
    }

    // The three calls of one recorded second of a car.
    static std::vector<zv::maps::MapScript> Second(const std::wstring& car, int i) {
        zv::maps::MapCarPosition p;
        p.carName = car;
        p.latitude = std::to_wstring(22.5 + i * 1e-5);
        p.longitude = std::to_wstring(113.9 + (i % 500) * 1e-5);
        p.heading = i % 360;
        p.timeText = L"2026-12-17 08:30:05";
        p.speedText = L"54 km/h";
        return {zv::maps::MoveCarScript(p), zv::maps::ShowCarInfoScript(car),
                zv::maps::HistoryPathScript(car, p.latitude, p.longitude, p.heading)};
    }

    // Both roads are measured from the first call until the map has drawn the whole track and its last
    // frame had time to render, less the idle cost of that span (the page loaded, the timer ticking).
    void Throughput(int seconds64x, int scriptsPerSecond) {
        const std::wstring car = L"rate" + std::to_wstring(scriptsPerSecond);
        const int total = scriptsPerSecond * 4;
        const double idleStart = TreeCpuSeconds();
        const auto idleBegin = Clock::now();
        Pump(std::chrono::seconds(4));
        const double idlePerSecond =
            (TreeCpuSeconds() - idleStart) / std::chrono::duration<double>(Clock::now() - idleBegin).count();
        auto beyondIdle = [&](double cpuStart, Clock::time_point wallStart) {
            return TreeCpuSeconds() - cpuStart -
                   idlePerSecond * std::chrono::duration<double>(Clock::now() - wallStart).count();
        };

        const double start = TreeCpuSeconds();
        const auto begin = Clock::now();
        std::atomic<bool> fed{false};
        std::thread feeder([&] {
            for (int i = 0; i < total / 3; ++i) {
                std::this_thread::sleep_until(begin +
                                              std::chrono::microseconds(3'000'000LL * i / scriptsPerSecond));
                for (auto& s : Second(car, i)) wnd_.QueueScript(std::move(s));
            }
            fed = true;
        });
        zv::test::PumpUntil([&] { return fed.load(); }, std::chrono::seconds(30));
        feeder.join();
        const int drawn = WaitDrawnAndSettle(car, total / 3);
        const double queued = beyondIdle(start, begin);

        std::wstring joined;
        for (int i = 0; i < total / 3; ++i) {
            for (auto& s : Second(car + L"-joined", i)) joined += s.text + L";\n";
        }
        const double refStart = TreeCpuSeconds();
        const auto refBegin = Clock::now();
        Eval(joined + L"'done'");
        WaitDrawnAndSettle(car + L"-joined", total / 3);
        const double reference = beyondIdle(refStart, refBegin);
        std::printf(
            "queue at %d calls/s (%s): %d calls, %.3f CPU s beyond idle (idle %.3f CPU s a second); one "
            "joined run: %.3f CPU s; calls per CPU second, queue against joined: %.2f (goal >= 0.8); track "
            "%d "
            "of %d points drawn%s\n",
            scriptsPerSecond, seconds64x ? "64x play" : "sixteen windows", total, queued, idlePerSecond,
            reference, queued > 0 ? reference / queued : 0.0, drawn, total / 3,
            drawn == total / 3 ? ", nothing dropped" : ", points dropped");
        Eval(L"clearHistorylines(' '); 'ok'");
    }

    void DayTrack() {
        constexpr int kPoints = 86400;
        constexpr int kPerTick = 4;  // 64 records a second in 50 ticks: about 1.3 records, 4 calls, a tick
        const std::wstring car = L"day";
        std::vector<double> perPoint;
        const auto begin = Clock::now();
        for (int i = 0; i < kPoints;) {
            const auto tick = Clock::now();
            int n = 0;
            for (; n < kPerTick && i < kPoints; ++n, ++i) {
                wnd_.QueueScript(zv::maps::HistoryPathScript(car, std::to_wstring(22.5 + (i / 300) * 1e-4),
                                                             std::to_wstring(113.9 + (i % 300) * 1e-4), 0));
            }
            wnd_.ScriptTimerProc();
            Eval(L"0");  // the tick's batch has run
            perPoint.push_back(std::chrono::duration<double>(Clock::now() - tick).count() / n);
        }
        const double fed = std::chrono::duration<double>(Clock::now() - begin).count();
        const auto early = std::vector<double>(perPoint.begin(), perPoint.begin() + 500);
        const auto late = std::vector<double>(perPoint.end() - 500, perPoint.end());
        std::wstring points = L"[";
        for (int i = 0; i < kPoints; ++i) {
            points += L"[" + std::to_wstring(22.5 + (i / 300) * 1e-4) + L"," +
                      std::to_wstring(113.9 + (i % 300) * 1e-4) + L"],";
        }
        points.back() = L']';
        // The same page, the same points, one polyline made at once; the same round trips as the feed.
        const auto refBegin = Clock::now();
        Eval(
            L"(function(){var d=document.createElement('div');"
            L"d.style.cssText='position:absolute;left:0;top:0;width:900px;height:600px';document.body."
            L"appendChild(d);"
            L"var m=L.map(d,{fadeAnimation:false,zoomAnimation:false}).setView([22.5,113.9],14);"
            L"L.polyline(" +
            points + L",{color:'#1f5fd1',weight:3,interactive:false}).addTo(m);return 'ok';})()");
        for (size_t t = 0; t < perPoint.size(); ++t) Eval(L"0");
        const double once = std::chrono::duration<double>(Clock::now() - refBegin).count();
        std::printf(
            "day track, %d points in ticks of %d calls: %.1f us per point early, %.1f us late (median); "
            "whole feed %.2f s, one polyline of the same points with the same round trips %.2f s: ratio %.2f "
            "(goal <= 2)\n",
            kPoints, kPerTick, zvbench::Percentile(early, 0.5) * 1e6, zvbench::Percentile(late, 0.5) * 1e6,
            fed, once, fed / once);
    }

private:
    zv::test::TopWindow top_;
    CCEFWnd wnd_;
};

}  // namespace

int main() {
    zv::win::EnsureApplication();
    Bench bench;
    bench.Throughput(1, 192);
    bench.Throughput(0, 3000);
    bench.DayTrack();
    std::printf("figures taken on a shared machine are noisy\n");
    return 0;
}
