/*
 * Tests the import that turns picture files into new car records with 800 by 600 JPEG pictures,
 * and the editor's ways into it: drops on the car list or the picture, Ctrl+V, the picture dialog,
 * and the details of the performance scan. NewCarsTest works in a temporary folder with a "cars"
 * subfolder and a profile file, and writes its source files into a second folder. Expected
 * pictures come from the program's own nearest scaling and JPEG encoder, so written files are
 * compared byte for byte. EditorFillTest opens a shown TCarEditorForm under a Czech default locale
 * and drives it with synthesized events. Until stopAnswering is called, message boxes are answered
 * and only their texts and details are read back through MessageBoxes.
 */
#include "newcars.h"

#include "careditor.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "jpegsegments.h"
#include "messageboxes.h"
#include "namedchild.h"
#include "paths.h"
#include "performancescan.h"
#include "picturesources.h"
#include "pictureview.h"
#include "pnm.h"
#include "profilevalues.h"
#include "scaling.h"
#include "scopeddefaultlocale.h"
#include "storeerror.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Shortens the many QString literals; the Czech ones, such as "Zrušit", need decoding as UTF-8.
QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

// A picture with detail everywhere, so that a wrong mapping, a smoothing filter or another encoder
// setting changes bytes of the result.
Raster pattern(int w, int h) {
    // The value wraps modulo 256 in the cast: at x 14, y 5 it is (2 ^ 1) * 37 = 111, at x 70, y 0
    // it is 10 * 37 = 370, stored as 114.
    return RampRaster(w, h, [](int x, int y) { return static_cast<std::uint8_t>(((x / 7) ^ (y / 5)) * 37); });
}

// The constructor only wraps the raster's buffer, with a row stride of width * 3; copy() gives the
// image pixels of its own, so the raster may be a temporary.
QImage imageOf(const Raster& picture) {
    return QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888)
        .copy();
}

// Saved by Qt's own writer in a format the program does not decode itself.
std::string writeImage(const TempFolder& folder, const std::string& name, const QImage& image,
                       const char* format) {
    // The path is returned even when Qt's writer fails; the failure is only recorded as a test
    // failure under the file's name.
    const std::string path = folder.file(name);
    EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << name;
    return path;
}

// The JPEG layout of a written picture: the marker of the last frame header seen, 0 when there is
// none, and the number of start-of-scan (0xDA) segments.
struct Structure {
    int frame = 0; // 0xC0 baseline, 0xC2 progressive
    int scans = 0;
};

Structure structureOf(const std::string& path) {
    const std::vector<std::uint8_t> bytes = Bytes(ReadWholeFile(path));
    Structure s;
    for (const JpegSegment& segment : JpegSegments(bytes)) {
        s.frame = IsFrameHeader(segment.marker) ? segment.marker : s.frame;
        s.scans += segment.marker == 0xDA ? 1 : 0;
    }
    return s;
}

// What the import writes for a source whose pixels are known: the program's mapping and encoder.
std::string expectedPicture(const Raster& sourcePixels, bool progressive) {
    // Every source is stretched to exactly 800 by 600 whatever its aspect, so a 1920 by 1080
    // screenshot and a 333 by 251 picture both land on the same size.
    const std::vector<std::uint8_t> bytes =
        JpegEncoder::encode(ScaleNearest(sourcePixels, 800, 600), progressive);
    // As a string, to compare directly with what ReadWholeFile returns.
    return {bytes.begin(), bytes.end()};
}

