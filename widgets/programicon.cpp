/*
 * Loads the program icon from an SVG in Qt's resource system.
 */
#include "programicon.h"

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/rivalscope/rivalscope.svg")); }
