// makedemo <folder>: writes the demo database the program shows on its first start.
//
// Fourteen invented cars, each with a picture drawn by demoart in <folder>/cars/<id>.jpg, then
// <folder>/carprofiles.ini. A folder that already has carprofiles.ini or pictures in cars/ is left
// alone: it may be a player's own data.
//
// The values in the INI are not the intended bar lengths but what the performance scan measures on
// the encoded and decoded picture, so the demo data agrees with a rescan of its own pictures.
// Pictures are made durable before the INI appears, and the INI appears in one rename, so an
// interrupted run never leaves an INI that points at missing or half-written pictures.

#include "atomicfile.h"
#include "demoart.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "performancescan.h"
#include "profilefile.h"
#include "raster.h"
#include "storeerror.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the scan measures for a bar that runs past its last column.
constexpr int fullValue = ScanWindow::lastColumn - ScanWindow::firstColumn + 2;

const std::array<DemoCar, 14> cars = {{
    {"001", "Kestrel S", false, false, {112, 96, 130}, QColor(200, 40, 44), DemoShape::Coupe, 0},
    {"002", "Žihadlo GT", false, false, {138, 120, 84}, QColor(244, 196, 30), DemoShape::Wedge, 1},
    {"003", "Čmelák R", false, false, {64, 142, 150}, QColor(250, 132, 24), DemoShape::Hatch, 0},
    {"004", "Šíp 900", true, false, {168, 150, 110}, QColor(226, 230, 236), DemoShape::Wedge, 2},
    {"005", "Štika RS", false, true, {90, 78, 101}, QColor(60, 140, 84), DemoShape::Fastback, 3},
    {"006", "Drift King", false, false, {105, 126, 168}, QColor(30, 34, 40), DemoShape::Coupe, 1},
    {"007", "Nightjar 7", false, false, {150, 88, 72}, QColor(84, 60, 160), DemoShape::Fastback, 2},
    {"008", "Quasar V8", true, false, {fullValue, 160, 124}, QColor(20, 96, 220), DemoShape::Wedge, 1},
    {"009", "Ember Coupé", false, false, {46, 58, 120}, QColor(176, 60, 40), DemoShape::Coupe, 3},
    {"010", "Stormrider XR", false, false, {127, 131, 97}, QColor(110, 118, 128), DemoShape::Fastback, 0},
    {"011", "Gannet RS", false, true, {20, 35, 66}, QColor(236, 236, 228), DemoShape::Hatch, 2},
    {"012", "Blue Pulse", false, false, {84, 170, 59}, QColor(30, 170, 200), DemoShape::Hatch, 3},
    {"013", "Orbit Turbo", false, false, {159, 114, 138}, QColor(150, 200, 40), DemoShape::Coupe, 2},
    {"014", "Vichřice GT", true, false, {175, 175, 152}, QColor(160, 20, 60), DemoShape::Fastback, 1},
}};

Raster toRaster(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Raster raster(rgb.width(), rgb.height());
    const auto rowBytes = static_cast<std::size_t>(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(raster.row(y), rgb.constScanLine(y), rowBytes);
    }
    return raster;
}

// --- Files ----------------------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "makedemo: %s\n", what.c_str());
    std::exit(1);
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Replaced whole and flushed to disk, so the INI that names it never appears before it.
void writeDurably(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    SyncReplacedFile(path);
}

struct Made {
    std::vector<std::uint8_t> jpeg;
    std::array<int, 3> measured{};
};

