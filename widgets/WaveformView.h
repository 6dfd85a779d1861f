// A sound's waveform with a segment's start and end as two markers: the peak envelope per
// pixel column, silences shaded, and an overview of the whole sound along the bottom. Drag a
// marker to move it (the start never passes the end), click elsewhere to hear from there,
// wheel to zoom around the pointer (a whole sound .. about a second across), shift+wheel or a
// drag on the overview or the waveform to scroll. Left and Right move the selected marker
// by a hundredth of a second (with Shift, by a second). Without a waveform it shows a text.
#pragma once
#include <QWidget>

#include <memory>

#include "WaveformPeaks.h"

namespace sonivex {

class WaveformView final : public QWidget {
    Q_OBJECT
public:
    enum class Marker { Start, End };
    explicit WaveformView(QWidget* parent = nullptr);

    // Shows `peaks`, the whole sound across the width.
    void setPeaks(std::shared_ptr<const WaveformPeaks> peaks);
    // No waveform: `text` in the area ("" for an empty area).
    void setMessage(const QString& text);
    const WaveformPeaks* peaks() const { return peaks_.get(); }
    QString message() const { return message_; }

    void setMarkers(double startSeconds, double endSeconds);
    double marker(Marker m) const { return m == Marker::Start ? start_ : end_; }
    Marker selectedMarker() const { return selected_; }

    // The part shown: its first second and its length, kept within the sound and the zoom limits.
    void setView(double firstSecond, double seconds);
    double viewStart() const { return viewStart_; }
    double viewSeconds() const { return viewSeconds_; }
    // The time at x in the waveform, and the x of a time.
    double timeAt(double x) const;
    double xAt(double seconds) const;
    // The strip along the bottom that shows the whole sound.
    QRect overviewRect() const;

    static constexpr double kShortestView = 1.0;

signals:
    // A marker was dragged or stepped with the keys to `seconds`.
    void markerMoved(WaveformView::Marker marker, double seconds);
    // A click, not a drag, at `seconds`.
    void clicked(double seconds);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Pending, Marker, Pan, Overview };
    double totalSeconds() const;
    void moveMarker(Marker m, double seconds);
    void centreViewAt(double x);
    // The marker whose line is within a few pixels of x, nearest first; false when none.
    bool markerNear(double x, Marker& m) const;
    void paintEnvelope(class QPainter& p, const QRect& area, double first, double seconds) const;

    std::shared_ptr<const WaveformPeaks> peaks_;
    QString message_;
    double start_ = 0, end_ = 0;
    Marker selected_ = Marker::Start;
    double viewStart_ = 0, viewSeconds_ = 0;
    Drag drag_ = Drag::None;
    Marker dragged_ = Marker::Start;
    QPoint pressAt_;
    double pressViewStart_ = 0;
};

}  // namespace sonivex
