#include "FileDrop.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace sonivex {
namespace {

QStringList localPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    return paths;
}

class FileDropFilter final : public QObject {
public:
    FileDropFilter(QWidget* owner, FileDropHandler onDrop) : QObject(owner), onDrop_(std::move(onDrop)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (localPaths(drag->mimeData()).isEmpty()) return false;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = localPaths(drop->mimeData());
            if (paths.isEmpty()) return false;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            onDrop_(paths);
            return true;
        }
        default:
            return false;
        }
    }

private:
    FileDropHandler onDrop_;
};

}  // namespace

void AcceptFileDrops(QWidget* target, FileDropHandler onDrop) {
    QWidget* surface = target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) surface = area->viewport();
    target->setAcceptDrops(true);
    surface->setAcceptDrops(true);
    surface->installEventFilter(new FileDropFilter(target, std::move(onDrop)));
}

}  // namespace sonivex
