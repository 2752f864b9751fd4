// makedemo <folder>: writes the demo database the program shows on its first start.
//
// Fourteen invented cars, each with a picture drawn here (sky, road, a side view of the car, its
// name, and the value panel with three bars) in <folder>/cars/<id>.jpg, then <folder>/carprofiles.ini.
// A folder that already has carprofiles.ini or pictures in cars/ is left alone: it may be a player's
// own data.
//
// The values in the INI are not the intended bar lengths but what the performance scan measures on
// the encoded and decoded picture, so the demo data agrees with a rescan of its own pictures.
// Pictures are made durable before the INI appears, and the INI appears in one rename, so an
// interrupted run never leaves an INI that points at missing or half-written pictures.

#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "profilefile.h"
#include "raster.h"
#include "storeerror.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int pictureWidth = 800;
constexpr int pictureHeight = 600;

// Where the performance scan looks: three rows per car kind, from one start column to a last one.
constexpr int scanStart = 587;
constexpr int scanLast = 765;
constexpr int fullValue = scanLast - scanStart + 2; // a bar that runs past the last column
constexpr std::array<int, 3> regularRows = {58, 89, 118};
constexpr std::array<int, 3> bonusRows = {163, 194, 223};
constexpr int darkBlueLimit = 70;

// A full bar ends well past the scanned range so that the blur of its end cannot reach it.
constexpr int fullBarLastColumn = 783;
constexpr int barHalfHeight = 6; // rows y-6 .. y+5

struct Scene {
    QColor skyTop;
    QColor skyHorizon;
    QColor hills;
    bool sun;
    bool clouds;
    bool stars;
};

const std::array<Scene, 4> scenes = {{
    {QColor(58, 122, 201), QColor(190, 222, 245), QColor(92, 138, 118), false, true, false},  // clear day
    {QColor(52, 38, 104), QColor(250, 160, 92), QColor(78, 52, 92), true, false, false},      // sunset
    {QColor(16, 28, 66), QColor(52, 132, 150), QColor(22, 46, 64), false, false, true},       // dusk
    {QColor(120, 160, 210), QColor(252, 214, 180), QColor(150, 130, 150), true, true, false}, // morning
}};

enum class Shape { Coupe, Fastback, Hatch, Wedge };

struct Car {
    const char* id;
    const char* name; // UTF-8
    bool bonus;
    bool progressive;
    std::array<int, 3> values; // speed, acceleration, handling: intended bar lengths
    QColor body;
    Shape shape;
    int scene;
};

const std::array<Car, 14> cars = {{
    {"001", "Kestrel S", false, false, {112, 96, 130}, QColor(200, 40, 44), Shape::Coupe, 0},
    {"002", "Žihadlo GT", false, false, {138, 120, 84}, QColor(244, 196, 30), Shape::Wedge, 1},
    {"003", "Čmelák R", false, false, {64, 142, 150}, QColor(250, 132, 24), Shape::Hatch, 0},
    {"004", "Šíp 900", true, false, {168, 150, 110}, QColor(226, 230, 236), Shape::Wedge, 2},
    {"005", "Štika RS", false, true, {90, 78, 101}, QColor(60, 140, 84), Shape::Fastback, 3},
    {"006", "Drift King", false, false, {105, 126, 168}, QColor(30, 34, 40), Shape::Coupe, 1},
    {"007", "Nightjar 7", false, false, {150, 88, 72}, QColor(84, 60, 160), Shape::Fastback, 2},
    {"008", "Quasar V8", true, false, {fullValue, 160, 124}, QColor(20, 96, 220), Shape::Wedge, 1},
    {"009", "Ember Coupé", false, false, {46, 58, 120}, QColor(176, 60, 40), Shape::Coupe, 3},
    {"010", "Stormrider XR", false, false, {127, 131, 97}, QColor(110, 118, 128), Shape::Fastback, 0},
    {"011", "Gannet RS", false, true, {20, 35, 66}, QColor(236, 236, 228), Shape::Hatch, 2},
    {"012", "Blue Pulse", false, false, {84, 170, 59}, QColor(30, 170, 200), Shape::Hatch, 3},
    {"013", "Orbit Turbo", false, false, {159, 114, 138}, QColor(150, 200, 40), Shape::Coupe, 2},
    {"014", "Vichřice GT", true, false, {175, 175, 152}, QColor(160, 20, 60), Shape::Fastback, 1},
}};

