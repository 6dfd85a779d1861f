/*
 * Builds the main window's five tab panels: the manager in tab 0, the convert, split and join job
 * lists in tabs 1 to 3, and the CD panel in tab 4. The manager's popup requests open the window's
 * named menu at the mouse, and the window's menu choices go back to the manager.
 */
#include "Panels.h"

#include <QCursor>
#include <QMenu>

#include "CdPanel.h"
#include "JobListPanels.h"
#include "ManagerPanel.h"
#include "frmmain.h"

namespace sonivex {

void InstallPanels(frmmain& window, const QStringList& addToJobLists) {
    auto* manager = new ManagerPanel;
    window.setPanel(0, manager);
    QObject::connect(manager, &ManagerPanel::popupRequested, &window, [&window](const QString& name) {
        if (QMenu* menu = window.popupMenu(name)) menu->popup(QCursor::pos());
    });
    QObject::connect(&window, &frmmain::menuItemChosen, manager, &ManagerPanel::menuItemChosen);

    JobListPanel* jobs[3] = {new ConvertPanel, new SplitPanel, new JoinPanel};
    for (int i = 0; i < 3; ++i) {
        window.setPanel(i + 1, jobs[i]);
        // Every path goes into all three job lists, so two paths give each list two rows.
        for (const QString& path : addToJobLists) jobs[i]->addRow(path);
    }
    window.setPanel(4, new CdPanel);
    window.SelectTab(window.currentTab());
}

}  // namespace sonivex
