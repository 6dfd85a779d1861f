#include "Panels.h"

#include <QCursor>
#include <QMenu>

#include "JobListPanels.h"
#include "ManagerPanel.h"
#include "PlaylistModel.h"
#include "frmEditTag.h"
#include "frmRenamer.h"
#include "frmSettings.h"
#include "frmmain.h"

namespace sonivex {
namespace {

// The manager's playlist as the list the renamer renames. The new paths are gathered and
// go into the playlist together, so that its file is rewritten once per run (a failure to
// write it is reported by the manager tab).
class PlaylistRenameList final : public RenameList {
public:
    explicit PlaylistRenameList(PlaylistModel& playlist) : playlist_(playlist) {}
    QStringList paths() const override {
        QStringList out = playlist_.paths();
        for (const auto& [index, path] : pending_) out[index] = path;
        return out;
    }
    void setPath(int index, const QString& newPath) override { pending_.append({index, newPath}); }
    QString save() override {
        playlist_.setPaths(pending_);
        pending_.clear();
        return QString();
    }

private:
    PlaylistModel& playlist_;
    QList<std::pair<int, QString>> pending_;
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
    manager.openRenamer = [](QWidget* owner, PlaylistModel& playlist) {
        PlaylistRenameList list(playlist);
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
