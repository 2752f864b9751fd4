#pragma once

// Where a picture of w by h pixels is drawn in a view of cw by ch: the largest size with the picture's
// own aspect ratio that fits, centred or at the top left. An 800 by 600 picture in a 297 by 201 view is
// drawn 268 by 201 at (14, 0) when centred.
struct PictureFit {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

PictureFit FitPicture(int w, int h, int cw, int ch, bool centred);
