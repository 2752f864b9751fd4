#include "picturefit.h"

#include <gtest/gtest.h>

namespace {

TEST(FitPicture, KeepsTheAspectRatioAndFitsTheView) {
    struct Row {
        int w, h, cw, ch;
        bool centred;
        PictureFit fit;
    };
    const Row rows[] = {
        {800, 600, 297, 201, true, {14, 0, 268, 201}}, // wide picture limited by the height
        {800, 600, 297, 201, false, {0, 0, 268, 201}}, // the editor's view: top left
        {800, 600, 400, 400, true, {0, 50, 400, 300}}, // limited by the width
        {600, 800, 300, 300, true, {37, 0, 225, 300}}, // tall picture
        {600, 800, 100, 300, true, {0, 83, 100, 133}}, // tall picture limited by the width
        {500, 500, 300, 200, true, {50, 0, 200, 200}}, // square counts as "not wider"
        {10, 10, 297, 201, true, {48, 0, 201, 201}},   // scaled up
        {801, 600, 1, 1, true, {0, 0, 1, 0}},          // truncation can leave nothing to draw
        {0, 600, 297, 201, true, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        const PictureFit f = FitPicture(r.w, r.h, r.cw, r.ch, r.centred);
        EXPECT_EQ((std::array{f.x, f.y, f.width, f.height}),
                  (std::array{r.fit.x, r.fit.y, r.fit.width, r.fit.height}))
            << r.w << "x" << r.h << " in " << r.cw << "x" << r.ch;
    }
}

} // namespace