class NewCarsTest : public testing::Test {
protected:
    // The import writes its pictures into this folder, and the tests list its contents.
    void SetUp() override { fs::create_directories(folder.file("cars")); }
    // The records use CR LF line ends, as the profile contents compared later do.
    void profile(const std::string& content) const { folder.write("carprofiles.ini", content); }
    QString png(const std::string& name, const Raster& picture = pattern(320, 200)) const {
        return QString::fromStdString(writeImage(sources, name, imageOf(picture), "PNG"));
    }
    QString broken(const std::string& name) const {
        // Eighteen bytes: the eight-byte PNG signature, then ten bytes of text, so the file starts
        // like a PNG but holds no image to decode.
        return QString::fromStdString(sources.write(name, std::string("\x89PNG\r\n\x1a\n cut short", 18)));
    }
    // The IDs of the cars made, in the order the report lists them.
    static std::vector<std::string> ids(const NewCarsReport& report) {
        std::vector<std::string> result;
        for (const NewCar& car : report.made) {
            result.push_back(car.id);
        }
        return result;
    }
    // A whole car: a record whose PICTURE is the ID with ".jpg", the name, BONUSCAR "0", and a
    // picture file that decodes to 800 by 600.
    void expectWholeCar(const std::string& id, const std::string& name) const {
        SCOPED_TRACE(id);
        EXPECT_EQ(ProfileValue(id, "PICTURE"), id + ".jpg");
        EXPECT_EQ(ProfileValue(id, "NAME"), name);
        EXPECT_EQ(ProfileValue(id, "BONUSCAR"), "0");
        const Raster picture = JpegDecoder::decodeFile(PicturePath(id));
        EXPECT_EQ(picture.width, 800);
        EXPECT_EQ(picture.height, 600);
    }

    TempFolder folder;
    TempFolder sources{false};
};

TEST_F(NewCarsTest, OneWholeCarForEachPictureAndTheBrokenOnesPassedOver) {
    // The profile holds 001 and 003, so 002 is the first free ID.
    profile("[001]\r\nNAME=Alfa\r\n[003]\r\nNAME=Gama\r\n");
    // Index 0 and 2 are pictures, 1 is a cut PNG, 3 a text file and 4 the sources folder itself,
    // so three of five are refused.
    const QStringList files = {png("Zonda.png"), broken("broken.png"),
                               QString::fromStdString(WritePicture(sources, "Beta.jpg", pattern(640, 480))),
                               QString::fromStdString(sources.write("notes.txt", std::string("just text"))),
                               QString::fromStdString(sources.path())};
    std::vector<std::pair<int, int>> calls;
    // The second argument names IDs taken besides the profile's; the callback returns true to go
    // on with the next file.
    const NewCarsReport report = NewCarsFromPictures(files, {"004"}, [&](const NewCarsProgress& p) {
        calls.emplace_back(p.done, p.total);
        return true;
    });

    // The free IDs in turn: 002, then 005 (004 is the list's, taken though the file has no record).
    EXPECT_EQ(ids(report), (std::vector<std::string>{"002", "005"}));
    expectWholeCar("002", "Zonda");
    expectWholeCar("005", "Beta");
    ASSERT_EQ(report.refused.size(), 3u);
    // The refused files in the order they were given.
    const QString named[] = {files[1], files[3], files[4]};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(report.refused[i].source, named[i]);
        EXPECT_NE(report.refused[i].reason.find("\"" + named[i].toStdString() + "\" cannot be read"),
                  std::string::npos)
            << report.refused[i].reason;
    }
    EXPECT_FALSE(report.stopped);
    // New records are appended after the existing ones, in the order the cars were made.
    EXPECT_EQ(ProfileSections(), (std::vector<std::string>{"001", "003", "002", "005"}));
    // Six calls for five files: one with nothing done, then one after each file, refused ones
    // included.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    // Only the two made cars' pictures are in the folder: a refused file leaves no partial
    // picture.
    for (const auto& entry : fs::directory_iterator(folder.file("cars"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "002.jpg" || name == "005.jpg") << "left behind: " << name;
    }
}

