// Puts the subsystems' tab panels into the main window and connects its popup menus.
#pragma once
#include <QStringList>

namespace sonivex {

class frmmain;
class ManagerPanel;

// Creates the manager, convert, split and join panels, installs them, and routes the manager's
// popup menus. `addToJobLists` are files put into the convert, split and join lists at once
// (used by screenshots).
void InstallPanels(frmmain& window, const QStringList& addToJobLists = {});

// Connects the settings dialog to the window and the tag editor and renamer to the manager tab.
void InstallDialogs(frmmain& window, ManagerPanel& manager);

}  // namespace sonivex
