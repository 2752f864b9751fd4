#include "pictureimport.h"

#include "atomicfile.h"
#include "carpicture.h"
#include "jpegdecoder.h"
#include "jpegencoder.h"
#include "scaling.h"
#include "storeerror.h"

#include <string_view>

std::string ImportPicture(const std::string& sourcePath, const std::string& carId) {
    // Refused before anything is read: an ID that is no plain file name must never become a path.
    const std::string target = CarPicturePath(carId);

    JpegDecoder::Header header;
    std::vector<std::uint8_t> encoded;
    {
        const Raster source = JpegDecoder::decodeFile(sourcePath, &header);
        const Raster scaled = ScaleNearest(source, importedWidth, importedHeight);
        encoded = JpegEncoder::encode(scaled, header.multipleScans);
    }
    try {
        // A picture that is a link is replaced itself: the import never writes outside the picture folder.
        ReplaceFileContent(target,
                           std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()),
                           LinkWrite::overLink);
    } catch (const StoreError& e) {
        e.rethrowFor(JpegDecoder::pictureSubject, target, "written");
    }
    SyncReplacedFile(target);
    return target;
}