// Every source through the import's mapping and encoder: the bytes are those of the source's pixels
// mapped to 800 by 600 and encoded, baseline but for a JPEG of more than one scan.
TEST_F(NewCarsTest, EachFormatBecomesThePictureTheImportMakes) {
    // Sizes on both sides of 800 by 600: 1920 by 1080 is scaled down, 333 by 251 and 500 by 377
    // are scaled up.
    const Raster colour = pattern(1920, 1080);
    const Raster small = pattern(333, 251);
    const Raster gray = PaintedRaster(500, 377, [](int x, int y, std::uint8_t* p) {
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>((x * 3 + y * 5) % 256);
    });
    const QImage grayImage = imageOf(gray).convertToFormat(QImage::Format_Grayscale8);
    // Converted from opaque pixels, so every alpha value is 255 and the expected pixels are those
    // of the source.
    QImage withAlpha = imageOf(small).convertToFormat(QImage::Format_ARGB32);
    // For the JPEG cases the expected pixels are the decoded source, since JPEG encoding does not
    // keep the pixels exactly.
    const std::vector<std::uint8_t> progressiveJpeg = Jpeg(small, true);
    // Four colours: a palette holds them exactly, and each row is read through its colour table.
    const Raster fourColours = PaintedRaster(640, 480, [](int x, int y, std::uint8_t* p) {
        // Four distinct colours: c 0 gives (0, 255, 20), 1 gives (80, 195, 200), 2 gives (160,
        // 135, 20), 3 gives (240, 75, 200).
        const int c = (x / 7 + y / 5) % 4;
        p[0] = static_cast<std::uint8_t>(c * 80);
        p[1] = static_cast<std::uint8_t>(255 - c * 60);
        p[2] = static_cast<std::uint8_t>(c % 2 == 0 ? 20 : 200);
    });
    const QImage paletted = imageOf(fourColours).convertToFormat(QImage::Format_Indexed8);
    // Guards the premise that Qt's conversion kept exactly four palette entries, so the palette
    // PNG has no rounded colours.
    ASSERT_EQ(paletted.colorCount(), 4);
    const struct {
        const char* name;
        std::string path;
        Raster pixels; // of the source as decoded
        bool progressive;
    } cases[] = {
        {"a PNG screenshot", writeImage(sources, "shot.png", imageOf(colour), "PNG"), colour, false},
        {"a gray PNG", writeImage(sources, "gray.png", grayImage, "PNG"), gray, false},
        {"an opaque PNG with an alpha channel", writeImage(sources, "alpha.png", withAlpha, "PNG"), small,
         false},
        {"a BMP", writeImage(sources, "shot.bmp", imageOf(small), "BMP"), small, false},
        {"a paletted PNG", writeImage(sources, "palette.png", paletted, "PNG"), fourColours, false},
        {"a progressive JPEG", sources.write("p.jpg", progressiveJpeg), JpegDecoder::decode(progressiveJpeg),
         true},
        {"a progressive JPEG named otherwise", sources.write("p.png", progressiveJpeg),
         JpegDecoder::decode(progressiveJpeg), true},
        {"a baseline JPEG", WritePicture(sources, "b.jpg", small), JpegDecoder::decode(Jpeg(small)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a profile, so each import makes car 001.
        fs::remove(ProfilePath());
        // No taken IDs and no progress function.
        const NewCarsReport report = NewCarsFromPictures({QString::fromStdString(c.path)}, {}, {});
        ASSERT_EQ(ids(report), std::vector<std::string>{"001"})
            << (report.refused.empty() ? "" : report.refused.front().reason);
        const std::string written = ReadWholeFile(PicturePath("001"));
        // EXPECT_TRUE so that a mismatch does not print two whole picture files.
        EXPECT_TRUE(written == expectedPicture(c.pixels, c.progressive));
        const Structure s = structureOf(PicturePath("001"));
        // "p.png" holds a progressive JPEG: the result follows the content, not the file name.
        EXPECT_EQ(s.frame, c.progressive ? 0xC2 : 0xC0);
        // A progressive result is written in ten scans, a baseline one in a single scan.
        EXPECT_EQ(s.scans, c.progressive ? 10 : 1);
    }
}

TEST_F(NewCarsTest, TheNameIsTheFileNameWithoutItsLastExtension) {
    const struct {
        const char* file;
        const char* stored;
    } cases[] = {
        {"Škoda Octavia.png", "\xC5\xA0koda Octavia"},
        {"golf.v2.PNG", "golf.v2"},
        {"Golf <GTI> & co.png", "Golf <GTI> & co"},
        {"noextension", "noextension"},
    };
    QStringList files;
    for (const auto& c : cases) {
        files.append(png(c.file, pattern(16, 12)));
    }
    const NewCarsReport report = NewCarsFromPictures(files, {}, {});
    // One car per file, in the order of the files.
    ASSERT_EQ(report.made.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(report.made[i].name, cases[i].stored);
        EXPECT_EQ(ProfileValue(report.made[i].id, "NAME"), cases[i].stored);
    }
}

TEST_F(NewCarsTest, StoppingAfterTheFirstFileLeavesExactlyOneCar) {
    const QStringList files = {png("a.png"), png("b.png"), png("c.png"), png("d.png")};
    // The callback sees done 0 before the first file and goes on; after the first file done is 1
    // and it returns false, so the import stops there.
    const NewCarsReport report =
        NewCarsFromPictures(files, {}, [](const NewCarsProgress& p) { return p.done < 1; });
    EXPECT_EQ(ids(report), std::vector<std::string>{"001"});
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(ProfileSections(), std::vector<std::string>{"001"});
    EXPECT_FALSE(fs::exists(PicturePath("002")));
}

// The record refused (a read-only file): no car at all. A picture that stood at the new car's place
// before (a deleted car's picture stays) is as it was, and without one no picture is left behind.
TEST_F(NewCarsTest, ARefusedRecordLeavesNoPictureBehind) {
    for (const bool leftover : {true, false}) {
        SCOPED_TRACE(leftover ? "a picture stood there" : "no picture there");
        // Each round starts from an empty cars folder and the same one-car profile.
        fs::remove_all(folder.file("cars"));
        fs::create_directories(folder.file("cars"));
        profile("[001]\r\nNAME=Alfa\r\n");
        std::string before;
        if (leftover) {
            // A picture at 002.jpg without a record for 002, which is where the next car would go.
            before = ReadWholeFile(WritePicture(folder, "cars/002.jpg", SolidRaster(80, 60, 1, 2, 3)));
        }
        // A read-only profile makes writing the record fail.
        ASSERT_EQ(chmod(ProfilePath().c_str(), 0444), 0);
        const NewCarsReport report = NewCarsFromPictures({png("a.png"), png("b.png")}, {}, {});
        // Permissions are restored before the assertions, so a failed ASSERT does not leave a file
        // that the next round and the folder's removal cannot write.
        chmod(ProfilePath().c_str(), 0644);
        EXPECT_TRUE(report.made.empty());
        ASSERT_EQ(report.refused.size(), 2u);
        // Both files are refused, and the first reason names the profile path.
        EXPECT_NE(report.refused[0].reason.find(ProfilePath()), std::string::npos)
            << report.refused[0].reason;
        EXPECT_EQ(fs::exists(PicturePath("002")), leftover);
        if (leftover) {
            EXPECT_EQ(ReadWholeFile(PicturePath("002")), before);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("cars")), fs::directory_iterator()),
                  leftover ? 1 : 0);
        EXPECT_EQ(ReadWholeFile(ProfilePath()), "[001]\r\nNAME=Alfa\r\n");
    }
}

