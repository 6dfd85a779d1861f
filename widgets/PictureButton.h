// Picture buttons of the skin: an up, a hover and a pressed picture; a tab button shows its
// down picture while its tab is current. They take keyboard focus (Tab), show it with a frame
// in the skin's accent colour, and Space or Enter press them as a click would. A disabled
// button is drawn faded and still shows its tooltip.
#pragma once
#include <QAbstractButton>
#include <QPixmap>

namespace sonivex {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QPixmap& up, const QPixmap& hover, const QPixmap& down, QWidget* parent = nullptr);
    // A button of the skin with `caption` drawn on its three pictures, at `geometry` in `parent`.
    static PictureButton* skinned(const QString& caption, const QRect& geometry, QWidget* parent, const QString& name);

    // Tab buttons stay down while selected.
    void setDown(bool down);
    bool isShownDown() const { return shownDown_; }
    QSize sizeHint() const override { return up_.size() / up_.devicePixelRatio(); }

signals:
    // Emitted when the mouse goes down on the button (tab buttons and popup menus act then).
    void mouseDown();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QPixmap up_, hover_, down_;
    bool hovered_ = false;
    bool shownDown_ = false;
};

}  // namespace sonivex
