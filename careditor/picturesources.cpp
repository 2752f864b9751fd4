#include "picturesources.h"

#include "carpicture.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "pictureimport.h"
#include "scaling.h"
#include "storeerror.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// The image through the import's mapping, row by row, and its encoding with one scan.
std::vector<std::uint8_t> encodeMapped(const QImage& image) {
    if (image.isNull()) {
        throw StoreError("the picture is empty");
    }
    NearestScaler scaler(image.width(), image.height(), importedWidth, importedHeight);
    for (int y = 0; y < image.height(); ++y) {
        if (!scaler.takes(y)) {
            continue;
        }
        if (image.format() == QImage::Format_RGB888) {
            scaler.take(y, image.constScanLine(y));
            continue;
        }
        // Only the rows the mapping takes are converted, each on its own: a whole screenshot's copy in
        // red, green and blue would cost more than the conversion itself.
        QImage row(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), image.format());
        row.setColorTable(image.colorTable());
        scaler.take(y, row.convertToFormat(QImage::Format_RGB888).constScanLine(0));
    }
    return JpegEncoder::encode(scaler.result(), false);
}

} // namespace

std::vector<std::uint8_t> ImportedPictureFile(const std::string& sourcePath) {
    std::vector<std::uint8_t> bytes = JpegDecoder::readFile(sourcePath);
    if (!JpegDecoder::startsAsJpeg(bytes)) {
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<qsizetype>(bytes.size()));
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (reader.canRead()) {
            QImage image;
            if (!reader.read(&image)) {
                throw FailureOn(JpegDecoder::pictureSubject, sourcePath, "read",
                                reader.errorString().toStdString());
            }
            try {
                return encodeMapped(image);
            } catch (const StoreError& e) {
                e.rethrowFor(JpegDecoder::pictureSubject, sourcePath, "read");
            }
        }
        // Neither a JPEG nor a format Qt knows: refused in the words the import always used.
    }
    return ImportedJpeg(std::move(bytes), sourcePath);
}

std::vector<std::uint8_t> ImportedImage(const QImage& image) {
    try {
        return encodeMapped(image);
    } catch (const StoreError& e) {
        throw StoreError(std::string("The picture on the clipboard cannot be read: ") + e.what());
    }
}

std::string ImportPictureFile(const std::string& sourcePath, const std::string& carId) {
    const std::string target = CarPicturePath(carId); // refused before anything is read
    WriteImported(target, ImportedPictureFile(sourcePath));
    return target;
}

std::string ImportImage(const QImage& image, const std::string& carId) {
    const std::string target = CarPicturePath(carId);
    WriteImported(target, ImportedImage(image));
    return target;
}
