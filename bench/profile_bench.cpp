#include "carfiles.h"
#include "profilefile.h"
#include "ratio.h"
#include "tempfolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A car profile file of `cars` records as the editor and the scan write them, last changed a minute
// ago as a player's file is (a file changed in the last moments is checked byte for byte instead).
struct CarFile {
    explicit CarFile(int cars) {
        path = folder.write("carprofiles.ini", GeneratedCarFile(1, cars, [cars](int i) {
                                return EditedAndScannedCar(
                                    i, "Car number " + std::to_string(i * 7919 % cars), i % 5 == 0,
                                    {1 + i * 37 % 179, 1 + i * 53 % 179, 1 + i * 71 % 179});
                            }));
        Backdate(path, 60);
    }

    TempFolder folder{false};
    std::string path;
};

// One read and parse of the file: what every other figure is measured against.
void readAndParse(const std::string& path) {
    ProfileFile profile(path);
    std::vector<std::string> sections;
    profile.ListSections(sections);
    benchmark::DoNotOptimize(sections.data());
}

void BM_ListAndReadEveryName(benchmark::State& state) {
    const CarFile file(10000);
    state.SetLabel("list 10,000 cars and read every name, one read a car::one read and parse of the file");
    MeasureRatio(
        state, 1.5, [&] { readAndParse(file.path); },
        [&] {
            ProfileFile profile(file.path);
            std::vector<std::string> sections;
            profile.ListSections(sections);
            for (const auto& s : sections) {
                benchmark::DoNotOptimize(profile.ReadText(s, "NAME", ""));
            }
        });
}
BENCHMARK(BM_ListAndReadEveryName)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
