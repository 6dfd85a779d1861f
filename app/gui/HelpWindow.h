// The program's help pages in a window of its own, for systems where no browser opens them.
#pragma once
#include <QDialog>

class QTextBrowser;

namespace sonivex {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& page, QWidget* parent = nullptr);
    QTextBrowser* browser = nullptr;
};

// Opens the help pages: in the desktop's browser when one is found, else in a HelpWindow
// (one per owner, raised when already open). Names the file when it is missing.
void ShowHelp(QWidget* owner);

}  // namespace sonivex