TEST_F(NewCarsTest, AClipboardImageGivesABaselinePictureOfItsPixels) {
    const Raster pixels = pattern(1366, 768);
    // An ARGB32 image of opaque pixels gives the same bytes as the RGB pixels; ImportImage returns
    // the path it wrote.
    const std::string written = ImportImage(imageOf(pixels).convertToFormat(QImage::Format_ARGB32), "007");
    EXPECT_EQ(written, PicturePath("007"));
    EXPECT_TRUE(ReadWholeFile(written) == expectedPicture(pixels, false));
    // A null image is refused by a StoreError.
    EXPECT_THROW(ImportImage(QImage(), "007"), StoreError);
}

// --- The editor: drops, paste, the scan's details ------------------------------------------------

class EditorFillTest : public NewCarsTest {
protected:
    // Pending events are handled before the form is used, so work the form queues on showing has
    // run.
    std::unique_ptr<TCarEditorForm> open() {
        auto form = std::make_unique<TCarEditorForm>();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    static QTreeWidget* list(const TCarEditorForm& f) { return NamedChild<QTreeWidget>(f, "CarList"); }
    static PictureView* view(const TCarEditorForm& f) { return NamedChild<PictureView>(f, "CarImage"); }
    // Each row as (column 0, column 1), the car's name and its ID.
    static std::vector<std::pair<QString, QString>> rows(const TCarEditorForm& f) {
        std::vector<std::pair<QString, QString>> result;
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i) {
            result.emplace_back(list(f)->topLevelItem(i)->text(0), list(f)->topLevelItem(i)->text(1));
        }
        return result;
    }
    // setCurrentItem does not emit a click, so CarListClick is called directly; with no matching
    // ID the current item stays as it was and CarListClick still runs.
    static void select(TCarEditorForm& f, const QString& id) {
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i) {
            if (list(f)->topLevelItem(i)->text(1) == id) {
                list(f)->setCurrentItem(list(f)->topLevelItem(i));
            }
        }
        f.CarListClick();
    }

    // A drop as a file manager makes it: the drag enters, then drops. Returns whether the drag was
    // taken; its files are worked on once the drop has ended.
    static bool drop(QWidget* target, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files) {
            urls.append(QUrl::fromLocalFile(file));
        }
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused enter sends no drop, as with a real drag.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_EQ(dropped.dropAction(), Qt::CopyAction) << "the files stay where they are";
        QCoreApplication::processEvents();
        return true;
    }

    // The list order and the dialog texts checked below are the Czech ones.
    const ScopedDefaultLocale czech{QLocale(QLocale::Czech, QLocale::Czechia)};
};

