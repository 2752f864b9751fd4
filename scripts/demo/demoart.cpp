/*
 * Paints the 800 by 600 demo picture of a car in layers, each covering the ones before it: a sky,
 * hills and road chosen by the car's scene, the car's body in one of four shapes, its name, and a
 * dark panel of three value bars. The bars lie on the rows ScanWindow gives for regular or bonus
 * cars and end at the columns passed in, so a scan of the finished picture can find their ends.
 * The panel's other drawing is kept dark so it stays apart from the bars.
 */
#include "demoart.h"

#include "performancescan.h"
#include "pictureimport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>

namespace {

// drawPanel fills 2 * 6 = 12 rows starting 6 above the scan row; the scale's track at y+8 and y+9
// stays clear of them.
constexpr int barHalfHeight = 6; // rows y-6 .. y+5

// The colours and sky details of one backdrop; drawBackdrop blends the hills toward skyHorizon for
// the far range.
struct Scene {
    QColor skyTop;
    QColor skyHorizon;
    QColor hills;
    bool sun;
    bool clouds;
    bool stars;
};

// Indexed by the car's scene value cast to size_t, so that value must be 0 to 3.
const std::array<Scene, 4> scenes = {{
    {QColor(58, 122, 201), QColor(190, 222, 245), QColor(92, 138, 118), false, true, false},  // clear day
    {QColor(52, 38, 104), QColor(250, 160, 92), QColor(78, 52, 92), true, false, false},      // sunset
    {QColor(16, 28, 66), QColor(52, 132, 150), QColor(22, 46, 64), false, false, true},       // dusk
    {QColor(120, 160, 210), QColor(252, 214, 180), QColor(150, 130, 150), true, true, false}, // morning
}};

// Row labels in the order of ScanWindow's rows: index i labels rows[i].
const std::array<const char*, 3> valueLabels = {"Rychlost", "Akcelerace", "Řízení"};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QFont font(int pixels, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel size rather than a point size, so the text's height in image pixels is fixed.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void drawBackdrop(QPainter& p, const Scene& scene) {
    // The sky reaches down to the horizon at y 430; the kerb and the road fill the 170 rows below
    // it.
    constexpr double horizon = 430;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, scene.skyTop);
    sky.setColorAt(1, scene.skyHorizon);
    p.fillRect(QRectF(0, 0, importedWidth, horizon), sky);

    // Two ranges of hills; the far one fades into the sky.
    auto range = [&](double base, double height, double phase, const QColor& colour) {
        QPainterPath path;
        path.moveTo(0, horizon);
        for (int x = 0; x <= importedWidth; x += 10) {
            // t runs from 0 to 1 across the width. The bracket ranges from 0.55-0.30-0.15 = 0.10
            // to 0.55+0.45 = 1.00, so a crest lies between base-height and base-0.1*height: for
            // the far range (height 110) that is between y 320 and 419.
            const double t = x / 800.0;
            const double y = base - height * (0.55 + 0.30 * std::sin(t * 7.0 + phase) +
                                              0.15 * std::sin(t * 17.0 + phase * 2));
            path.lineTo(x, y);
        }
        // Going down the right edge and back along the horizon closes the range into a shape that
        // can be filled.
        path.lineTo(importedWidth, horizon);
        path.closeSubpath();
        p.fillPath(path, colour);
    };
    QColor far = scene.hills;
    // An even mix of the hills and horizon colours: for the clear day, (92,138,118) and
    // (190,222,245) give about (141,180,182).
    far.setRgbF(far.redF() * 0.5f + scene.skyHorizon.redF() * 0.5f,
                far.greenF() * 0.5f + scene.skyHorizon.greenF() * 0.5f,
                far.blueF() * 0.5f + scene.skyHorizon.blueF() * 0.5f);
    // Something in the empty sky: a low sun, clouds or a few stars.
    p.setPen(Qt::NoPen);
    // Drawn before the hills, so the ranges cover the lower part of the sun's 130-pixel glow,
    // which reaches down to the horizon at 300+130 = 430.
    if (scene.sun) {
        const QPointF sun(250, 300);
        QRadialGradient glow(sun, 130);
        glow.setColorAt(0, QColor(255, 246, 210, 255));
        // The steep step between 0.28 and 0.32 gives the sun a fairly sharp disc edge, about 36 to
        // 42 pixels from the centre, inside the fading glow.
        glow.setColorAt(0.28, QColor(255, 230, 170, 230));
        glow.setColorAt(0.32, QColor(255, 210, 150, 110));
        glow.setColorAt(1, QColor(255, 200, 150, 0));
        p.setBrush(glow);
        p.drawEllipse(sun, 130, 130);
    }
    if (scene.clouds) {
        p.setBrush(QColor(255, 255, 255, 200));
        for (const QPointF c : {QPointF(120, 90), QPointF(330, 150), QPointF(40, 220)}) {
            // Each cloud is one flat ellipse with two rounder puffs above it.
            p.drawEllipse(c, 58, 18);
            p.drawEllipse(c + QPointF(-22, -10), 30, 22);
            p.drawEllipse(c + QPointF(18, -14), 34, 26);
        }
    }
    if (scene.stars) {
        p.setBrush(QColor(255, 255, 240, 200));
        for (int i = 0; i < 40; ++i) {
            // fmod spreads the 40 stars over x 20 to 780 and y 12 to 242 without any random
            // source, so every picture gets the same sky; every third star is larger.
            const double x = std::fmod(i * 137.5, 760.0) + 20;
            const double y = std::fmod(i * 71.3, 230.0) + 12;
            p.drawEllipse(QPointF(x, y), i % 3 == 0 ? 1.6 : 1.0, i % 3 == 0 ? 1.6 : 1.0);
        }
    }

