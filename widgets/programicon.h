#pragma once

#include <QIcon>

// The program's own icon, for the window icon of every window and the about window's picture.
QIcon ProgramIcon();
