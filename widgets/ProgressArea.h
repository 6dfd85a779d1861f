// A widget showing one percentage bar (DrawProgress); redrawn only when its value changes.
#pragma once
#include <QColor>
#include <QImage>
#include <QWidget>

namespace sonivex {

// The bar colour of every job window, RGB(16, 80, 128).
inline const QColor kJobBarColour(16, 80, 128);

class ProgressArea : public QWidget {
    Q_OBJECT
public:
    explicit ProgressArea(QWidget* parent = nullptr);

    void setProgress(double percent, const QColor& colour = kJobBarColour);
    double progress() const { return percent_; }
    // The picture as last drawn, for tests and screenshots.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double percent_ = 0;
    QColor colour_ = kJobBarColour;
};

}  // namespace sonivex
