#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "pictureimport.h"
#include "ratio.h"
#include "scaling.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A 12-megapixel screenshot-like source: gradients with sharp-edged blocks.
Raster screenshot(int w, int h) {
    return RampRaster(w, h, [](int x, int y) {
        return ((x / 97 + y / 61) % 3 == 0) ? std::uint8_t{240} : static_cast<std::uint8_t>((x ^ y) & 0x3F);
    });
}

void BM_ImportLargeBaselineSource(benchmark::State& state) {
    const TempFolder folder;
    std::filesystem::create_directory(folder.file("cars"));

    const std::vector<std::uint8_t> source = JpegEncoder::encode(screenshot(4000, 3000), false);
    const std::string sourcePath = folder.write("screenshot.jpg", source);
    const Raster picture800 = ScaleNearest(JpegDecoder::decode(source), 800, 600);

    // The least any import must do: decode the source fully and encode one 800x600 picture.
    MeasureRatio(
        state, 1.2,
        [&] {
            benchmark::DoNotOptimize(JpegDecoder::decode(source));
            benchmark::DoNotOptimize(JpegEncoder::encode(picture800, false));
        },
        [&] { benchmark::DoNotOptimize(ImportPicture(sourcePath, "001")); });
}
BENCHMARK(BM_ImportLargeBaselineSource)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
