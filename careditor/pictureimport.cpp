#include "pictureimport.h"

#include "atomicfile.h"
#include "carpicture.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "scaling.h"
#include "storeerror.h"

#include <optional>
#include <string_view>

namespace {

// Keeps only the source rows the 800 by 600 mapping takes, scaled as they arrive: the source's own
// raster is never held, whatever its size.
class ScaledRows : public JpegDecoder::RowSink {
public:
    void begin(const JpegDecoder::Header& header) override {
        scaler.emplace(header.width, header.height, importedWidth, importedHeight);
        row.resize(static_cast<std::size_t>(header.width) * 3);
    }
    bool wants(int y) const override { return scaler->takes(y); }
    std::uint8_t* rowFor(int) override { return row.data(); }
    void took(int y) override { scaler->take(y, row.data()); }

    const Raster& result() const { return scaler->result(); }

private:
    std::optional<NearestScaler> scaler;
    std::vector<std::uint8_t> row;
};

} // namespace

std::vector<std::uint8_t> ImportedJpeg(std::vector<std::uint8_t> source, const std::string& sourcePath) {
    JpegDecoder::Header header;
    ScaledRows scaled;
    try {
        JpegDecoder::decodeRows(source, scaled, &header);
    } catch (const StoreError& e) {
        e.rethrowFor(JpegDecoder::pictureSubject, sourcePath, "read");
    }
    std::vector<std::uint8_t>().swap(source); // the source's bytes are not held while encoding
    return JpegEncoder::encode(scaled.result(), header.multipleScans);
}

void WriteImported(const std::string& target, std::span<const std::uint8_t> encoded) {
    try {
        // A picture that is a link is replaced itself: the import never writes outside the picture folder.
        ReplaceFileContent(target,
                           std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()),
                           LinkWrite::overLink);
    } catch (const StoreError& e) {
        e.rethrowFor(JpegDecoder::pictureSubject, target, "written");
    }
    SyncReplacedFile(target);
}

std::string ImportPicture(const std::string& sourcePath, const std::string& carId) {
    // Refused before anything is read: an ID that is no plain file name must never become a path.
    const std::string target = CarPicturePath(carId);
    WriteImported(target, ImportedJpeg(JpegDecoder::readFile(sourcePath), sourcePath));
    return target;
}
