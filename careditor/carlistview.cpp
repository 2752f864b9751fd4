#include "carlistview.h"

#include <QKeyEvent>
#include <QMouseEvent>

CarListView::CarListView(QWidget* parent) : QTreeWidget(parent) {}

void CarListView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        leftPressed = true; // a click on empty space has already cleared the selection
    }
}

void CarListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && leftPressed) {
        leftPressed = false;
        emit clickCompleted();
    }
}

void CarListView::keyReleaseEvent(QKeyEvent* event) {
    QTreeWidget::keyReleaseEvent(event);
    // A held key repeats its press, not its release: only the real release counts.
    if (!event->isAutoRepeat()) {
        emit keyReleased();
    }
}
