// A one-line label that ends its text in "…" when it does not fit and then shows the whole
// text as its tooltip. text() keeps the whole text.
#pragma once
#include <QLabel>

namespace sonivex {

class ElidingLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);
    // Whether the text is cut at the label's current width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;
};

}  // namespace sonivex
