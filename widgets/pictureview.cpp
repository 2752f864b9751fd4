#include "pictureview.h"

#include "errorreport.h"
#include "jpegdecoder.h"
#include "picturefit.h"
#include "scaling.h"
#include "storeerror.h"

#include <QPainter>
#include <QTimer>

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
        if (!bytes.empty() && !JpegDecoder::startsAsJpeg(bytes)) {
            JpegDecoder::readHeader(bytes); // throws libjpeg's own error for it
        }
    } catch (const StoreError& e) {
        e.rethrowFor(JpegDecoder::pictureSubject, path, "shown");
    }
    try {
        setPicture(JpegDecoder::decode(bytes));
    } catch (const StoreError& e) {
        clear();
        pendingError = FailureOn(JpegDecoder::pictureSubject, path, "shown", e.what());
        update();
    }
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
    const QRect target = pictureRect();
    if (target.isEmpty()) {
        return;
    }
    if (scaled.size() != target.size()) {
        const Raster r = ScaleNearest(picture, target.width(), target.height());
        scaled = QImage(r.rgb.data(), r.width, r.height, r.width * 3, QImage::Format_RGB888).copy();
    }
    QPainter painter(this);
    painter.drawImage(target.topLeft(), scaled);
}

void PictureView::reportPendingError() {
    if (!pendingError) {
        return;
    }
    const StoreError error = *pendingError;
    pendingError.reset();
    ErrorReport::show(window(), error);
}
