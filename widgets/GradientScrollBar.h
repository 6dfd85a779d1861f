// A horizontal bar with a gradient track and a thumb, holding an integer Value between Min
// and Max. Setting the value clamps it (first to Max, then to Min), always raises changed()
// (also when the value stays the same) and redraws; setting Min or Max does neither, so a
// value can stand outside a narrowed range until it is set again. Dragging or clicking the
// track sets the value the same way.
#pragma once
#include <QWidget>

namespace sonivex {

class GradientScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientScrollBar(QWidget* parent = nullptr);

    int Value() const { return value_; }
    void setValue(int value);
    int Min() const { return min_; }
    void setMin(int min) { min_ = min; }
    int Max() const { return max_; }
    void setMax(int max) { max_ = max; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int valueAt(int x) const;
    QRect thumbRect() const;

    int value_ = 0;
    int min_ = 0;
    int max_ = 100;
};

}  // namespace sonivex
