#include "heappeak.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "pictureimport.h"
#include "ratio.h"
#include "scaling.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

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
    state.SetLabel("import a 4000 x 3000 baseline picture::its full decode + one 800 x 600 encode");
    MeasureRatio(
        state, 0.8,
        [&] {
            benchmark::DoNotOptimize(JpegDecoder::decode(source));
            benchmark::DoNotOptimize(JpegEncoder::encode(picture800, false));
        },
        [&] { benchmark::DoNotOptimize(ImportPicture(sourcePath, "001")); });
}
BENCHMARK(BM_ImportLargeBaselineSource)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The most heap one import of each source holds at once: it should not grow with the source's pixels
// (the 800 by 600 result, the encoded file, libjpeg's buffers of a few rows of the source, and the
// source file's bytes, read whole), where a decode into a raster takes 3 bytes a pixel.
void BM_ImportPeakMemory(benchmark::State& state) {
    state.SetLabel("peak heap of an import");
    const TempFolder folder;
    std::filesystem::create_directory(folder.file("cars"));
    struct Source {
        int width, height;
        std::string path;
        long fileKb;
    };
    std::vector<Source> sources = {{1000, 750, "", 0}, {4000, 3000, "", 0}, {12000, 9000, "", 0}};
    for (Source& s : sources) {
        const std::vector<std::uint8_t> bytes = JpegEncoder::encode(screenshot(s.width, s.height), false);
        s.path = folder.write("source" + std::to_string(s.width) + ".jpg", bytes);
        s.fileKb = static_cast<long>(bytes.size() / 1024);
    }
    for (auto _ : state) {
        for (const Source& s : sources) {
            HeapPeak::reset();
            ImportPicture(s.path, "001");
            const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height) + "_source";
            state.counters["peak_kB_" + size] = static_cast<double>(HeapPeak::riseSinceReset() / 1024);
            state.counters["file_kB_" + size] = static_cast<double>(s.fileKb);
        }
    }
}
BENCHMARK(BM_ImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