    // The far range is painted first, so the near, lower range covers it.
    range(horizon, 110, 1.3, far);
    range(horizon, 60, 4.1, scene.hills);

    // Road: kerb, asphalt, lane marks.
    p.fillRect(QRectF(0, horizon, importedWidth, 8), QColor(200, 200, 196));
    QLinearGradient asphalt(0, horizon + 8, 0, importedHeight);
    asphalt.setColorAt(0, QColor(74, 76, 82));
    asphalt.setColorAt(1, QColor(30, 31, 36));
    p.fillRect(QRectF(0, horizon + 8, importedWidth, importedHeight - horizon - 8), asphalt);
    // Marks 60 pixels long every 110 pixels, starting left of the edge so the first one is cut
    // off.
    for (int x = -20; x < importedWidth; x += 110) {
        p.fillRect(QRectF(x, 522, 60, 5), QColor(220, 214, 180));
    }
}

QPainterPath bodyOutline(DemoShape shape) {
    // The car faces right; x runs from the rear bumper (80) to the nose (720), the sill is at y 462.
    QPainterPath body;
    switch (shape) {
    case DemoShape::Coupe:
        body.moveTo(84, 462);
        body.lineTo(84, 402);
        body.cubicTo(86, 386, 104, 376, 150, 372);
        body.cubicTo(200, 340, 250, 308, 320, 304);
        body.lineTo(440, 304);
        body.cubicTo(480, 306, 510, 340, 540, 366);
        body.cubicTo(620, 372, 690, 380, 712, 402);
        body.cubicTo(722, 416, 722, 444, 712, 462);
        break;
    case DemoShape::Fastback:
        body.moveTo(82, 462);
        body.lineTo(82, 396);
        body.cubicTo(84, 384, 96, 378, 120, 374);
        body.cubicTo(210, 340, 280, 300, 360, 298);
        body.lineTo(430, 298);
        body.cubicTo(470, 300, 506, 340, 536, 364);
        body.cubicTo(630, 372, 694, 382, 714, 404);
        body.cubicTo(724, 420, 722, 446, 714, 462);
        break;
    case DemoShape::Hatch:
        body.moveTo(100, 462);
        body.lineTo(96, 360);
        body.cubicTo(98, 316, 130, 290, 200, 286);
        body.lineTo(420, 288);
        body.cubicTo(462, 292, 500, 336, 528, 362);
        body.cubicTo(610, 368, 676, 378, 700, 402);
        body.cubicTo(712, 420, 710, 446, 700, 462);
        break;
    case DemoShape::Wedge:
        body.moveTo(80, 462);
        body.lineTo(80, 386);
        body.cubicTo(82, 376, 92, 372, 130, 370);
        body.cubicTo(220, 346, 290, 312, 370, 310);
        body.lineTo(420, 312);
        body.cubicTo(450, 318, 480, 346, 516, 370);
        body.lineTo(704, 404);
        body.cubicTo(724, 410, 728, 440, 716, 462);
        break;
    }
    // Closing the path returns from the lower end of the nose along the sill to the starting
    // point.
    body.closeSubpath();
    return body;
}

