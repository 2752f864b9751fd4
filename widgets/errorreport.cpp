#include "errorreport.h"

#include "messageboxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

namespace {

// A command that failed half-way may have left the wait cursor on, even several of them.
void resetWaitCursor() {
    while (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace

void ErrorReport::show(QWidget* parent, const std::exception& error) {
    resetWaitCursor();
    MessageBoxes::error(parent, QString::fromUtf8(error.what()));
}

void ErrorReport::showUnknown(QWidget* parent) {
    resetWaitCursor();
    MessageBoxes::error(parent, QStringLiteral("An unknown error occurred."));
}