// Draws, encodes and measures a car's picture. Where compression moves a bar's end, the bar is
// redrawn that much shorter or longer, so the measured values come out as intended.
Made makePicture(const DemoCar& car) {
    std::array<int, 3> ends{};
    for (std::size_t i = 0; i < 3; ++i) {
        ends[i] =
            car.values[i] >= fullValue ? fullBarLastColumn : ScanWindow::firstColumn + car.values[i] - 2;
    }
    Made best;
    int bestError = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Made made;
        made.jpeg = JpegEncoder::encode(toRaster(DrawDemoPicture(car, ends)), car.progressive);
        made.measured = MeasurePicture(JpegDecoder::decode(made.jpeg), car.bonus);
        int error = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            error += std::abs(made.measured[i] - car.values[i]);
        }
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = std::move(made);
        }
        if (bestError == 0) {
            break;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            if (car.values[i] < fullValue) {
                ends[i] += car.values[i] - best.measured[i];
            }
        }
    }
    return best;
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the finished INI into place, never over a file that appeared meanwhile.
void publish(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno == EEXIST) {
        ::unlink(from.c_str());
        std::printf("makedemo: %s appeared meanwhile, keeping it\n", to.c_str());
        std::exit(0);
    }
    if (errno == EINVAL || errno == ENOSYS) { // a file system without the no-replace rename
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return;
        }
        if (errno == EEXIST) {
            ::unlink(from.c_str());
            std::printf("makedemo: %s appeared meanwhile, keeping it\n", to.c_str());
            std::exit(0);
        }
        if (::rename(from.c_str(), to.c_str()) == 0) {
            return;
        }
    }
    fail("cannot move " + from + " to " + to + ": " + std::strerror(errno));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedemo <folder>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string profile = (folder / "carprofiles.ini").string();
    if (exists(profile)) {
        std::printf("makedemo: %s exists, keeping the existing data\n", profile.c_str());
        return 0;
    }
    // Pictures without a profile file are a player's too (the performance scan makes their records),
    // unless the temporary profile file says that they are what an interrupted run of this left.
    const std::string temporary = profile + ".new";
    std::error_code listing;
    if (!exists(temporary) && fs::is_directory(folder / "cars") && !fs::is_empty(folder / "cars", listing)) {
        std::printf("makedemo: %s holds pictures, keeping the existing data\n", (folder / "cars").c_str());
        return 0;
    }

    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);

    const fs::path pictures = folder / "cars";
    std::error_code ec;
    fs::create_directories(pictures, ec);
    if (ec) {
        fail("cannot make " + pictures.string() + ": " + ec.message());
    }

    try {
        writeDurably(temporary, {}); // marks the pictures as the demo's until the profile file is in place
        std::vector<std::array<int, 3>> measured;
        for (const DemoCar& car : cars) {
            const Made made = makePicture(car);
            writeDurably((pictures / (std::string(car.id) + ".jpg")).string(), made.jpeg);
            measured.push_back(made.measured);
            std::printf("makedemo: %s speed %3d  accel %3d  handling %3d  %s\n", car.id, made.measured[0],
                        made.measured[1], made.measured[2], car.name);
            for (std::size_t i = 0; i < 3; ++i) {
                if (std::abs(made.measured[i] - car.values[i]) > 1) {
                    std::fprintf(stderr, "makedemo: warning: car %s %s measures %d, drawn as %d\n", car.id,
                                 ScanWindow::valueKeys[i], made.measured[i], car.values[i]);
                }
            }
        }
        syncFolder(pictures.string());

        ::unlink(temporary.c_str()); // the mark, or a leftover of an interrupted run
        {
            ProfileFile ini(temporary);
            for (std::size_t c = 0; c < cars.size(); ++c) {
                const DemoCar& car = cars[c];
                const std::string id = car.id;
                ini.WriteText(id, "PICTURE", id + ".jpg");
                ini.WriteText(id, "NAME", car.name);
                ini.WriteFlag(id, "BONUSCAR", car.bonus);
                for (std::size_t i = 0; i < 3; ++i) {
                    ini.WriteNumber(id, ScanWindow::valueKeys[i], measured[c][i]);
                }
            }
        } // released here: flushed to disk before it is moved into place
        publish(temporary, profile);
        syncFolder(folder.string());
    } catch (const std::exception& error) {
        fail(error.what());
    }

    std::printf("makedemo: wrote %zu demo cars to %s\n", cars.size(), folder.string().c_str());
    return 0;
}
