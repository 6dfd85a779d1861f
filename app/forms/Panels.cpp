#include "Panels.h"

#include <QCursor>
#include <QMenu>

#include "JobListPanels.h"
#include "ManagerPanel.h"
#include "PlaylistStore.h"
#include "frmEditTag.h"
#include "frmRenamer.h"
#include "frmSettings.h"
#include "frmmain.h"
#include "mainbas.h"
#include "vbalGrid.h"

namespace sonivex {
namespace {

// The manager tab's rows as the list the renamer renames.
class ManagerRenameList final : public RenameList {
public:
    explicit ManagerRenameList(ManagerPanel& panel) : panel_(panel) {}
    QStringList paths() const override { return panel_.gridPaths(); }
    void setPath(int index, const QString& newPath) override {
        vbalGrid* grid = panel_.gridmp3manage;
        const int row = index + 1;
        grid->setCellText(row, ManagerPanel::ColFileName, GetFileName(newPath));
        grid->setCellText(row, ManagerPanel::ColPath, newPath);
        grid->setRowKey(row, newPath);
    }
    QString save() override {
        if (panel_.loadedPlaylist().isEmpty()) return QString();
        return WritePlaylist(panel_.loadedPlaylist(), panel_.gridPaths());
    }

private:
    ManagerPanel& panel_;
};

}  // namespace

void InstallDialogs(frmmain& window, ManagerPanel& manager) {
    window.openSettings = [](QWidget* owner) { ShowSettings(owner); };
    // One tag editor for the window's life: its close mode carries over between uses.
    manager.openTagEditor = [editor = static_cast<frmEditTag*>(nullptr)](QWidget* owner,
                                                                         const QString& path) mutable {
        if (!editor) editor = new frmEditTag(owner);
        editor->editFile(path);
    };
    manager.openRenamer = [&manager](QWidget* owner) {
        ManagerRenameList list(manager);
        ShowRenamer(list, owner);
    };
}

void InstallPanels(frmmain& window, const QStringList& addToJobLists) {
    auto* manager = new ManagerPanel;
    window.setPanel(0, manager);
    QObject::connect(manager, &ManagerPanel::popupRequested, &window, [&window](const QString& name) {
        if (QMenu* menu = window.popupMenu(name)) menu->popup(QCursor::pos());
    });
    QObject::connect(&window, &frmmain::menuItemChosen, manager, &ManagerPanel::menuItemChosen);
    InstallDialogs(window, *manager);

    JobListPanel* jobs[3] = {new ConvertPanel, new SplitPanel, new JoinPanel};
    for (int i = 0; i < 3; ++i) {
        window.setPanel(i + 1, jobs[i]);
        for (const QString& path : addToJobLists) jobs[i]->addRow(path);
    }
    window.SelectTab(window.currentTab());
}

}  // namespace sonivex
