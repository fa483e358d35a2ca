/*
 * Draws geoset shapes, lines and symbols in a Qt widget that the user can pan and zoom. MapWidget
 * holds what is drawn and the current view of it; QtMapView changes these for its callers and asks
 * for a repaint. A geoset is read on a worker thread and handed to the widget on the UI thread,
 * where a generation number keeps the result of an older read from replacing a newer one. Drawing
 * and mouse handling share one pair of conversions between degrees and pixels.
 */
#include "platform/mapx/map_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/debug/log.h"
#include "platform/win/window_api.h"
#include "platform/win/window_qt.h"

namespace zv::mapx {

namespace {

constexpr double kDefaultScale = 2000;  // pixels per degree: a town's streets
// Each change of the scale is clamped to these limits, which keeps it above zero; ToGeo divides by
// it.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 5e6;
const QColor kPlane(236, 239, 231);
const QColor kGrid(210, 214, 204);
const QColor kAreaFill(200, 220, 190);
const QColor kAreaEdge(120, 150, 110);
const QColor kLine(90, 90, 90);
const QColor kTrack(255, 0, 0);

// One named layer with at most one symbol and one line, either of which may be absent. symbolPath
// remembers the file the picture came from, so that moving the symbol does not read it again.
struct Layer {
    std::wstring name;
    bool hasSymbol = false;
    GeoPoint symbolAt;
    QImage symbol;
    std::string symbolPath;
    std::vector<GeoPoint> line;
};

// A symbol picture with its white background see-through.
QImage LoadSymbol(const std::string& path) {
    QImage image(QString::fromStdString(path));
    if (image.isNull()) {
        zv::log::Warning("mapx", "the symbol %s cannot be read", path.c_str());
        return image;
    }
    // The loop below reads each pixel as a 32-bit QRgb, so the picture must have that format
    // first.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask ignores alpha. Pure white becomes fully transparent; a near white such as
            // 0xFEFEFE stays.
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
        }
    }
    return image;
}

// The widget's view is centre, the place shown at its middle, and scale, in pixels per degree and
// equal on both axes. Code that changes a field from outside must call update() for it to show.
class MapWidget : public QWidget {
public:
    explicit MapWidget(QWidget* parent) : QWidget(parent) {
        // Draw fills the whole area first, so Qt need not erase it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
    }

    GeoPoint centre{0, 0};
    double scale = kDefaultScale;
    MapTool tool = MapTool::kPan;
    std::shared_ptr<const Geoset> geoset;
    std::vector<Layer> layers;  // oldest first

    // Latitude grows upwards and y downwards, hence the swapped subtraction. With centre (10, 50),
    // scale 2000 and a widget of 800 by 600, the point (10.1, 50.1) lands at (600, 100).
    QPointF ToScreen(GeoPoint p) const {
        return {(p.lon - centre.lon) * scale + width() / 2.0, (centre.lat - p.lat) * scale + height() / 2.0};
    }
    GeoPoint ToGeo(QPointF s) const {
        return {centre.lon + (s.x() - width() / 2.0) / scale, centre.lat - (s.y() - height() / 2.0) / scale};
    }

    // Finds the layer or adds it on top of the others. The reference holds only until layers
    // changes, since an addition may move the elements.
    Layer& LayerNamed(const std::wstring& name) {
        for (Layer& layer : layers) {
            if (layer.name == name) return layer;
        }
        layers.emplace_back().name = name;
        return layers.back();
    }

