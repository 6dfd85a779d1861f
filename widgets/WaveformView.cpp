#include "WaveformView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace sonivex {

namespace {
constexpr int kOverviewHeight = 10;
constexpr int kMarkerReach = 5;      // pixels either side of a marker that grab it
constexpr double kZoomStep = 0.8;    // the part shown per wheel notch towards the pointer
const QColor kBackground(0, 0, 0);
const QColor kWave(0, 200, 0);
const QColor kSegment(0, 60, 0);
const QColor kSilence(60, 60, 90);
const QColor kStartColour(80, 255, 80);
const QColor kEndColour(255, 90, 90);
}  // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("Drag the markers to set the segment, click to hear from there, wheel to zoom"));
}

double WaveformView::totalSeconds() const { return peaks_ ? peaks_->seconds() : 0.0; }

void WaveformView::setPeaks(std::shared_ptr<const WaveformPeaks> peaks) {
    peaks_ = std::move(peaks);
    message_.clear();
    viewStart_ = 0;
    viewSeconds_ = totalSeconds();
    drag_ = Drag::None;
    update();
}

void WaveformView::setMessage(const QString& text) {
    peaks_.reset();
    message_ = text;
    viewStart_ = viewSeconds_ = 0;
    drag_ = Drag::None;
    update();
}

void WaveformView::setMarkers(double startSeconds, double endSeconds) {
    start_ = startSeconds;
    end_ = std::max(startSeconds, endSeconds);
    update();
}

void WaveformView::setView(double firstSecond, double seconds) {
    const double total = totalSeconds();
    viewSeconds_ = std::clamp(seconds, std::min(kShortestView, total), total);
    viewStart_ = std::clamp(firstSecond, 0.0, total - viewSeconds_);
    update();
}

QRect WaveformView::overviewRect() const { return {0, height() - kOverviewHeight, width(), kOverviewHeight}; }

double WaveformView::timeAt(double x) const { return width() > 0 ? viewStart_ + x * viewSeconds_ / width() : 0.0; }

double WaveformView::xAt(double seconds) const {
    return viewSeconds_ > 0 ? (seconds - viewStart_) * width() / viewSeconds_ : 0.0;
}

void WaveformView::paintEnvelope(QPainter& p, const QRect& area, double first, double seconds) const {
    const double mid = area.top() + area.height() / 2.0;
    const double scale = (area.height() / 2.0 - 1) / 32768.0;
    const long long bins = peaks_->bins();
    p.setPen(kWave);
    for (int x = 0; x < area.width(); ++x) {
        const long long from = std::clamp(peaks_->binAt(first + x * seconds / area.width()), 0LL, bins);
        const long long to = std::clamp(std::max(from + 1, peaks_->binAt(first + (x + 1) * seconds / area.width())), 0LL, bins);
        if (from >= to) continue;
        const auto low = *std::min_element(peaks_->low.begin() + from, peaks_->low.begin() + to);
        const auto high = *std::max_element(peaks_->high.begin() + from, peaks_->high.begin() + to);
        p.drawLine(QPointF(area.left() + x + 0.5, mid - high * scale), QPointF(area.left() + x + 0.5, mid - low * scale));
    }
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    if (!peaks_) {
        p.setPen(QColor(210, 210, 210));
        const QRect text = rect().adjusted(6, 2, -6, -2);
        p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }
    const QRect wave(0, 0, width(), height() - kOverviewHeight);
    auto span = [&](double from, double to, const QColor& colour) {
        const double x0 = std::max(0.0, xAt(from)), x1 = std::min(double(width()), xAt(to));
        if (x1 > x0) p.fillRect(QRectF(x0, wave.top(), std::max(1.0, x1 - x0), wave.height()), colour);
    };
    span(start_, end_, kSegment);
    for (const WaveformPeaks::Span& s : peaks_->silences) span(s.start, s.end, kSilence);
    paintEnvelope(p, wave, viewStart_, viewSeconds_);
    for (Marker m : {Marker::Start, Marker::End}) {
        const double x = std::round(xAt(marker(m))) + 0.5;
        if (x < -2 || x > width() + 2) continue;
        p.setPen(QPen(m == Marker::Start ? kStartColour : kEndColour, m == selected_ && hasFocus() ? 3 : 1));
        p.drawLine(QPointF(x, wave.top()), QPointF(x, wave.bottom()));
        const double dir = m == Marker::Start ? 1 : -1;  // the handle points into the segment
        p.setBrush(m == Marker::Start ? kStartColour : kEndColour);
        p.drawPolygon(QPolygonF({QPointF(x, 0), QPointF(x + 6 * dir, 0), QPointF(x, 6)}));
    }
    // The overview: the whole sound, the part shown framed.
    const QRect over = overviewRect();
    p.fillRect(over, QColor(20, 20, 20));
    paintEnvelope(p, over, 0, totalSeconds());
    const double total = std::max(totalSeconds(), 1e-9);
    p.setPen(QColor(230, 230, 230));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(viewStart_ * width() / total, over.top(), std::max(2.0, viewSeconds_ * width() / total - 1), over.height() - 1));
}

