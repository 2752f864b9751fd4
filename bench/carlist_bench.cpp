#include "carlist.h"
#include "comparison.h"
#include "paths.h"
#include "profilefile.h"
#include "ratio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A program folder with a 10,000-car profile file, last changed a minute ago as a player's file is.
class CarDatabase {
public:
    CarDatabase() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rivalscope-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        std::string content;
        for (int i = 1; i <= 10000; ++i) {
            std::string id = std::to_string(i);
            id.insert(0, id.size() < 3 ? 3 - id.size() : 0, '0');
            content += "[" + id + "]\r\nPICTURE=" + id + ".jpg\r\nNAME=Car " +
                       std::to_string(i * 7919 % 10007) + "\r\nBONUSCAR=0\r\npicture=" + id +
                       ".jpg\r\nspeed=" + std::to_string(1 + i * 37 % 179) +
                       "\r\naccel=" + std::to_string(1 + i * 53 % 179) +
                       "\r\nhandling=" + std::to_string(1 + i * 71 % 179) + "\r\n";
        }
        const std::string path = folder + "/carprofiles.ini";
        std::ofstream(path, std::ios::binary) << content;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const timespec times[2] = {{now.tv_sec - 60, 0}, {now.tv_sec - 60, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        SetProgramDirectoryForTesting(folder);
    }
    ~CarDatabase() {
        SetProgramDirectoryForTesting("");
        std::filesystem::remove_all(folder);
    }

    std::string folder;
};

void readAndParse() {
    ProfileFile profile;
    std::vector<std::string> sections;
    profile.ListSections(sections);
    benchmark::DoNotOptimize(sections.data());
}

void BM_BuildCarList(benchmark::State& state) {
    const CarDatabase database;
    const auto order = static_cast<SortOrder>(state.range(0));
    MeasureRatio(state, 5.0, readAndParse, [&] { benchmark::DoNotOptimize(BuildCarList(order)); });
}
BENCHMARK(BM_BuildCarList)
    ->ArgName("order")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_FindCarId(benchmark::State& state) {
    const CarDatabase database;
    const QString name = QStringLiteral("car 1234"); // found, in other letter case
    MeasureRatio(state, 1.5, readAndParse, [&] { benchmark::DoNotOptimize(FindCarId(name)); });
}
BENCHMARK(BM_FindCarId)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