QPainterPath windowOutline(DemoShape shape) {
    QPainterPath glass;
    switch (shape) {
    case DemoShape::Coupe:
        glass.moveTo(176, 370);
        glass.cubicTo(222, 340, 262, 318, 322, 315);
        glass.lineTo(436, 315);
        glass.cubicTo(466, 318, 492, 344, 514, 366);
        break;
    case DemoShape::Fastback:
        glass.moveTo(160, 370);
        glass.cubicTo(230, 340, 292, 310, 362, 309);
        glass.lineTo(428, 309);
        glass.cubicTo(460, 312, 488, 342, 510, 364);
        break;
    case DemoShape::Hatch:
        glass.moveTo(112, 356);
        glass.cubicTo(116, 318, 140, 300, 204, 298);
        glass.lineTo(416, 300);
        glass.cubicTo(452, 304, 482, 338, 504, 362);
        break;
    case DemoShape::Wedge:
        glass.moveTo(190, 368);
        glass.cubicTo(250, 346, 300, 322, 370, 321);
        glass.lineTo(416, 323);
        glass.cubicTo(440, 328, 466, 350, 490, 368);
        break;
    }
    // Each window is an open curve along its top edge; closing it adds its straight lower edge.
    glass.closeSubpath();
    return glass;
}

void drawWheel(QPainter& p, QPointF centre) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 22, 26));
    // A tyre of radius 50, a darker band at 42, then the rim at 34.
    p.drawEllipse(centre, 50, 50);
    p.setBrush(QColor(44, 44, 50));
    p.drawEllipse(centre, 42, 42);

    // The focal point sits 8 pixels left of and 10 above the centre, which puts the rim's
    // brightest spot at its upper left.
    QRadialGradient rim(centre, 34, centre - QPointF(8, 10));
    rim.setColorAt(0, QColor(238, 240, 244));
    rim.setColorAt(0.7, QColor(170, 174, 182));
    rim.setColorAt(1, QColor(110, 114, 122));
    p.setBrush(rim);
    p.drawEllipse(centre, 34, 34);

    p.setBrush(QColor(60, 62, 70));
    // Five openings 72 degrees apart, turned by 36 degrees; save and restore undo each rotation
    // before the next one.
    for (int i = 0; i < 5; ++i) {
        // Dark openings between the spokes.
        p.save();
        p.translate(centre);
        p.rotate(i * 72.0 + 36.0);
        QPainterPath hole;
        hole.moveTo(0, -9);
        hole.lineTo(-9, -28);
        hole.quadTo(0, -32, 9, -28);
        hole.closeSubpath();
        p.drawPath(hole);
        p.restore();
    }
    p.setBrush(QColor(200, 204, 210));
    p.drawEllipse(centre, 8, 8);
    p.setBrush(QColor(120, 124, 132));
    p.drawEllipse(centre, 3, 3);
}

