/*
 * Computes the largest aspect-preserving rectangle for a picture inside a view, truncating each
 * size toward zero.
 */
#include "picturefit.h"

PictureFit FitPicture(int w, int h, int cw, int ch, bool centred) {
    PictureFit fit;
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) {
        return fit;
    }
    const double a = static_cast<double>(w) / static_cast<double>(h);
    // Wider pictures try the full view width first, others (squares included) the full height;
    // either falls back to the other side when it overflows.
    if (w > h) {
        fit.width = cw;
        fit.height = static_cast<int>(cw / a);
        if (fit.height > ch) {
            fit.height = ch;
            fit.width = static_cast<int>(ch * a);
        }
    } else {
        fit.height = ch;
        fit.width = static_cast<int>(ch * a);
        if (fit.width > cw) {
            fit.width = cw;
            fit.height = static_cast<int>(cw / a);
        }
    }
    if (centred) {
        fit.x = (cw - fit.width) / 2;
        fit.y = (ch - fit.height) / 2;
    }
    return fit;
}