const std::array<const char*, 3> valueLabels = {"Rychlost", "Akcelerace", "Řízení"};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

QFont font(int pixels, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// --- The scan, as the program measures a picture -------------------------------------------------

bool isDark(const Raster& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
        return false;
    }
    return picture.row(y)[x * 3 + 2] < darkBlueLimit;
}

int measureRow(const Raster& picture, int y) {
    int x = scanStart;
    bool dark = false;
    do {
        dark = isDark(picture, x, y);
        ++x;
    } while (!dark && x <= scanLast);
    return x - scanStart;
}

std::array<int, 3> measure(const Raster& picture, bool bonus) {
    const auto& rows = bonus ? bonusRows : regularRows;
    return {measureRow(picture, rows[0]), measureRow(picture, rows[1]), measureRow(picture, rows[2])};
}

// --- Artwork --------------------------------------------------------------------------------------

void drawBackdrop(QPainter& p, const Scene& scene) {
    constexpr double horizon = 430;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, scene.skyTop);
    sky.setColorAt(1, scene.skyHorizon);
    p.fillRect(QRectF(0, 0, pictureWidth, horizon), sky);

    // Two ranges of hills; the far one fades into the sky.
    auto range = [&](double base, double height, double phase, const QColor& colour) {
        QPainterPath path;
        path.moveTo(0, horizon);
        for (int x = 0; x <= pictureWidth; x += 10) {
            const double t = x / 800.0;
            const double y = base - height * (0.55 + 0.30 * std::sin(t * 7.0 + phase) +
                                              0.15 * std::sin(t * 17.0 + phase * 2));
            path.lineTo(x, y);
        }
        path.lineTo(pictureWidth, horizon);
        path.closeSubpath();
        p.fillPath(path, colour);
    };
    QColor far = scene.hills;
    far.setRgbF(far.redF() * 0.5f + scene.skyHorizon.redF() * 0.5f,
                far.greenF() * 0.5f + scene.skyHorizon.greenF() * 0.5f,
                far.blueF() * 0.5f + scene.skyHorizon.blueF() * 0.5f);
    // Something in the empty sky: a low sun, clouds or a few stars.
    p.setPen(Qt::NoPen);
    if (scene.sun) {
        const QPointF sun(250, 300);
        QRadialGradient glow(sun, 130);
        glow.setColorAt(0, QColor(255, 246, 210, 255));
        glow.setColorAt(0.28, QColor(255, 230, 170, 230));
        glow.setColorAt(0.32, QColor(255, 210, 150, 110));
        glow.setColorAt(1, QColor(255, 200, 150, 0));
        p.setBrush(glow);
        p.drawEllipse(sun, 130, 130);
    }
    if (scene.clouds) {
        p.setBrush(QColor(255, 255, 255, 200));
        for (const QPointF c : {QPointF(120, 90), QPointF(330, 150), QPointF(40, 220)}) {
            p.drawEllipse(c, 58, 18);
            p.drawEllipse(c + QPointF(-22, -10), 30, 22);
            p.drawEllipse(c + QPointF(18, -14), 34, 26);
        }
    }
    if (scene.stars) {
        p.setBrush(QColor(255, 255, 240, 200));
        for (int i = 0; i < 40; ++i) {
            const double x = std::fmod(i * 137.5, 760.0) + 20;
            const double y = std::fmod(i * 71.3, 230.0) + 12;
            p.drawEllipse(QPointF(x, y), i % 3 == 0 ? 1.6 : 1.0, i % 3 == 0 ? 1.6 : 1.0);
        }
    }

    range(horizon, 110, 1.3, far);
    range(horizon, 60, 4.1, scene.hills);

    // Road: kerb, asphalt, lane marks.
    p.fillRect(QRectF(0, horizon, pictureWidth, 8), QColor(200, 200, 196));
    QLinearGradient asphalt(0, horizon + 8, 0, pictureHeight);
    asphalt.setColorAt(0, QColor(74, 76, 82));
    asphalt.setColorAt(1, QColor(30, 31, 36));
    p.fillRect(QRectF(0, horizon + 8, pictureWidth, pictureHeight - horizon - 8), asphalt);
    for (int x = -20; x < pictureWidth; x += 110) {
        p.fillRect(QRectF(x, 522, 60, 5), QColor(220, 214, 180));
    }
}

