/*
 * Shows the program's help pages, first by handing the index page to the desktop and otherwise in
 * a HelpWindow, a dialog with a text browser on that page and a Close button. ShowHelp checks that
 * the page exists, then reuses a HelpWindow already owned by the same widget or makes a new one.
 */
#include "HelpWindow.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "AppIdentity.h"
#include "DefaultFont.h"
#include "Prompt.h"

namespace sonivex {

HelpWindow::HelpWindow(const QString& page, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Sonivex Help"));
    // The dialog deletes itself when closed, so after that ShowHelp finds no child and makes a new
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    browser = new QTextBrowser(this);
    // Links between the help pages stay in this window; links out go to the desktop.
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl::fromLocalFile(page));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser, 1);
    layout->addWidget(buttons);
    ApplyDefaultFont(this);
    resize(640, 560);
    browser->setFocus();
}

void ShowHelp(QWidget* owner) {
    const QString page = installedDataFolder() + QStringLiteral("/help/index.html");
    // A missing page is reported with its full path and nothing opens.
    if (!QFileInfo(page).isFile()) {
        inform(QStringLiteral("Sonivex could not open %1: the file is missing.").arg(page), PromptIcon::Warning,
               QStringLiteral("Sonivex"));
        return;
    }
    // When the desktop opens the page, no window is made here.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(page))) return;
    // Only a direct child of the owner counts; with no owner a new window is made each time.
    auto* open = owner ? owner->findChild<HelpWindow*>(QStringLiteral("HelpWindow"), Qt::FindDirectChildrenOnly)
                       : nullptr;
    if (!open) {
        open = new HelpWindow(page, owner);
        open->setWindowFlag(Qt::Window);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

}  // namespace sonivex
