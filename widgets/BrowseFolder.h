// The folder picker: a folder-only dialog starting in the last-used add folder.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace sonivex {

// The chosen folder, or "" when cancelled. Does not change LastAddFolder; callers do.
QString BrowseFolder(QWidget* owner = nullptr);

// Replaces the dialog (tests answer with a folder); an empty function restores it.
void SetBrowseFolderHandler(std::function<QString()> handler);

}  // namespace sonivex
