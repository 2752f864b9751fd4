#include "inidocument.h"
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

// A car profile file of `cars` records as the editor and the scan write them, last changed a minute
// ago as a player's file is (a file changed in the last moments is checked byte for byte instead).
class CarFile {
public:
    explicit CarFile(int cars) {
        std::string pattern = (std::filesystem::temp_directory_path() / "rivalscope-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        path = folder + "/carprofiles.ini";
        std::string content;
        for (int i = 1; i <= cars; ++i) {
            std::string id = std::to_string(i);
            id.insert(0, id.size() < 3 ? 3 - id.size() : 0, '0');
            content += "[" + id + "]\r\nPICTURE=" + id + ".jpg\r\nNAME=Car number " +
                       std::to_string(i * 7919 % cars) + "\r\nBONUSCAR=" + std::to_string(i % 5 == 0) +
                       "\r\npicture=" + id + ".jpg\r\nspeed=" + std::to_string(1 + i * 37 % 179) +
                       "\r\naccel=" + std::to_string(1 + i * 53 % 179) +
                       "\r\nhandling=" + std::to_string(1 + i * 71 % 179) + "\r\n";
        }
        std::ofstream(path, std::ios::binary) << content;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const timespec times[2] = {{now.tv_sec - 60, 0}, {now.tv_sec - 60, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    ~CarFile() { std::filesystem::remove_all(folder); }

    std::string folder;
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
    MeasureRatio(
        state, 3.0, [&] { readAndParse(file.path); },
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