bool WaveformView::markerNear(double x, Marker& m) const {
    const double toStart = std::abs(xAt(start_) - x), toEnd = std::abs(xAt(end_) - x);
    if (std::min(toStart, toEnd) > kMarkerReach) return false;
    // Markers on top of each other: the end goes right, the start left.
    if (toStart == toEnd) m = x > xAt(end_) ? Marker::End : Marker::Start;
    else m = toStart < toEnd ? Marker::Start : Marker::End;
    return true;
}

void WaveformView::moveMarker(Marker m, double seconds) {
    const double t = m == Marker::Start ? std::clamp(seconds, 0.0, end_) : std::clamp(seconds, start_, totalSeconds());
    (m == Marker::Start ? start_ : end_) = t;
    selected_ = m;
    update();
    emit markerMoved(m, t);
}

void WaveformView::centreViewAt(double x) {
    const double total = totalSeconds();
    if (width() > 0) setView(x * total / width() - viewSeconds_ / 2, viewSeconds_);
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    if (!peaks_ || event->button() != Qt::LeftButton) return;
    pressAt_ = event->position().toPoint();
    pressViewStart_ = viewStart_;
    if (overviewRect().contains(pressAt_)) {
        drag_ = Drag::Overview;
        centreViewAt(event->position().x());
    } else if (markerNear(event->position().x(), dragged_)) {
        drag_ = Drag::Marker;
        selected_ = dragged_;
        update();
    } else {
        drag_ = Drag::Pending;
    }
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    switch (drag_) {
        case Drag::Overview: centreViewAt(x); break;
        case Drag::Marker: moveMarker(dragged_, timeAt(std::clamp(x, 0.0, double(width())))); break;
        case Drag::Pending:
            if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) break;
            drag_ = Drag::Pan;
            [[fallthrough]];
        case Drag::Pan:
            if (width() > 0) setView(pressViewStart_ - (x - pressAt_.x()) * viewSeconds_ / width(), viewSeconds_);
            break;
        case Drag::None: break;
    }
}

void WaveformView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Drag was = drag_;
    drag_ = Drag::None;
    if (was == Drag::Pending) emit clicked(std::clamp(timeAt(event->position().x()), 0.0, totalSeconds()));
}

void WaveformView::wheelEvent(QWheelEvent* event) {
    if (!peaks_) return;
    const QPoint angle = event->angleDelta();
    const double notches = (angle.y() != 0 ? angle.y() : angle.x()) / 120.0;
    if (notches == 0) return;
    event->accept();
    if (event->modifiers() & Qt::ShiftModifier || angle.y() == 0) {
        setView(viewStart_ - notches * viewSeconds_ / 10, viewSeconds_);
        return;
    }
    const double x = event->position().x();
    const double pointed = timeAt(x);
    const double seconds = std::clamp(viewSeconds_ * std::pow(kZoomStep, notches), std::min(kShortestView, totalSeconds()), totalSeconds());
    viewSeconds_ = seconds;  // the start follows from the time that stays under the pointer
    setView(pointed - x * seconds / std::max(1, width()), seconds);
}

void WaveformView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!peaks_ || (key != Qt::Key_Left && key != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const double step = (event->modifiers() & Qt::ShiftModifier ? 1.0 : 0.01) * (key == Qt::Key_Left ? -1 : 1);
    moveMarker(selected_, marker(selected_) + step);
    // The moved marker stays in sight.
    const double t = marker(selected_);
    if (t < viewStart_ || t > viewStart_ + viewSeconds_) setView(t - viewSeconds_ / 2, viewSeconds_);
}

}  // namespace sonivex
