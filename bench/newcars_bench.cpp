// New cars from a drop of 50 screenshots of 1920 by 1080 (PNG) against the least that work can be:
// decoding the 50 files and encoding fifty 800 by 600 pictures. The drop also maps each screenshot
// to 800 by 600, writes each picture and each record, and flushes them to the disk at the end; it
// should take at most 1.2 times the baseline. The folders are made under TMPDIR.

#include "jpegencoder.h"
#include "newcars.h"
#include "paths.h"
#include "ratio.h"
#include "scaling.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <QImage>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int screenshots = 50;

// A screenshot of a 3D game: shaded surfaces with sharp-edged panels and some grain, which PNG
// compresses about as well as it does the real thing.
Raster screenshot(int w, int h) {
    std::uint32_t noise = 2463534242u;
    return PaintedRaster(w, h, [&](int x, int y, std::uint8_t* p) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const bool panel = (x / 160 + y / 90) % 3 == 0;
        const int grain = static_cast<int>(noise % 8);
        p[0] = static_cast<std::uint8_t>(panel ? 30 + grain : (x * 255 / w + grain) % 256);
        p[1] = static_cast<std::uint8_t>(panel ? 40 + grain : (y * 255 / h + grain) % 256);
        p[2] = static_cast<std::uint8_t>(panel ? 50 + grain : ((x + y) / 8 + grain) % 256);
    });
}

void BM_DropOfScreenshots(benchmark::State& state) {
    const TempFolder program;
    const TempFolder sources(false);
    const Raster shot = screenshot(1920, 1080);
    const QImage image(shot.rgb.data(), shot.width, shot.height, shot.width * 3, QImage::Format_RGB888);
    const std::string first = sources.file("shot00.png");
    image.save(QString::fromStdString(first), "PNG");
    QStringList files;
    for (int i = 0; i < screenshots; ++i) {
        const std::string path = sources.file("shot" + std::to_string(i) + ".png");
        if (i > 0) {
            fs::copy_file(first, path);
        }
        files.append(QString::fromStdString(i == 0 ? first : path));
    }
    const Raster picture800 = ScaleNearest(shot, 800, 600);

    state.SetLabel("a drop of 50 screenshots of 1920 x 1080 (PNG) as new cars::their decodes + fifty 800 x "
                   "600 encodes");
    MeasureRatio(
        state, 1.2,
        [&] {
            for (const QString& file : files) {
                benchmark::DoNotOptimize(QImageReader(file).read());
                benchmark::DoNotOptimize(JpegEncoder::encode(picture800, false));
            }
        },
        [&] {
            const NewCarsReport report = NewCarsFromPictures(files, {}, {});
            if (report.made.size() != static_cast<std::size_t>(files.size())) {
                state.SkipWithError("not every screenshot became a car");
            }
        },
        [&] {
            // Every drop starts from an empty database.
            fs::remove(ProfilePath());
            fs::remove_all(PictureFolder());
            fs::create_directory(PictureFolder());
        });
}
BENCHMARK(BM_DropOfScreenshots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

BENCHMARK_MAIN();
