#include "appearance.h"

#include "programicon.h"
#include "programstyle.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

void SetUpAppearance(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Rivalscope"));
    QApplication::setApplicationDisplayName(QStringLiteral("Rivalscope"));
    QApplication::setWindowIcon(ProgramIcon());
    app.setStyle(new ProgramStyle); // the application owns it
    // The windows were laid out for an 8-point sans serif of 11 pixels; Liberation Sans is the nearest
    // that Debian ships with the Czech letters.
    // The portable folder brings the font along, for machines that have no fonts installed.
    const QDir fonts(QApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}