QPainterPath bodyOutline(Shape shape) {
    // The car faces right; x runs from the rear bumper (80) to the nose (720), the sill is at y 462.
    QPainterPath body;
    switch (shape) {
    case Shape::Coupe:
        body.moveTo(84, 462);
        body.lineTo(84, 402);
        body.cubicTo(86, 386, 104, 376, 150, 372);
        body.cubicTo(200, 340, 250, 308, 320, 304);
        body.lineTo(440, 304);
        body.cubicTo(480, 306, 510, 340, 540, 366);
        body.cubicTo(620, 372, 690, 380, 712, 402);
        body.cubicTo(722, 416, 722, 444, 712, 462);
        break;
    case Shape::Fastback:
        body.moveTo(82, 462);
        body.lineTo(82, 396);
        body.cubicTo(84, 384, 96, 378, 120, 374);
        body.cubicTo(210, 340, 280, 300, 360, 298);
        body.lineTo(430, 298);
        body.cubicTo(470, 300, 506, 340, 536, 364);
        body.cubicTo(630, 372, 694, 382, 714, 404);
        body.cubicTo(724, 420, 722, 446, 714, 462);
        break;
    case Shape::Hatch:
        body.moveTo(100, 462);
        body.lineTo(96, 360);
        body.cubicTo(98, 316, 130, 290, 200, 286);
        body.lineTo(420, 288);
        body.cubicTo(462, 292, 500, 336, 528, 362);
        body.cubicTo(610, 368, 676, 378, 700, 402);
        body.cubicTo(712, 420, 710, 446, 700, 462);
        break;
    case Shape::Wedge:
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
    body.closeSubpath();
    return body;
}

QPainterPath windowOutline(Shape shape) {
    QPainterPath glass;
    switch (shape) {
    case Shape::Coupe:
        glass.moveTo(176, 370);
        glass.cubicTo(222, 340, 262, 318, 322, 315);
        glass.lineTo(436, 315);
        glass.cubicTo(466, 318, 492, 344, 514, 366);
        break;
    case Shape::Fastback:
        glass.moveTo(160, 370);
        glass.cubicTo(230, 340, 292, 310, 362, 309);
        glass.lineTo(428, 309);
        glass.cubicTo(460, 312, 488, 342, 510, 364);
        break;
    case Shape::Hatch:
        glass.moveTo(112, 356);
        glass.cubicTo(116, 318, 140, 300, 204, 298);
        glass.lineTo(416, 300);
        glass.cubicTo(452, 304, 482, 338, 504, 362);
        break;
    case Shape::Wedge:
        glass.moveTo(190, 368);
        glass.cubicTo(250, 346, 300, 322, 370, 321);
        glass.lineTo(416, 323);
        glass.cubicTo(440, 328, 466, 350, 490, 368);
        break;
    }
    glass.closeSubpath();
    return glass;
}

void drawWheel(QPainter& p, QPointF centre) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 22, 26));
    p.drawEllipse(centre, 50, 50);
    p.setBrush(QColor(44, 44, 50));
    p.drawEllipse(centre, 42, 42);

    QRadialGradient rim(centre, 34, centre - QPointF(8, 10));
    rim.setColorAt(0, QColor(238, 240, 244));
    rim.setColorAt(0.7, QColor(170, 174, 182));
    rim.setColorAt(1, QColor(110, 114, 122));
    p.setBrush(rim);
    p.drawEllipse(centre, 34, 34);

    p.setBrush(QColor(60, 62, 70));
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

void drawCar(QPainter& p, const Car& car) {
    const QPointF rearWheel(206, 462);
    const QPointF frontWheel(590, 462);

    // Shadow on the road.
    QRadialGradient shadow(QPointF(400, 512), 340);
    shadow.setColorAt(0, QColor(0, 0, 0, 150));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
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
    const double pillar = car.shape == Shape::Hatch ? 330 : 372;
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
    p.drawLine(QPointF(pillar + 4, 376), QPointF(pillar + 10, 452));
    p.drawLine(QPointF(pillar + 40, 412), QPointF(pillar + 64, 412));

    // A darker sill along the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(car.body.darker(250));
    QPainterPath sill;
    sill.addRect(QRectF(60, 448, 700, 20));
    p.drawPath(sill.intersected(body));

    // A racing stripe on the bonus cars.
    if (car.bonus) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        QPainterPath stripe;
        stripe.addRect(QRectF(90, 420, 640, 10));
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
    p.drawPath(tail.intersected(body));

    drawWheel(p, rearWheel);
    drawWheel(p, frontWheel);
}

