/*
 * Times building the car list in each of five sort orders, and finding a car by its name, each
 * against one read and parse of a generated 10,000-car profile file. MeasureRatio reports the
 * median of the per-iteration ratios beside each target. Every benchmark makes its CarDatabase
 * before it starts timing, so the file is written before any operation reads it.
 */
#include "carfiles.h"
#include "carlist.h"
#include "comparison.h"
#include "profilefile.h"
#include "ratio.h"
#include "tempfolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A program folder with a 10,000-car profile file, last changed a minute ago as a player's file is.
class CarDatabase {
public:
    CarDatabase() {
        // Names are "Car " plus i*7919 mod 10007. Since 10007 is prime, the 10,000 names are all
        // distinct and out of ID order: car 1 is "Car 7919", car 2 is "Car 5831". Every value, 1 +
        // i*k mod 179, lies in 1..179.
        const std::string path = folder.write("carprofiles.ini", GeneratedCarFile(1, 10000, [](int i) {
                                                  return EditedAndScannedCar(
                                                      i, "Car " + std::to_string(i * 7919 % 10007), false,
                                                      {1 + i * 37 % 179, 1 + i * 53 % 179, 1 + i * 71 % 179});
                                              }));
        Backdate(path, 60);
    }

private:
    TempFolder folder;
};

void readAndParse() {
    ProfileFile profile;
    std::vector<std::string> sections;
    profile.ListSections(sections);
    benchmark::DoNotOptimize(sections.data());
}

void BM_BuildCarList(benchmark::State& state) {
    const CarDatabase database;
    // The benchmark argument 0..4 serves as the SortOrder and also as the index into orders for
    // the label.
    const auto order = static_cast<SortOrder>(state.range(0));
    const char* const orders[] = {"name", "speed", "acceleration", "handling", "total"};
    state.SetLabel(std::string("the car list of 10,000 cars by ") + orders[state.range(0)] +
                   "::one read and parse of the file");
    MeasureRatio(state, 5.0, readAndParse, [&] { benchmark::DoNotOptimize(BuildCarList(order)); });
}
// DenseRange(0, 4) registers five runs, one per order. UseManualTime makes the reported time the
// one MeasureRatio passes to SetIterationTime.
BENCHMARK(BM_BuildCarList)
    ->ArgName("order")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_FindCarId(benchmark::State& state) {
    const CarDatabase database;
    const QString name = QStringLiteral("car 1234"); // found, in other letter case
    state.SetLabel("find a car by its name among 10,000, one read a car::one read and parse of the file");
    // With a target of 1.1, one lookup by name may cost little more than a single read and parse
    // of the whole file.
    MeasureRatio(state, 1.1, readAndParse, [&] { benchmark::DoNotOptimize(FindCarId(name)); });
}
BENCHMARK(BM_FindCarId)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
