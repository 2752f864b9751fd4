#pragma once

#include "raster.h"
#include "storeerror.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Shows a car picture fitted into the view with its own aspect ratio, centred or at the top left,
// drawn by nearest-neighbour scaling.
//
// Loading follows the way the program has always treated picture files: a missing file or one that
// does not start as a JPEG fails at once (the view keeps what it showed); a file that starts as one
// but cannot be decoded (an empty file, a broken header) loads, and its error is reported once, when
// the view first draws it, by the standard error report; the view then stays empty.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    void setCentred(bool centred);
    bool isCentred() const { return centred; }

    void loadFromFile(const std::string& path); // throws StoreError
    // Decodes a file and shows it; every failure throws, as JpegDecoder::decodeFile does.
    void showFile(const std::string& path);
    void setPicture(Raster picture);
    void clear();

    bool hasPicture() const { return !picture.empty(); }
    const Raster& currentPicture() const { return picture; }
    // Where the picture is drawn inside the view; empty without a picture.
    QRect pictureRect() const;

    QSize sizeHint() const override { return {100, 75}; }

    // A decode that runs longer than the delay shows its rows so far, at most once per interval
    // (milliseconds; 500 and 100 unless a test sets others).
    static void setProgressTimingForTesting(int delay, int interval);

signals:
    // The rows of a long decode shown so far, out of the picture's height.
    void rowsShown(int rows, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reportPendingError();
    Raster decodeShowingRows(std::span<const std::uint8_t> bytes);

    Raster picture;
    QImage scaled; // the picture at its drawn size, made again when the view's size changes
    bool centred = true;
    std::optional<StoreError> pendingError; // reported at the first draw
    const Raster* decoding = nullptr;       // while a long decode shows its rows so far
    int decodedRows = 0;
};