void drawName(QPainter& p, const Car& car) {
    const QString name = text(car.name);
    const QFont big = font(46, true);
    p.setFont(big);
    const QPointF origin(46, 574);
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(origin + QPointF(3, 3), name);
    p.setPen(QColor(250, 250, 250));
    p.drawText(origin, name);

    // A slanted flash in the car's colour before the name.
    const QFontMetricsF metrics(big);
    const double top = origin.y() - metrics.capHeight();
    QPainterPath flash;
    flash.moveTo(18, origin.y());
    flash.lineTo(28, top);
    flash.lineTo(36, top);
    flash.lineTo(26, origin.y());
    flash.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.setBrush(car.body.value() < 80 ? QColor(200, 204, 212)
                                     : car.body.lighter(115)); // black cars get silver
    p.drawPath(flash);
}

// Everything in the panel other than the bars stays below the dark limit in blue, so nothing but a
// bar can ever be read as one.
void drawPanel(QPainter& p, const Car& car, const std::array<int, 3>& barEnds) {
    const QColor panel(18, 20, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(452, 30, 400, 232), 16, 16);
    p.fillRect(QRectF(452, 46, 3, 200), car.body.lighter(110)); // left of the scanned columns

    const auto& rows = car.bonus ? bonusRows : regularRows;
    const QFont labelFont = font(13, false);
    p.setFont(labelFont);
    const QFontMetricsF labelMetrics(labelFont);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = rows[i];
        // Label, right-aligned and ending well left of the first scanned column.
        const QString label = text(valueLabels[i]);
        const double width = labelMetrics.horizontalAdvance(label);
        p.setPen(QColor(170, 178, 196));
        p.drawText(QPointF(scanStart - 10 - width, y + labelMetrics.capHeight() / 2), label);

        // The scale's track below the bar, on rows the scan never reads.
        p.fillRect(QRect(scanStart, y + 8, fullBarLastColumn - scanStart + 1, 2), QColor(40, 44, 56));

        // The bar: nearly neutral in colour, so its end is sharp in brightness rather than in
        // subsampled colour, and the scan reads the same end after compression.
        const int last = barEnds[i];
        if (last >= scanStart) {
            QLinearGradient fill(scanStart, 0, fullBarLastColumn, 0);
            fill.setColorAt(0, QColor(170, 214, 255));
            fill.setColorAt(1, QColor(226, 240, 255));
            // Whole pixels: no partly covered column at the end.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(QRect(scanStart, y - barHalfHeight, last - scanStart + 1, 2 * barHalfHeight), fill);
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
        p.setPen(QColor(32, 35, 44));
        p.drawText(QRectF(470, 140, 310, 110), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("#") + text(car.id));
    }
}