TEST_F(EditorFillTest, DroppedFilesBecomeSortedCarsAndOneMessageNamesTheBrokenOne) {
    // Mustang already stands as 001, so the dropped pictures take 002 and 003 in file order.
    profile("[001]\r\nNAME=Mustang\r\n");
    const auto form = open();
    const QStringList files = {png("Zonda.png"), broken("broken.png"), png("Audi.png")};
    ASSERT_TRUE(drop(list(*form)->viewport(), files));

    // Rows are sorted by name, not by ID: Audi 003 comes before Mustang 001.
    EXPECT_EQ(rows(*form), (std::vector<std::pair<QString, QString>>{{fromUtf8("Audi"), fromUtf8("003")},
                                                                     {fromUtf8("Mustang"), fromUtf8("001")},
                                                                     {fromUtf8("Zonda"), fromUtf8("002")}}));
    expectWholeCar("002", "Zonda");
    expectWholeCar("003", "Audi");
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1) << "one message, and no information box per car";
    const QString message = MessageBoxes::shownTexts()[0];
    EXPECT_TRUE(message.contains(files[1])) << message.toStdString();
    EXPECT_FALSE(message.contains(files[0]) || message.contains(files[2])) << message.toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // No wait cursor is left set.
    EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr) << "three files show no progress window";
}

TEST_F(EditorFillTest, WhatIsNoDropOfFilesIsRefused) {
    const auto form = open();
    QMimeData text;
    text.setText(fromUtf8("Golf"));
    QMimeData web;
    web.setUrls({QUrl(fromUtf8("https://example.org/golf.png"))});
    // Plain text and a web link are no local files, so neither drag is taken.
    for (const QMimeData* data : {&text, &web}) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list(*form)->viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted()) << data->formats().join(u' ').toStdString();
    }
    EXPECT_FALSE(drop(view(*form), {png("a.png"), png("b.png")})) << "the picture takes one file";
    // No profile was written and nothing was imported, so the list stays empty.
    EXPECT_TRUE(rows(*form).empty());
}

