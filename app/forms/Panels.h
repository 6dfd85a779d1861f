// Puts the subsystems' tab panels into the main window and connects its popup menus.
#pragma once
#include <QStringList>

namespace sonivex {

class frmmain;

// Creates the manager, convert, split and join panels, installs them, and routes the manager's
// popup menus. `addToJobLists` are files put into the convert, split and join lists at once
// (used by screenshots). `quiet` opens the mixer without telling that it cannot (screenshots
// never wait on a message).
void InstallPanels(frmmain& window, const QStringList& addToJobLists = {}, bool quiet = false);

}  // namespace sonivex
