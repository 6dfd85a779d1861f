// Files and folders dragged from a file manager onto a widget: the widget accepts drags that
// carry local files and hands the dropped paths to a callback. Item views take the drop on
// their viewport.
#pragma once
#include <QStringList>
#include <functional>

class QWidget;

namespace sonivex {

using FileDropHandler = std::function<void(const QStringList& paths)>;

// Makes `target` accept drops of local files; `onDrop` receives their paths in drop order.
// The handler object is a child of `target`.
void AcceptFileDrops(QWidget* target, FileDropHandler onDrop);

}  // namespace sonivex
