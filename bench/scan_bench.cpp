// The performance scan against a full decode of the same pictures: the scan decodes only the pixels it
// measures (its rows, from its first column on) and writes a picture's values only when they change.
// A first scan of 1,000 pictures into a 1,000-car file, every value changing and every picture written
// before the next is decoded, should take at most 0.5 of the full decodes; a game-sized first scan (100
// pictures, a 100-car file) at most 0.35; a rescan of 1,000 unchanged pictures, which writes nothing,
// at most 0.3. The scan's decoding is also timed on its own, to tell its cost from that of the profile,
// and the scan's peak memory is shown for 100 and for 1,000 pictures. The folders are made under
// TMPDIR.

#include "carfiles.h"
#include "carids.h"
#include "heappeak.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "paths.h"
#include "performancescan.h"
#include "ratio.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int manyCars = 1000;
constexpr int gameCars = 100;

// An 800 by 600 picture with detail everywhere, as a screenshot of the game has, and the three value
// bars of its kind ending where the dark panel background begins.
Raster carPicture(int i, bool bonus) {
    std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(i);
    Raster picture = PaintedRaster(800, 600, [&](int x, int y, std::uint8_t* p) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double shade = 0.5 + 0.25 * std::sin((x + 3 * i) / 23.0) + 0.25 * std::sin(y / 17.0 - i);
        const int grain = static_cast<int>(noise % 24);
        p[0] = static_cast<std::uint8_t>(std::min(255.0, 40 + 150 * shade + grain));
        p[1] = static_cast<std::uint8_t>(std::min(255.0, 30 + 120 * (1 - shade) + grain));
        p[2] = static_cast<std::uint8_t>(std::min(255.0, 60 + 100 * shade + grain));
    });
    std::array<int, 3> values{};
    for (std::size_t q = 0; q < values.size(); ++q) {
        values[q] = 1 + (i * 37 + static_cast<int>(q) * 61) % 180;
    }
    DrawBars(picture, ValueBars(values, bonus ? ScanWindow::bonusRows : ScanWindow::regularRows));
    return picture;
}

// A program folder with a car profile file of `cars` cars and the first `pictures` of their pictures.
// The file's values are 0, which no scan measures: a scan after unscanned() changes every value.
class ScanFolder {
public:
    explicit ScanFolder(int pictures, int cars = manyCars, const ScanFolder* sameAs = nullptr)
        : unscannedFile(GeneratedCarFile(1, cars, [](int i) {
              return EditedAndScannedCar(i, "Car number " + std::to_string(i), isBonus(i), {0, 0, 0});
          })) {
        unscanned();
        fs::create_directories(folder.file("cars"));
        for (int i = 1; i <= pictures; ++i) {
            const std::string name = "cars/" + PaddedCarId(i) + ".jpg";
            if (sameAs != nullptr) {
                fs::create_hard_link(sameAs->folder.file(name), folder.file(name)); // the same bytes
            } else {
                folder.write(name, JpegEncoder::encode(carPicture(i, isBonus(i)), false));
            }
            picturePaths.push_back(folder.file(name));
        }
    }
    ~ScanFolder() { SetProgramDirectoryForTesting(""); }
    ScanFolder(const ScanFolder&) = delete;
    ScanFolder& operator=(const ScanFolder&) = delete;

    void use() const { SetProgramDirectoryForTesting(folder.path()); }
    // The profile file back as it was before any scan.
    void unscanned() const { folder.write("carprofiles.ini", unscannedFile); }

    static bool isBonus(int i) { return i % 5 == 0; }

    std::string unscannedFile;
    TempFolder folder{false};
    std::vector<std::string> picturePaths;
};

void scanOnce() { ScanPerformance({}); }

void decodeEveryPicture(const ScanFolder& f) {
    for (const std::string& path : f.picturePaths) {
        const Raster picture = JpegDecoder::decode(JpegDecoder::readFile(path));
        benchmark::DoNotOptimize(picture.rgb.data());
    }
}

