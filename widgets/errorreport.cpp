#include "errorreport.h"

#include "messageboxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

void ErrorReport::show(QWidget* parent, const std::exception& error) {
    // A command that failed half-way may have left the wait cursor on.
    while (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
    MessageBoxes::error(parent, QString::fromUtf8(error.what()));
}

void ErrorReport::showUnknown(QWidget* parent) {
    MessageBoxes::error(parent, QStringLiteral("An unknown error occurred."));
}
