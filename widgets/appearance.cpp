#include "appearance.h"

#include "programicon.h"
#include "programstyle.h"

#include <QApplication>
#include <QFont>

void SetUpAppearance(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Rivalscope"));
    QApplication::setApplicationDisplayName(QStringLiteral("Rivalscope"));
    QApplication::setWindowIcon(ProgramIcon());
    app.setStyle(new ProgramStyle); // the application owns it
    // The windows were laid out for an 8-point sans serif of 11 pixels; Liberation Sans is the nearest
    // that Debian ships with the Czech letters.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}
