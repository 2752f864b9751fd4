// makeicons <svg> <folder> <name>: renders the program icon into the PNG sizes a desktop looks for,
// as <folder>/hicolor/<n>x<n>/apps/<name>.png, and copies the SVG as the scalable one.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Returns 2 for a wrong argument count, 1 when the SVG cannot be read or any file cannot be
// written, and 0 only after every PNG size and the SVG copy are written.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: makeicons <svg> <folder> <name>\n");
        return 2;
    }
    // The offscreen platform lets QGuiApplication start and paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString svg = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "makeicons: %s is no SVG picture\n", argv[1]);
        return 1;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Both %2 take the size, so folder "out" and size 48 give "out/hicolor/48x48/apps".
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are uninitialised; the fill keeps whatever the SVG leaves undrawn
        // transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // Painting must end before the image is saved.
        painter.end();
        if (!QDir().mkpath(dir) || !image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "makeicons: cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    const QString scalable = folder + QStringLiteral("/hicolor/scalable/apps");
    QDir().mkpath(scalable);
    // QFile::copy refuses to overwrite an existing file, so an older icon is removed first.
    QFile::remove(scalable + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (!QFile::copy(svg, scalable + QLatin1Char('/') + name + QStringLiteral(".svg"))) {
        std::fprintf(stderr, "makeicons: cannot write into %s\n", qPrintable(scalable));
        return 1;
    }
    return 0;
}
