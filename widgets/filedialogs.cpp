#include "filedialogs.h"

#include "jpegdecoder.h"
#include "picturefit.h"
#include "scaling.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <deque>
#include <exception>

namespace {

struct Seam {
    std::deque<QString> answers;
    int shown = 0;
};

Seam& seam() {
    static Seam s;
    return s;
}

constexpr int previewWidth = 200;
constexpr int previewHeight = 150;

// A picture of another format as Qt's readers decode it; empty when it is no picture either. A JPEG
// is the program's own decoder's to show or refuse.
Raster readOtherPicture(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.format() == "jpeg") {
        return {};
    }
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    Raster picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        std::copy_n(image.constScanLine(y), static_cast<std::size_t>(image.width()) * 3, picture.row(y));
    }
    return picture;
}

// The highlighted file as a small picture, or a word why there is none.
void showPreview(QLabel* preview, const QString& path) {
    try {
        Raster picture;
        try {
            picture = JpegDecoder::decodeFile(QFile::encodeName(path).toStdString());
        } catch (const std::exception&) {
            picture = readOtherPicture(path);
        }
        const PictureFit fit = FitPicture(picture.width, picture.height, previewWidth, previewHeight, true);
        if (fit.width > 0 && fit.height > 0) {
            const Raster small = ScaleNearest(picture, fit.width, fit.height);
            const QImage image(small.rgb.data(), small.width, small.height, small.width * 3,
                               QImage::Format_RGB888);
            preview->setPixmap(QPixmap::fromImage(image.copy()));
            return;
        }
    } catch (const std::exception&) {
        // Not a picture that can be shown: the preview just says so.
    }
    preview->setPixmap(QPixmap());
    preview->setText(QStringLiteral("—"));
}

// The second filter: every other format Qt's image readers know here, "*.png *.bmp ...".
QString otherPictureFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        if (format != "jpg") {
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
        }
    }
    return QStringLiteral("Ostatní obrázky (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

} // namespace

QString FileDialogs::openPicture(QWidget* parent) {
    ++seam().shown;
    if (!seam().answers.empty()) {
        const QString answer = seam().answers.front();
        seam().answers.pop_front();
        return answer;
    }
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the preview needs Qt's own dialog
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // JPEG first, the default, as it always was.
    dialog.setNameFilters({QStringLiteral("JPEG-Soubory (*.jpg)"), otherPictureFilter()});
    dialog.setDefaultSuffix(QStringLiteral("jpg"));

    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("picturePreview"));
    preview->setFixedSize(previewWidth, previewHeight);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { showPreview(preview, path); });

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void FileDialogs::answerNext(const QString& fileName) { seam().answers.push_back(fileName); }

void FileDialogs::stopAnswering() { seam() = Seam{}; }

int FileDialogs::shownCount() { return seam().shown; }
