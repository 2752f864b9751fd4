/*
 * Watches a widget's drag and drop events through an event filter. It accepts drags carrying from
 * one up to maxFiles local files, or any number when maxFiles is 0, and emits dropped with those
 * files once the event loop runs again after the drop.
 */
#include "filedrops.h"

#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// The filter has the target as its parent, so it is deleted with that widget.
FileDrops::FileDrops(QWidget* target, int most) : QObject(target), maxFiles(most) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QStringList FileDrops::localFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

bool FileDrops::takes(const QMimeData* data) const {
    // With maxFiles 2, three local files are refused; non-local URLs are not counted, so one local
    // file among five remote ones is taken.
    const qsizetype count = localFiles(data).size();
    return count > 0 && (maxFiles == 0 || count <= maxFiles);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (takes(drag->mimeData())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Drag enters and moves are consumed here whether taken or not, so the widget's own drag
        // handlers never see them.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!takes(drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        const QStringList files = localFiles(drop->mimeData());
        // The files are copied into the queued call, so the slot runs after the drop event has
        // returned.
        QMetaObject::invokeMethod(
            this, [this, files] { emit dropped(files); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
