// The information box with a link: "Sonivex Message", the text, an underlined dark-blue link
// that opens its target with the desktop, and "&OK".
#pragma once
#include <QDialog>

class QLabel;

namespace sonivex {

class FormMessagebox : public QDialog {
    Q_OBJECT
public:
    FormMessagebox(const QString& text, const QString& linkCaption, const QString& linkTarget,
                   QWidget* parent = nullptr);

    QLabel* textLabel() const { return text_; }
    QLabel* linkLabel() const { return link_; }

private:
    QLabel* text_;
    QLabel* link_;
};

}  // namespace sonivex