// Many files: a progress window whose button stops before the next file; meanwhile the list can be
// browsed but no data command runs and the window does not close.
TEST_F(EditorFillTest, ManyFilesShowProgressAndCancelAfterTheFirstLeavesOneCar) {
    profile("[001]\r\nNAME=Alfa\r\n");
    const auto form = open();
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        files.append(png("car" + std::to_string(i) + ".png"));
    }
    bool cancelled = false;
    // Captures itself by reference so it can post itself again; it waits until the progress window
    // exists and shows the first file done.
    std::function<void()> afterFirstFile = [&] {
        auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("NewCarsProgress"));
        if (progress == nullptr || progress->value() < 1) {
            // This only runs while the import is busy if the import handles events between files.
            QMetaObject::invokeMethod(form.get(), afterFirstFile, Qt::QueuedConnection);
            return;
        }
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(progress->maximum(), 6);
        EXPECT_EQ(progress->labelText(), fromUtf8("Nová auta z obrázků"));
        EXPECT_TRUE(form->commandsHeld());
        for (const char* name : {"BNew", "BSave", "BDel", "BImportPic", "BScan"}) {
            EXPECT_FALSE(NamedChild<QAction>(*form, name)->isEnabled()) << name;
        }
        // Selecting, deleting and closing while commands are held must change nothing: 001 is
        // still there and the form still shown afterwards.
        select(*form, fromUtf8("001"));
        NamedChild<QAction>(*form, "BDel")->trigger();
        form->reject();
        auto* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), fromUtf8("Zrušit"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        cancelled = true;
    };
    // Posted before the drop, so it runs inside the event handling that works on the dropped
    // files.
    QMetaObject::invokeMethod(form.get(), afterFirstFile, Qt::QueuedConnection);
    ASSERT_TRUE(drop(list(*form)->viewport(), files));

    EXPECT_TRUE(cancelled);
    // The cancel came after the first file, so exactly one car, 002, was added.
    EXPECT_EQ(ProfileSections(), (std::vector<std::string>{"001", "002"})) << "001 not deleted, one new car";
    EXPECT_EQ(rows(*form).size(), 2u);
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty()) << MessageBoxes::shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->commandsHeld());
    EXPECT_TRUE(NamedChild<QAction>(*form, "BNew")->isEnabled());
    EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(EditorFillTest, OneFileDroppedOnThePictureIsTheSelectedCarsNewPicture) {
    profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Beta\r\n");
    const Raster pixels = pattern(1024, 768);
    const QString source = png("shot.png", pixels);
    const auto form = open();
    ASSERT_TRUE(drop(view(*form), {source}));
    // With no car selected a drop on the picture is taken but writes nothing.
    EXPECT_FALSE(fs::exists(PicturePath("001"))) << "no car selected, nothing imported";
    EXPECT_FALSE(fs::exists(PicturePath("002")));

    select(*form, fromUtf8("002"));
    ASSERT_TRUE(drop(view(*form), {source}));
    EXPECT_TRUE(ReadWholeFile(PicturePath("002")) == expectedPicture(pixels, false));
    EXPECT_EQ(view(*form)->currentPicture().width, 800);
    // Only the picture file changes; no PICTURE value is written to the record.
    EXPECT_EQ(ProfileValue("002", "PICTURE"), std::nullopt) << "the record is not touched";
    EXPECT_EQ(rows(*form).size(), 2u) << "no new car";

    // A file that is no picture: the error report, and the picture stays.
    const std::string before = ReadWholeFile(PicturePath("002"));
    // The cut PNG gives one error message naming it, and the picture of 002 keeps its bytes.
    ASSERT_TRUE(drop(view(*form), {broken("bad.png")}));
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBoxes::shownTexts()[0].contains(fromUtf8("bad.png")));
    EXPECT_EQ(ReadWholeFile(PicturePath("002")), before);
}

