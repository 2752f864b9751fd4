#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "paths.h"
#include "pictureimport.h"
#include "ratio.h"
#include "scaling.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A 12-megapixel screenshot-like source: gradients with sharp-edged blocks.
Raster screenshot(int w, int h) {
    Raster r(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = r.row(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = ((x / 97 + y / 61) % 3 == 0) ? 240 : static_cast<std::uint8_t>((x ^ y) & 0x3F);
        }
    }
    return r;
}

void BM_ImportLargeBaselineSource(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "rivalscope-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    const std::string folder = pattern;
    std::filesystem::create_directory(folder + "/cars");
    SetProgramDirectoryForTesting(folder);

    const std::vector<std::uint8_t> source = JpegEncoder::encode(screenshot(4000, 3000), false);
    const std::string sourcePath = folder + "/screenshot.jpg";
    std::ofstream(sourcePath, std::ios::binary)
        .write(reinterpret_cast<const char*>(source.data()), static_cast<std::streamsize>(source.size()));
    const Raster picture800 = ScaleNearest(JpegDecoder::decode(source), 800, 600);

    // The least any import must do: decode the source fully and encode one 800x600 picture.
    MeasureRatio(
        state, 1.2,
        [&] {
            benchmark::DoNotOptimize(JpegDecoder::decode(source));
            benchmark::DoNotOptimize(JpegEncoder::encode(picture800, false));
        },
        [&] { benchmark::DoNotOptimize(ImportPicture(sourcePath, "001")); });

    SetProgramDirectoryForTesting("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImportLargeBaselineSource)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
