// The drawn map painting a 50,000-point track (the map's own paint: plane, grid, conversion of every point
// and the line) against QPainter's drawPolyline of the same points on a widget of the same size, both
// rendered through QWidget::grab in the same run. Prints the ratio; the goal is 1.2 at most.
//   QT_QPA_PLATFORM=offscreen build/bin/mapx_bench

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/mapx/map_view.h"
#include "platform/win/window_api.h"
#include "platform/win/window_qt.h"
#include "testing/top_window.h"

namespace {

constexpr int kPoints = 50000;
constexpr int kSize = 800;
constexpr int kRounds = 40;

class PolylineWidget : public QWidget {
public:
    explicit PolylineWidget(std::vector<QPointF> points) : points_(std::move(points)) {
        resize(kSize, kSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(236, 239, 231));
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        painter.drawPolyline(points_.data(), static_cast<int>(points_.size()));
    }

private:
    std::vector<QPointF> points_;
};

template <class Grab>
double SecondsPerPaint(Grab grab) {
    grab();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) grab();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

}  // namespace

int main() {
    zv::win::EnsureApplication();
    zv::test::TopWindow host(kSize, kSize);
    auto view = zv::mapx::MapView::Create(host.Get());
    const zv::mapx::GeoPoint centre{113.95, 22.55};
    const double scale = 20000;  // pixels per degree
    view->SetCenter(centre);
    view->SetScale(scale);

    // A drive wandering over the view: a step of a few metres in a slowly turning direction.
    std::mt19937 random(7);
    std::normal_distribution<double> turn(0, 0.2);
    std::vector<QPointF> screen;
    zv::mapx::GeoPoint at = centre;
    double heading = 0;
    for (int i = 0; i < kPoints; ++i) {
        heading += turn(random);
        at = {at.lon + std::cos(heading) * 0.00003, at.lat + std::sin(heading) * 0.00003};
        if (std::abs(at.lon - centre.lon) * scale > kSize / 2 ||
            std::abs(at.lat - centre.lat) * scale > kSize / 2) {
            heading += M_PI;
        }
        view->AppendLinePoint(L"A01", at);
        screen.emplace_back((at.lon - centre.lon) * scale + kSize / 2.0,
                            (centre.lat - at.lat) * scale + kSize / 2.0);
    }
    zv::win::PumpMessages();

    QWidget* map = zv::win::WidgetFromHandle(host.Get())->findChild<QWidget*>();
    PolylineWidget reference(screen);
    const double mapSeconds = SecondsPerPaint([&] { map->grab(); });
    const double referenceSeconds = SecondsPerPaint([&] { reference.grab(); });
    std::printf(
        "drawn map, %d-point track, %dx%d: %.2f ms per paint; drawPolyline of the same points: %.2f ms; "
        "ratio %.2f (goal <= 1.2)\n",
        kPoints, kSize, kSize, mapSeconds * 1e3, referenceSeconds * 1e3, mapSeconds / referenceSeconds);
    return 0;
}