TEST_F(EditorFillTest, CtrlVImportsTheClipboardImageForTheSelectedCarOnly) {
    profile("[001]\r\nNAME=Alfa\r\n");
    const Raster pixels = pattern(800, 450);
    QGuiApplication::clipboard()->setImage(imageOf(pixels));
    const auto form = open();
    // The form is made the active window before the key clicks that follow are sent to it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    list(*form)->setFocus();

    QTest::keyClick(list(*form), Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V without a selected car writes no picture.
    EXPECT_FALSE(fs::exists(PicturePath("001"))) << "no car selected";

    select(*form, fromUtf8("001"));
    QTest::keyClick(list(*form), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(PicturePath("001")));
    EXPECT_TRUE(ReadWholeFile(PicturePath("001")) == expectedPicture(pixels, false));
    // A clipboard image is always written as a baseline picture.
    EXPECT_EQ(structureOf(PicturePath("001")).frame, 0xC0);
    EXPECT_TRUE(view(*form)->hasPicture());

    // Text on the clipboard changes nothing; in the name field Ctrl+V pastes the text.
    const std::string before = ReadWholeFile(PicturePath("001"));
    QGuiApplication::clipboard()->setText(fromUtf8("Golf"));
    QTest::keyClick(list(*form), Qt::Key_V, Qt::ControlModifier);
    auto* name = NamedChild<QLineEdit>(*form, "eCarName");
    name->clear();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), fromUtf8("Golf"));
    EXPECT_EQ(ReadWholeFile(PicturePath("001")), before);
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
    // The clipboard is emptied so it carries nothing into later tests.
    QGuiApplication::clipboard()->clear();
}

// The real dialog: JPEG stays the first filter, the second offers the other formats, and a PNG
// chosen there is imported.
TEST_F(EditorFillTest, TheDialogsSecondFilterOffersOtherFormats) {
    profile("[001]\r\nNAME=Alfa\r\n");
    const Raster pixels = pattern(400, 400);
    const QString source = png("square.png", pixels);
    const auto form = open();
    select(*form, fromUtf8("001"));
    QStringList filters;
    QString selected;
    // BImportPic blocks in the dialog; this runs once the dialog handles events, reads its
    // filters, chooses the second one and accepts the PNG path typed in.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->selectNameFilter(filters.value(1));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(source);
        QTest::keyClick(name, Qt::Key_Return);
    });
    NamedChild<QAction>(*form, "BImportPic")->trigger();

    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], fromUtf8("JPEG-Soubory (*.jpg)"));
    EXPECT_EQ(selected, filters[0]) << "JPEG is the default";
    ASSERT_TRUE(filters[1].startsWith(fromUtf8("Ostatní obrázky (")) && filters[1].endsWith(u')'));
    // "Ostatní obrázky (" is 17 characters long; chopped(1) drops the closing parenthesis, and the
    // patterns are split on spaces.
    const QStringList patterns = filters[1].mid(17).chopped(1).split(u' ');
    for (const char* pattern : {"*.png", "*.bmp", "*.gif", "*.jpeg"}) {
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(pattern))) << pattern;
    }
    // "*.jpg" belongs to the first filter only.
    EXPECT_FALSE(patterns.contains(fromUtf8("*.jpg"))) << "the JPEG files are the first filter's";
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty()) << MessageBoxes::shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(ReadWholeFile(PicturePath("001")) == expectedPicture(pixels, false));
}

