#include "pictureview.h"

#include "jpegdecoder.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Shows every step of a decode, whatever its length, for as long as it lives.
class ProgressAtEveryStep {
public:
    ProgressAtEveryStep() { PictureView::setProgressTimingForTesting(0, 0); }
    ~ProgressAtEveryStep() { PictureView::setProgressTimingForTesting(500, 100); }
};

// A tall picture, red above its middle and green below, so that the rows so far are told apart from
// the rest.
Raster redOverGreen() {
    return PaintedRaster(64, 2048, [](int, int y, std::uint8_t* rgb) {
        rgb[0] = y < 1024 ? 220 : 0;
        rgb[1] = y < 1024 ? 0 : 220;
        rgb[2] = 0;
    });
}

bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 80; }
bool isGreen(QRgb c) { return qGreen(c) > 150 && qRed(c) < 80; }

// In both windows: the main window loads its pictures, the editor shows its car's picture from a file.
TEST(PictureViewProgress, ALongDecodeShowsItsRowsSoFarAndEndsWithExactlyTheWholePicture) {
    const ProgressAtEveryStep everyStep;
    TempFolder folder;
    const std::string path = WritePicture(folder, "cars/tall.jpg", redOverGreen());
    const Raster whole = JpegDecoder::decodeFile(path);

    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "loadFromFile" : "showFile");
        PictureView view;
        view.resize(100, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        std::vector<int> shown;
        bool topShownBeforeBottom = false;
        QObject::connect(&view, &PictureView::rowsShown, [&](int rows, int height) {
            EXPECT_EQ(height, 2048);
            shown.push_back(rows);
            if (rows < 900) {
                // What the view draws now: the red rows so far, and nothing of the green ones.
                const QImage drawn = view.grab().toImage();
                const int x = drawn.width() / 2;
                topShownBeforeBottom =
                    isRed(drawn.pixel(x, 2)) && !isGreen(drawn.pixel(x, drawn.height() - 3));
            }
        });
        if (load) {
            view.loadFromFile(path);
        } else {
            view.showFile(path);
        }

        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_LT(shown.front(), 2048);
        EXPECT_TRUE(topShownBeforeBottom);
        EXPECT_EQ(view.currentPicture().rgb, whole.rgb) << "the final pixels are the full decode's";
        const QImage drawn = view.grab().toImage();
        EXPECT_TRUE(isGreen(drawn.pixel(drawn.width() / 2, drawn.height() - 3)))
            << "the whole picture at the end";
    }
}

} // namespace