void drawCar(QPainter& p, const DemoCar& car) {
    // Both wheel centres sit on the sill line at y 462, 384 pixels apart.
    const QPointF rearWheel(206, 462);
    const QPointF frontWheel(590, 462);

    // Shadow on the road.
    QRadialGradient shadow(QPointF(400, 512), 340);
    shadow.setColorAt(0, QColor(0, 0, 0, 150));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    // Scaling by 0.09 around (400,512) squeezes the 340-pixel circle into an ellipse about 31
    // pixels high, centred on the same point.
    p.translate(400, 512);
    p.scale(1.0, 0.09);
    p.translate(-400, -512);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(400, 512), 340, 340);
    p.restore();

    QPainterPath body = bodyOutline(car.shape);
    QPainterPath arches;
    arches.addEllipse(rearWheel, 60, 60);
    arches.addEllipse(frontWheel, 60, 60);
    // Wheel arches of radius 60, 10 more than the tyres, are cut out of the body.
    body = body.subtracted(arches);

    QLinearGradient paint(0, 290, 0, 470);
    paint.setColorAt(0, car.body.lighter(150));
    paint.setColorAt(0.45, car.body);
    paint.setColorAt(1, car.body.darker(190));
    p.setPen(QPen(car.body.darker(260), 2));
    p.setBrush(paint);
    p.drawPath(body);

    // Dark wheel wells behind the wheels.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(14, 14, 16));
    // The arch discs clipped to the uncut outline give the dark wells; the wheels drawn last cover
    // them except for a 10-pixel ring.
    p.drawPath(arches.intersected(bodyOutline(car.shape)));

    // Glass with a reflection, split by the pillar between the doors.
    const QPainterPath glass = windowOutline(car.shape);
    QLinearGradient tint(0, 290, 0, 370);
    tint.setColorAt(0, QColor(170, 200, 224));
    tint.setColorAt(1, QColor(40, 56, 76));
    p.setPen(QPen(QColor(20, 20, 24), 3));
    p.setBrush(tint);
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 24));
    // The hatch's pillar stands further back, at x 330. The pillar and the glint are clipped to
    // the glass, so they never reach the bodywork.
    const double pillar = car.shape == DemoShape::Hatch ? 330 : 372;
    QPainterPath pillarPath;
    pillarPath.addRect(QRectF(pillar, 280, 9, 100));
    p.drawPath(pillarPath.intersected(glass));
    p.setBrush(QColor(255, 255, 255, 60));
    QPainterPath glint;
    glint.moveTo(pillar - 70, 372);
    glint.lineTo(pillar - 30, 306);
    glint.lineTo(pillar - 12, 306);
    glint.lineTo(pillar - 52, 372);
    glint.closeSubpath();
    p.drawPath(glint.intersected(glass));

    // Shoulder highlight and a door seam.
    p.setPen(QPen(QColor(255, 255, 255, 90), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(150, 392), QPointF(690, 408));
    p.setPen(QPen(car.body.darker(220), 2));
    // The door seam and the handle line are placed from the pillar, so they move with it on the
    // hatch.
    p.drawLine(QPointF(pillar + 4, 376), QPointF(pillar + 10, 452));
    p.drawLine(QPointF(pillar + 40, 412), QPointF(pillar + 64, 412));

    // A darker sill along the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(car.body.darker(250));
    QPainterPath sill;
    sill.addRect(QRectF(60, 448, 700, 20));
    // Clipped to the body with its arches cut out, so the sill stops at the wells.
    p.drawPath(sill.intersected(body));

    // A racing stripe on the bonus cars.
    if (car.bonus) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        QPainterPath stripe;
        stripe.addRect(QRectF(90, 420, 640, 10));
        // The stripe is clipped to the body in the same way, so it breaks at the arches.
        p.drawPath(stripe.intersected(body));
    }

    // Lights.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 246, 200));
    p.drawEllipse(QRectF(682, 404, 30, 14));
    p.setBrush(QColor(220, 30, 30));
    const QPainterPath tail = [] {
        QPainterPath lamp;
        lamp.addRoundedRect(QRectF(60, 384, 54, 22), 4, 4);
        return lamp;
    }();
    // Clipped to the body, so the part of the lamp beyond the rear bumper is cut off.
    p.drawPath(tail.intersected(body));

    // The wheels are drawn last, over the wells and the sill.
    drawWheel(p, rearWheel);
    drawWheel(p, frontWheel);
}

void drawName(QPainter& p, const DemoCar& car) {
    const QString name = text(car.name);
    const QFont big = font(46, true);
    p.setFont(big);
    const QPointF origin(46, 574);
    p.setPen(QColor(0, 0, 0, 140));
    // A translucent copy 3 pixels down and right is drawn first as a shadow under the name.
    p.drawText(origin + QPointF(3, 3), name);
    p.setPen(QColor(250, 250, 250));
    p.drawText(origin, name);

    // A slanted flash in the car's colour before the name.
    const QFontMetricsF metrics(big);
    // The flash runs from the baseline up to the cap height, leaning right by 10 pixels.
    const double top = origin.y() - metrics.capHeight();
    QPainterPath flash;
    flash.moveTo(18, origin.y());
    flash.lineTo(28, top);
    flash.lineTo(36, top);
    flash.lineTo(26, origin.y());
    flash.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    // value() is the HSV brightness from 0 to 255; below 80 a lighter shade of the body would
    // still be dark.
    p.setBrush(car.body.value() < 80 ? QColor(200, 204, 212)
                                     : car.body.lighter(115)); // black cars get silver
    p.drawPath(flash);
}

