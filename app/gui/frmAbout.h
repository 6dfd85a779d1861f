// The about window: picture, version line, notices, the web page and support mail links.
#pragma once
#include <QDialog>

class QLabel;

namespace sonivex {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QLabel* versionLabel() const { return version_; }

private:
    QLabel* version_;
};

}  // namespace sonivex