// A picture that gives no reading: no dark pixel on its rows, or dark at once on all three.
TEST(ShowsNoBars, APictureWithoutTheBarsWhereTheScanReadsThem) {
    const struct {
        const char* name;
        std::vector<BarEnd> bars;
        bool bonus;
        bool noBars;
    } cases[] = {
        {"nothing dark", {}, false, true},
        {"dark at the first column on every row", {{58, 587}, {89, 587}, {118, 587}}, false, true},
        {"dark at the last column on every row", {{58, 765}, {89, 765}, {118, 765}}, false, false},
        {"one bar of three", {{89, 700}}, false, false},
        {"two rows dark at the first column, one not", {{58, 587}, {89, 587}, {118, 600}}, false, false},
        {"one row dark at the first column, two without dark", {{58, 587}}, false, false},
        {"regular bars on a bonus car", {{58, 600}, {89, 610}, {118, 620}}, true, true},
        {"bonus bars on a bonus car", {{163, 600}, {194, 610}, {223, 620}}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowsNoBars(BarPicture(c.bars), c.bonus), c.noBars) << c.name;
    }
    // A 500 by 100 picture is smaller than the area read, so there are no bars in it.
    EXPECT_TRUE(ShowsNoBars(SolidRaster(500, 100, 255, 255, 255), false)) << "the window outside the picture";
}

TEST_F(EditorFillTest, TheScanNamesThePicturesWithoutBarsInItsDetails) {
    profile("[001]\r\nNAME=Golf GTI\r\n[002]\r\nNAME=<b>Zonda</b>\r\n[003]\r\nNAME=Audi\r\n");
    // Car 001's picture has nothing dark, 002's is dark at the first column on all three rows, and
    // 003's has bars for the values 14, 24 and 34.
    WritePicture(folder, "cars/001.jpg", BarPicture({}));
    WritePicture(folder, "cars/002.jpg", BarPicture({{58, 587}, {89, 587}, {118, 587}}));
    WritePicture(folder, "cars/003.jpg", BarPicture(ValueBars({14, 24, 34})));
    // A picture in the cars folder with no record; the details list it as "(no car name)".
    WritePicture(folder, "cars/extra.jpg", SolidRaster(800, 600, 250, 250, 250));
    const auto form = open();
    NamedChild<QAction>(*form, "BScan")->trigger();

    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{fromUtf8("Performance scan successfull!")});
    ASSERT_EQ(MessageBoxes::shownDetails().size(), 1);
    const QString details = MessageBoxes::shownDetails()[0];
    // Names are listed as stored, markup included.
    for (const char* line : {"001.jpg (Golf GTI)", "002.jpg (<b>Zonda</b>)", "extra.jpg (no car name)"}) {
        EXPECT_TRUE(details.contains(fromUtf8(line))) << line << " in " << details.toStdString();
    }
    EXPECT_FALSE(details.contains(fromUtf8("003.jpg"))) << details.toStdString();
    // A picture without bars still gets a value written.
    EXPECT_EQ(ProfileValue("001", "speed"), "179") << "measured all the same";

    // The real box: the text as it always was, the list in its details.
    MessageBoxes::stopAnswering();
    QString text;
    QString shownDetails;
    // The scan handles events before its box comes: wait for the box.
    QTimer waiting;
    // Polled every 10 ms until a message box is the active modal widget; then its text and details
    // are read and it is closed.
    QObject::connect(&waiting, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            waiting.stop();
            text = box->text();
            shownDetails = box->detailedText();
            box->accept();
        }
    });
    waiting.start(10);
    NamedChild<QAction>(*form, "BScan")->trigger();
    // Later tests get answered boxes again.
    MessageBoxes::startAnswering();
    EXPECT_EQ(text, fromUtf8("Performance scan successfull!"));
    // The real box shows the same details as the recorded one.
    EXPECT_EQ(shownDetails, details);
}

TEST_F(EditorFillTest, AScanOfPicturesWithBarsHasNoDetails) {
    WritePicture(folder, "cars/001.jpg", BarPicture(ValueBars({14, 24, 34})));
    const auto form = open();
    NamedChild<QAction>(*form, "BScan")->trigger();
    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{fromUtf8("Performance scan successfull!")});
    // The box is recorded with a null details text.
    EXPECT_EQ(MessageBoxes::shownDetails(), QStringList{QString()});
}

} // namespace