// Everything in the panel other than the bars stays below the dark limit in blue, so nothing but a
// bar can ever be read as one.
void drawPanel(QPainter& p, const DemoCar& car, const std::array<int, 3>& barEnds) {
    const QColor panel(18, 20, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    // The panel runs from x 452 to 852, past the image's right edge at 800, so only its left
    // corners show as rounded.
    p.drawRoundedRect(QRectF(452, 30, 400, 232), 16, 16);
    p.fillRect(QRectF(452, 46, 3, 200), car.body.lighter(110)); // left of the scanned columns

    // Bonus cars use different scan rows from regular ones, and the labels and tracks follow the
    // same rows.
    const auto& rows = car.bonus ? ScanWindow::bonusRows : ScanWindow::regularRows;
    const QFont labelFont = font(13, false);
    p.setFont(labelFont);
    const QFontMetricsF labelMetrics(labelFont);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = rows[i];
        // Label, right-aligned and ending well left of the first scanned column.
        const QString label = text(valueLabels[i]);
        const double width = labelMetrics.horizontalAdvance(label);
        p.setPen(QColor(170, 178, 196));
        // The label's right end lands 10 pixels before firstColumn, and raising the baseline by
        // half the cap height centres the capitals on the scan row.
        p.drawText(QPointF(ScanWindow::firstColumn - 10 - width, y + labelMetrics.capHeight() / 2), label);

        // The scale's track below the bar, on rows the scan never reads.
        p.fillRect(QRect(ScanWindow::firstColumn, y + 8, fullBarLastColumn - ScanWindow::firstColumn + 1, 2),
                   QColor(40, 44, 56));

        // The bar: nearly neutral in colour, so its end is sharp in brightness rather than in
        // subsampled colour, and the scan reads the same end after compression.
        const int last = barEnds[i];
        // An end left of firstColumn draws no bar at all. Otherwise the width includes the last
        // column: last = firstColumn gives a bar one column wide.
        if (last >= ScanWindow::firstColumn) {
            // The gradient spans the full bar's columns whatever the end, so a column has the same
            // colour in a short bar as in a full one.
            QLinearGradient fill(ScanWindow::firstColumn, 0, fullBarLastColumn, 0);
            fill.setColorAt(0, QColor(170, 214, 255));
            fill.setColorAt(1, QColor(226, 240, 255));
            // Whole pixels: no partly covered column at the end.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(QRect(ScanWindow::firstColumn, y - barHalfHeight, last - ScanWindow::firstColumn + 1,
                             2 * barHalfHeight),
                       fill);
            // Antialiasing goes back on for the badge and the texts that follow.
            p.setRenderHint(QPainter::Antialiasing, true);
        }
    }

    if (car.bonus) {
        // The badge sits above the bonus rows; gold and dark text are both dark to the scan.
        const QRectF badge(470, 50, 300, 56);
        QLinearGradient gold(0, badge.top(), 0, badge.bottom());
        gold.setColorAt(0, QColor(250, 204, 48));
        gold.setColorAt(1, QColor(200, 140, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        p.drawRoundedRect(badge, 10, 10);
        p.setFont(font(30, true));
        p.setPen(QColor(60, 36, 6));
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("\u2605 BONUS \u2605"));
        p.setFont(font(13, false));
        p.setPen(QColor(214, 170, 52));
        p.drawText(QRectF(470, 112, 300, 24), Qt::AlignCenter,
                   QString::fromUtf8("Odměna za vítězství v závodě"));
    } else {
        // A watermark of the car's number in the free lower part.
        p.setFont(font(64, true));
        // Only slightly lighter than the panel's (18,20,28), so the number stays as dark as the
        // rest of the panel.
        p.setPen(QColor(32, 35, 44));
        p.drawText(QRectF(470, 140, 310, 110), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("#") + text(car.id));
    }
}

} // namespace

QImage DrawDemoPicture(const DemoCar& car, const std::array<int, 3>& barEnds) {
    // Format_RGB32 has no alpha, and every pixel gets painted: the sky fills rows 0 to 430, the
    // kerb the next 8 rows and the asphalt the rest down to 600.
    QImage image(importedWidth, importedHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawBackdrop(p, scenes[static_cast<std::size_t>(car.scene)]);
    drawCar(p, car);
    drawName(p, car);
    // The panel comes last, so no other layer paints over the bars.
    drawPanel(p, car, barEnds);
    // Painting is ended before the image is returned, so the image handed back is complete.
    p.end();
    return image;
}
