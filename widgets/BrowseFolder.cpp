#include "BrowseFolder.h"

#include <QFileDialog>

#include "Settings.h"
#include "mainbas.h"

namespace sonivex {
namespace {
std::function<QString()>& handler() {
    static std::function<QString()> h;
    return h;
}
}  // namespace

void SetBrowseFolderHandler(std::function<QString()> h) { handler() = std::move(h); }

QString BrowseFolder(QWidget* owner) {
    if (handler()) return handler()();
    return QFileDialog::getExistingDirectory(owner, QString(),
                                             RemoveBackslash(programValues().lastAddFolder),
                                             QFileDialog::ShowDirsOnly);
}

}  // namespace sonivex