std::string thousands(int n) {
    return n < 1000 ? std::to_string(n)
                    : std::to_string(n / 1000) + "," + std::to_string(n % 1000 + 1000).substr(1);
}

// A first scan: every value changes, so every picture is written, each before the next is decoded.
void firstScanAgainstFullDecode(benchmark::State& state, int pictures, int cars, double target) {
    state.SetLabel("first scan of " + thousands(pictures) + " pictures into a " + thousands(cars) +
                   "-car file, every value written::full decodes of the same pictures");
    const ScanFolder f(pictures, cars);
    f.use();
    scanOnce(); // warm: the first decodes of a process cost more
    MeasureRatio(
        state, target, [&] { decodeEveryPicture(f); }, [&] { scanOnce(); }, [&] { f.unscanned(); });
    state.counters["pictures"] = static_cast<double>(f.picturePaths.size());
    state.counters["cars"] = static_cast<double>(cars);
}

void BM_ScanAgainstFullDecode(benchmark::State& state) {
    firstScanAgainstFullDecode(state, manyCars, manyCars, 0.5);
}
BENCHMARK(BM_ScanAgainstFullDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_GameSizedScanAgainstFullDecode(benchmark::State& state) {
    firstScanAgainstFullDecode(state, gameCars, gameCars, 0.35);
}
BENCHMARK(BM_GameSizedScanAgainstFullDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

// A rescan of pictures that have not changed since the last scan: nothing is written.
void BM_RescanAgainstFullDecode(benchmark::State& state) {
    state.SetLabel("rescan of 1,000 unchanged pictures, nothing written::full decodes of the same pictures");
    const ScanFolder f(manyCars);
    f.use();
    scanOnce(); // the scan the rescans repeat
    MeasureRatio(
        state, 0.3, [&] { decodeEveryPicture(f); }, [&] { scanOnce(); });
    state.counters["pictures"] = static_cast<double>(f.picturePaths.size());
}
BENCHMARK(BM_RescanAgainstFullDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The scan's decoding alone, without its profile writes: what the scan's own part costs.
void BM_ScannedRowsAgainstFullDecode(benchmark::State& state) {
    state.SetLabel("the scan's decoding alone, 1,000 pictures::full decodes of the same pictures");
    const ScanFolder f(manyCars);
    MeasureRatio(
        state, 0.75, [&] { decodeEveryPicture(f); },
        [&] {
            int i = 0;
            for (const std::string& path : f.picturePaths) {
                const bool bonus = ScanFolder::isBonus(++i);
                const Raster window = JpegDecoder::decodeFileWindow(
                    path, bonus ? ScanWindow::bonusRows : ScanWindow::regularRows, ScanWindow::firstColumn);
                benchmark::DoNotOptimize(MeasurePicture(window, bonus));
            }
        });
}
BENCHMARK(BM_ScannedRowsAgainstFullDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The most heap a first scan holds at once, above what was held before it, in kB.
long scanPeakGrowthKb(const ScanFolder& f) {
    f.unscanned();
    HeapPeak::reset();
    scanOnce();
    return static_cast<long>(HeapPeak::riseSinceReset() / 1024);
}

// A scan that holds nothing from picture to picture needs about what one picture needs (its top rows,
// the profile file and its index), however many pictures there are; one that kept something of every
// picture rises with their number.
void BM_ScanPeakMemory(benchmark::State& state) {
    state.SetLabel("peak heap of a first scan");
    const ScanFolder many(manyCars);
    const ScanFolder few(manyCars / 10, manyCars, &many);
    long growthFew = 0;
    long growthMany = 0;
    for (auto _ : state) {
        few.use();
        scanOnce();
        growthFew = scanPeakGrowthKb(few);
        many.use();
        growthMany = scanPeakGrowthKb(many);
    }
    state.counters["peak_kB_100_pictures"] = static_cast<double>(growthFew);
    state.counters["peak_kB_1000_pictures"] = static_cast<double>(growthMany);
}
BENCHMARK(BM_ScanPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
