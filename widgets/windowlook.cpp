/*
 * Small window helpers: centring a window on the primary screen's available area, and recolouring
 * a widget's text through its palette.
 */
#include "windowlook.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& window) {
    // Without a primary screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

void SetTextColour(QWidget& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}
