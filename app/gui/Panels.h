// Puts the subsystems' tab panels into the main window, connects its popup menus, keys and
// drops, and keeps what the window remembers between runs.
#pragma once
#include <QStringList>

namespace sonivex {

class frmmain;
class ManagerPanel;

// Creates the manager, convert, split, join and CD panels, installs them, and routes the manager's
// popup menus, Ctrl+O, the Delete key and file drops. `addToJobLists` are files put into the
// convert, split and join lists at once (used by screenshots). `quiet` opens the mixer
// without telling that it cannot (screenshots never wait on a message).
void InstallPanels(frmmain& window, const QStringList& addToJobLists = {}, bool quiet = false);

// The suffixes each job tab's list takes (1 convert, 2 split, 3 join).
QStringList JobListSuffixes(int tab);

// Adds dropped files and folders to job tab `tab` as its Add button adds files; files the list
// does not take are named in one message.
void AddDroppedToJobList(frmmain& window, int tab, const QStringList& paths);

// Restores the remembered tab and each job tab's output format; places the window at its
// remembered position when that is still on a screen, else centres it.
void RestoreWindowState(frmmain& window);
// Stores the window position, the tab shown and each job tab's output folder and format.
void RememberWindowState(const frmmain& window);

// Connects the settings dialog to the window and the tag editor and renamer to the manager tab.
void InstallDialogs(frmmain& window, ManagerPanel& manager);

}  // namespace sonivex