    // Takes the painter from its caller, so that the screen and SaveImage get the same picture.
    // Later steps cover earlier ones: grid, geoset, then the layers from oldest to newest, each
    // symbol over its own line.
    void Draw(QPainter& painter) {
        painter.fillRect(rect(), kPlane);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawGrid(painter);
        if (geoset) DrawGeoset(painter);
        std::vector<QPointF> points;
        for (const Layer& layer : layers) {
            if (layer.line.size() > 1) {
                points.resize(layer.line.size());
                for (size_t i = 0; i < layer.line.size(); ++i) points[i] = ToScreen(layer.line[i]);
                painter.setPen(QPen(kTrack, 2));
                painter.drawPolyline(points.data(), static_cast<int>(points.size()));
            }
            if (layer.hasSymbol && !layer.symbol.isNull()) {
                const QPointF at = ToScreen(layer.symbolAt);
                painter.drawImage(at - QPointF(layer.symbol.width() / 2.0, layer.symbol.height() / 2.0),
                                  layer.symbol);
            }
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Draw(painter);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        if (tool == MapTool::kPan) {
            dragFrom_ = event->position();
            dragCentre_ = centre;
            dragging_ = true;
            return;
        }
        // Must come before the change of scale, because ToGeo has to use the scale at which the
        // user saw the clicked place.
        centre = ToGeo(event->position());
        scale = std::clamp(tool == MapTool::kZoomIn ? scale * 2 : scale / 2, kMinScale, kMaxScale);
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        const QPointF moved = event->position() - dragFrom_;
        // Reckoned from the centre at the press, not from the last move, so rounding does not add
        // up. At scale 2000 a drag of 100 pixels to the right moves the centre 0.05 degrees west,
        // and the map follows the pointer.
        centre = {dragCentre_.lon - moved.x() / scale, dragCentre_.lat + moved.y() / scale};
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
    void wheelEvent(QWheelEvent* event) override {
        // Keeps the place under the pointer where it is. With the pointer 200 pixels right of the
        // middle, a change from scale 2000 to 2500 shrinks its distance from 0.1 to 0.08 degrees,
        // so the centre moves 0.02 degrees east.
        const GeoPoint under = ToGeo(event->position());
        scale = std::clamp(event->angleDelta().y() > 0 ? scale * 1.25 : scale / 1.25, kMinScale, kMaxScale);
        const GeoPoint after = ToGeo(event->position());
        centre = {centre.lon + under.lon - after.lon, centre.lat + under.lat - after.lat};
        update();
    }

private:
    // Meridians and parallels at a step that keeps about 100 pixels between lines.
    void DrawGrid(QPainter& painter) {
        // Grows tenfold until lines are at least 100 pixels apart or the step reaches 30 degrees
        // or more: at scale 2000 it stops at 0.1 degrees, which is 200 pixels.
        double step = 1e-4;
        while (step * scale < 100 && step < 30) step *= 10;
        const GeoPoint topLeft = ToGeo({0, 0});
        const GeoPoint bottomRight = ToGeo(QPointF(width(), height()));
        painter.setPen(QPen(kGrid, 1));
        // Starts at the multiple of step at or before the left edge, so the lines keep their
        // places on the map while it is panned.
        for (double lon = std::floor(topLeft.lon / step) * step; lon <= bottomRight.lon; lon += step) {
            const double x = ToScreen({lon, 0}).x();
            painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
        for (double lat = std::floor(bottomRight.lat / step) * step; lat <= topLeft.lat; lat += step) {
            const double y = ToScreen({0, lat}).y();
            painter.drawLine(QPointF(0, y), QPointF(width(), y));
        }
    }

    void DrawGeoset(QPainter& painter) {
        QPolygonF polygon;
        for (const GeoShape& shape : geoset->shapes) {
            polygon.resize(static_cast<int>(shape.points.size()));
            for (size_t i = 0; i < shape.points.size(); ++i)
                polygon[static_cast<int>(i)] = ToScreen(shape.points[i]);
            switch (shape.kind) {
                case GeoShape::Kind::kArea:
                    painter.setPen(QPen(kAreaEdge, 1));
                    painter.setBrush(kAreaFill);
                    painter.drawPolygon(polygon);
                    break;
                case GeoShape::Kind::kLine:
                    painter.setPen(QPen(kLine, 1));
                    painter.drawPolyline(polygon);
                    break;
                case GeoShape::Kind::kPoint:
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(kLine);
                    // The radius is in pixels, so a point keeps its size at any scale. front()
                    // needs a point, which the table reader ensures by leaving out empty
                    // geometries.
                    painter.drawEllipse(polygon.front(), 3, 3);
                    break;
            }
        }
        painter.setBrush(Qt::NoBrush);
    }

    bool dragging_ = false;
    QPointF dragFrom_;
    GeoPoint dragCentre_;
};

// Connects the MapView interface to a MapWidget. The widget is a child of the host's widget, which
// owns it by Qt's rules; this class holds a QPointer to it and owns the reader thread.
class QtMapView final : public MapView {
public:
    QtMapView(HWND host, QWidget* parent) : host_(host), widget_(new MapWidget(parent)) {
        auto* layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget_);
        // Gives the widget its size at once, without waiting for the layout to run.
        widget_->setGeometry(parent->rect());
        widget_->show();
    }
    ~QtMapView() override {
        // Destroying a std::thread that is still joinable ends the program, so the view waits for
        // a running read.
        if (reader_.joinable()) reader_.join();
    }

    void LoadGeoset(const std::string& path, std::function<void(bool)> done) override {
        // Assigning over a joinable thread would end the program too. The caller therefore waits
        // here until an earlier read has ended.
        if (reader_.joinable()) reader_.join();
        const unsigned generation = ++state_->generation;
        // The thread and its callback hold these in place of this, so a callback that runs after
        // the view or the widget has gone can notice it and return without calling done.
        QPointer<MapWidget> widget = widget_;
        std::weak_ptr<ViewState> state = state_;
        reader_ = std::thread([path, generation, widget, state, done = std::move(done), host = host_] {
            std::shared_ptr<const Geoset> read;
            if (auto set = ReadGeoset(path)) read = std::make_shared<const Geoset>(std::move(*set));
            zv::win::RunOnUiThread(host, [widget, state, read, generation, done] {
                const auto view = state.lock();
                if (!widget || !view) return;
                // If a second load starts before the first result arrives, the first carries
                // generation 1 against 2 and is not shown; its done is still called.
                if (generation == view->generation) {
                    // A failed read stores null, which removes the geoset shown before.
                    widget->geoset = read;
                    if (read && !view->centred) {
                        widget->centre = {(read->min.lon + read->max.lon) / 2,
                                          (read->min.lat + read->max.lat) / 2};
                        // Fits the longer side of the box to the widget's height: a box of 0.5 by
                        // 0.2 degrees in 600 pixels gives scale 1200. The span is 0 for a single
                        // point and negative when the tables held no shapes; the scale then stays.
                        const double span =
                            std::max(read->max.lon - read->min.lon, read->max.lat - read->min.lat);
                        if (span > 0)
                            widget->scale = std::clamp(widget->height() / span, kMinScale, kMaxScale);
                    }
                    widget->update();
                }
                if (done) done(read != nullptr);
            });
        });
    }

    void SetTool(MapTool tool) override { widget_->tool = tool; }
    MapTool Tool() const override { return widget_->tool; }
    void SetCenter(GeoPoint centre) override {
        // Set even while a read is running, so its result will not move the map. Panning with the
        // mouse does not set this.
        state_->centred = true;
        widget_->centre = centre;
        widget_->update();
    }
    GeoPoint Center() const override { return widget_->centre; }
    void SetScale(double scale) override {
        // Does not mark the view as placed: without a SetCenter, a geoset that arrives later may
        // still change this scale.
        widget_->scale = std::clamp(scale, kMinScale, kMaxScale);
        widget_->update();
    }
    double Scale() const override { return widget_->scale; }

    void SetSymbol(const std::wstring& layer, GeoPoint at, const std::string& imagePath) override {
        Layer& l = widget_->LayerNamed(layer);
        // The path is remembered even if the picture cannot be read, so the same bad path is not
        // tried and logged again at each move.
        if (imagePath != l.symbolPath) {
            l.symbol = LoadSymbol(imagePath);
            l.symbolPath = imagePath;
        }
        l.hasSymbol = true;
        l.symbolAt = at;
        widget_->update();
    }
    void AppendLinePoint(const std::wstring& layer, GeoPoint at) override {
        widget_->LayerNamed(layer).line.push_back(at);
        widget_->update();
    }
    void RemoveLayer(const std::wstring& layer) override {
        // Drops symbol and line together; an unknown name changes nothing. A layer added again
        // under this name goes on top.
        std::erase_if(widget_->layers, [&](const Layer& l) { return l.name == layer; });
        widget_->update();
    }

    bool SaveImage(const std::string& path) override {
        QImage image(widget_->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        widget_->Draw(painter);
        // The painter must let go of the image before it is saved.
        painter.end();
        return image.save(QString::fromStdString(path), "PNG");
    }

private:
    HWND host_;
    QPointer<MapWidget> widget_;
    // What a finished read looks at on the UI thread; gone with the view.
    struct ViewState {
        unsigned generation = 0;
        bool centred = false;  // placed by a caller: a geoset read later does not move the map
    };
    std::shared_ptr<ViewState> state_ = std::make_shared<ViewState>();
    std::thread reader_;
};

}  // namespace

std::unique_ptr<MapView> MapView::Create(HWND host) {
    // The view needs a Qt widget behind the handle to put its own widget in; without one there is
    // no view.
    QWidget* parent = zv::win::WidgetFromHandle(host);
    if (!parent) return nullptr;
    return std::make_unique<QtMapView>(host, parent);
}

}  // namespace zv::mapx