QImage render(const Car& car, const std::array<int, 3>& barEnds) {
    QImage image(pictureWidth, pictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawBackdrop(p, scenes[static_cast<std::size_t>(car.scene)]);
    drawCar(p, car);
    drawName(p, car);
    drawPanel(p, car, barEnds);
    p.end();
    return image;
}

Raster toRaster(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Raster raster(rgb.width(), rgb.height());
    const auto rowBytes = static_cast<std::size_t>(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(raster.row(y), rgb.constScanLine(y), rowBytes);
    }
    return raster;
}

// --- Files ----------------------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "makedemo: %s\n", what.c_str());
    std::exit(1);
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Written and flushed to disk, so the INI that names it never appears before it.
void writeDurably(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail("cannot write " + path + ": " + std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write " + path + ": " + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        fail("cannot write " + path + ": " + std::strerror(errno));
    }
}

struct Made {
    std::vector<std::uint8_t> jpeg;
    std::array<int, 3> measured{};
};

// Draws, encodes and measures a car's picture. Where compression moves a bar's end, the bar is
// redrawn that much shorter or longer, so the measured values come out as intended.
Made makePicture(const Car& car) {
    std::array<int, 3> ends{};
    for (std::size_t i = 0; i < 3; ++i) {
        ends[i] = car.values[i] >= fullValue ? fullBarLastColumn : scanStart + car.values[i] - 2;
    }
    Made best;
    int bestError = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Made made;
        made.jpeg = JpegEncoder::encode(toRaster(render(car, ends)), car.progressive);
        made.measured = measure(JpegDecoder::decode(made.jpeg), car.bonus);
        int error = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            error += std::abs(made.measured[i] - car.values[i]);
        }
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = std::move(made);
        }
        if (bestError == 0) {
            break;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            if (car.values[i] < fullValue) {
                ends[i] += car.values[i] - best.measured[i];
            }
        }
    }
    return best;
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the finished INI into place, never over a file that appeared meanwhile.
void publish(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno == EEXIST) {
        ::unlink(from.c_str());
        std::printf("makedemo: %s appeared meanwhile, keeping it\n", to.c_str());
        std::exit(0);
    }
    if (errno == EINVAL || errno == ENOSYS) { // a file system without the no-replace rename
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return;
        }
        if (errno == EEXIST) {
            ::unlink(from.c_str());
            std::printf("makedemo: %s appeared meanwhile, keeping it\n", to.c_str());
            std::exit(0);
        }
        if (::rename(from.c_str(), to.c_str()) == 0) {
            return;
        }
    }
    fail("cannot move " + from + " to " + to + ": " + std::strerror(errno));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedemo <folder>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string profile = (folder / "carprofiles.ini").string();
    if (exists(profile)) {
        std::printf("makedemo: %s exists, keeping the existing data\n", profile.c_str());
        return 0;
    }
    // Pictures without a profile file are a player's too (the performance scan makes their records),
    // unless the temporary profile file says that they are what an interrupted run of this left.
    const std::string temporary = profile + ".new";
    std::error_code listing;
    if (!exists(temporary) && fs::is_directory(folder / "cars") && !fs::is_empty(folder / "cars", listing)) {
        std::printf("makedemo: %s holds pictures, keeping the existing data\n", (folder / "cars").c_str());
        return 0;
    }

    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);

    const fs::path pictures = folder / "cars";
    std::error_code ec;
    fs::create_directories(pictures, ec);
    if (ec) {
        fail("cannot make " + pictures.string() + ": " + ec.message());
    }

    try {
        writeDurably(temporary, {}); // marks the pictures as the demo's until the profile file is in place
        std::vector<std::array<int, 3>> measured;
        for (const Car& car : cars) {
            const Made made = makePicture(car);
            writeDurably((pictures / (std::string(car.id) + ".jpg")).string(), made.jpeg);
            measured.push_back(made.measured);
            std::printf("makedemo: %s speed %3d  accel %3d  handling %3d  %s\n", car.id, made.measured[0],
                        made.measured[1], made.measured[2], car.name);
            for (std::size_t i = 0; i < 3; ++i) {
                if (std::abs(made.measured[i] - car.values[i]) > 1) {
                    std::fprintf(stderr, "makedemo: warning: car %s %s measures %d, drawn as %d\n", car.id,
                                 valueLabels[i], made.measured[i], car.values[i]);
                }
            }
        }
        syncFolder(pictures.string());

        ::unlink(temporary.c_str()); // the mark, or a leftover of an interrupted run
        {
            ProfileFile ini(temporary);
            constexpr std::array<const char*, 3> keys = {"speed", "accel", "handling"};
            for (std::size_t c = 0; c < cars.size(); ++c) {
                const Car& car = cars[c];
                const std::string id = car.id;
                ini.WriteText(id, "PICTURE", id + ".jpg");
                ini.WriteText(id, "NAME", car.name);
                ini.WriteFlag(id, "BONUSCAR", car.bonus);
                for (std::size_t i = 0; i < 3; ++i) {
                    ini.WriteNumber(id, keys[i], measured[c][i]);
                }
            }
        } // released here: flushed to disk before it is moved into place
        publish(temporary, profile);
        syncFolder(folder.string());
    } catch (const std::exception& error) {
        fail(error.what());
    }

    std::printf("makedemo: wrote %zu demo cars to %s\n", cars.size(), folder.string().c_str());
    return 0;
}
