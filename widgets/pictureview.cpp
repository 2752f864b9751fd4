/*
 * Shows a Raster fitted into the widget through a nearest-neighbour scaled QImage kept between
 * paints. Both loaders decode through decodeShowingRows, which during long decodes points decoding
 * at the partial raster, repaints at once and handles non-input events, so paintEvent draws only
 * the rows so far. loadFromFile keeps a decode failure in pendingError, reported from a zero-delay
 * timer that the next paint starts; showFile throws instead. Progress timing is one static setting
 * shared by all views.
 */
#include "pictureview.h"

#include "errorreport.h"
#include "jpegdecoder.h"
#include "picturefit.h"
#include "scaling.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

namespace {

struct ProgressTiming {
    int delay = 500;
    int interval = 100;
};

ProgressTiming& progressTiming() {
    static ProgressTiming timing;
    return timing;
}

} // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureView::setCentred(bool value) {
    centred = value;
    update();
}

void PictureView::loadFromFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = JpegDecoder::readFile(path);
    try {
        // Other bytes fail here, before setPicture, so the view keeps its current picture; empty
        // bytes go on to the decode and fail there.
        if (!bytes.empty() && !JpegDecoder::startsAsJpeg(bytes)) {
            JpegDecoder::readHeader(bytes); // throws libjpeg's own error for it
        }
    } catch (const StoreError& e) {
        e.rethrowFor(JpegDecoder::pictureSubject, path, "shown");
    }
    try {
        setPicture(decodeShowingRows(bytes));
    } catch (const StoreError& e) {
        // clear goes through setPicture, which resets pendingError, so the error must be stored
        // after it.
        clear();
        pendingError = FailureOn(JpegDecoder::pictureSubject, path, "shown", e.what());
        update();
    }
}

void PictureView::showFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = JpegDecoder::readFile(path);
    try {
        setPicture(decodeShowingRows(bytes));
    } catch (const StoreError& e) {
        e.rethrowFor(JpegDecoder::pictureSubject, path, "read");
    }
}

// While the rows come, the view draws them and the windows go on repainting; input waits, since it
// would start other commands in the middle of this one.
Raster PictureView::decodeShowingRows(std::span<const std::uint8_t> bytes) {
    QElapsedTimer clock;
    clock.start();
    qint64 lastShown = -1;
    const auto showSoFar = [&](const Raster& partial, int rows) {
        const qint64 now = clock.elapsed();
        // With delay 500 and interval 100, calls at 300, 550, 600 and 660 ms show only those at
        // 550 and 660.
        if (now < progressTiming().delay || (lastShown >= 0 && now - lastShown < progressTiming().interval)) {
            return;
        }
        lastShown = now;
        // decoding points at the decoder's partial raster only during this callback and is cleared
        // before returning, so paintEvent never uses it after the decode.
        decoding = &partial;
        decodedRows = rows;
        repaint();
        emit rowsShown(rows, partial.height);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        decoding = nullptr;
    };
    return JpegDecoder::decode(bytes, showSoFar);
}

void PictureView::setProgressTimingForTesting(int delay, int interval) {
    progressTiming() = {delay, interval};
}

void PictureView::setPicture(Raster value) {
    picture = std::move(value);
    scaled = QImage();
    pendingError.reset();
    update();
}

void PictureView::clear() { setPicture(Raster()); }

QRect PictureView::pictureRect() const {
    if (picture.empty()) {
        return {};
    }
    const PictureFit fit = FitPicture(picture.width, picture.height, width(), height(), centred);
    return {fit.x, fit.y, fit.width, fit.height};
}

void PictureView::paintEvent(QPaintEvent*) {
    if (pendingError) {
        // Not from inside the paint event: a message box there would paint over itself.
        QTimer::singleShot(0, this, [this] { reportPendingError(); });
    }
    if (decoding != nullptr) {
        // The rows so far, at the size the whole picture will have; the rest of the view stays empty.
        const PictureFit fit = FitPicture(decoding->width, decoding->height, width(), height(), centred);
        if (fit.width <= 0 || fit.height <= 0) {
            return;
        }
        const Raster r = ScaleNearest(*decoding, fit.width, fit.height);
        const QImage partial(r.rgb.data(), r.width, r.height, r.width * 3, QImage::Format_RGB888);
        QPainter painter(this);
        painter.setClipRect(
            fit.x, fit.y, fit.width,
            static_cast<int>(static_cast<long long>(fit.height) * decodedRows / decoding->height));
        painter.drawImage(fit.x, fit.y, partial);
        return;
    }
    const QRect target = pictureRect();
    if (target.isEmpty()) {
        return;
    }
    // setPicture resets scaled, so both a new picture and a new view size rebuild it.
    if (scaled.size() != target.size()) {
        const Raster r = ScaleNearest(picture, target.width(), target.height());
        // copy detaches the image from r's buffer, which ends with this block.
        scaled = QImage(r.rgb.data(), r.width, r.height, r.width * 3, QImage::Format_RGB888).copy();
    }
    QPainter painter(this);
    painter.drawImage(target.topLeft(), scaled);
}

void PictureView::reportPendingError() {
    if (!pendingError) {
        return;
    }
    // Reset before showing, since the message box's event loop can repaint and start another
    // report.
    const StoreError error = *pendingError;
    pendingError.reset();
    ErrorReport::show(window(), error);
}
