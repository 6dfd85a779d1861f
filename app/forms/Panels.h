// Puts the subsystems' tab panels into the main window and connects its popup menus.
#pragma once
#include <QStringList>

namespace sonivex {

class frmmain;

// Creates the manager, convert, split, join and CD panels, installs them, and routes the manager's
// popup menus. `addToJobLists` are files put into the convert, split and join lists at once
// (used by screenshots).
void InstallPanels(frmmain& window, const QStringList& addToJobLists = {});

}  // namespace sonivex
