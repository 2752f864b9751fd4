#include "jpegencoder.h"

#include "jpegerrormanager.h"
#include "storeerror.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Output to a malloc'ed block that this file owns. jpeg_mem_dest is not used because after it has
// grown its buffer it frees the old block while the caller's pointer still names it, and hands out
// the new one only at the end: after a fatal error past the first growth the caller can neither
// free nor keep the buffer correctly.
struct MemoryDestination {
    jpeg_destination_mgr pub; // first member: libjpeg's pointer to it is also a pointer to the whole
    unsigned char* buffer;
    std::size_t capacity;
    std::size_t size;
};

MemoryDestination* destinationOf(j_compress_ptr cinfo) {
    return reinterpret_cast<MemoryDestination*>(cinfo->dest);
}

void initDestination(j_compress_ptr cinfo) {
    MemoryDestination* dest = destinationOf(cinfo);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

boolean growDestination(j_compress_ptr cinfo) {
    // Called with the whole buffer full, whatever free_in_buffer says.
    MemoryDestination* dest = destinationOf(cinfo);
    const std::size_t grown = dest->capacity * 2;
    void* moved = std::realloc(dest->buffer, grown);
    if (moved == nullptr) {
        JpegFail(reinterpret_cast<j_common_ptr>(cinfo), JERR_OUT_OF_MEMORY);
    }
    dest->buffer = static_cast<unsigned char*>(moved);
    dest->pub.next_output_byte = dest->buffer + dest->capacity;
    dest->pub.free_in_buffer = grown - dest->capacity;
    dest->capacity = grown;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    MemoryDestination* dest = destinationOf(cinfo);
    dest->size = dest->capacity - dest->pub.free_in_buffer;
}

struct Compressor {
    jpeg_compress_struct cinfo{}; // zeroed, so destroying before creation is harmless
    JpegErrorManager err{};
    MemoryDestination dest{};

    Compressor() { cinfo.err = InstallJpegErrorManager(err); }
    ~Compressor() {
        jpeg_destroy_compress(&cinfo);
        std::free(dest.buffer);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// Runs the whole compression under setjmp; returns false after a fatal error. Holds no objects with
// destructors, so the jump back skips nothing that needs cleaning up.
bool compressStep(jpeg_compress_struct* cinfo, JpegErrorManager* err, MemoryDestination* dest,
                  const Raster* picture, bool progressive) {
    if (setjmp(err->jump) != 0) {
        return false;
    }
    jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    dest->pub.init_destination = initDestination;
    dest->pub.empty_output_buffer = growDestination;
    dest->pub.term_destination = termDestination;
    cinfo->dest = &dest->pub;

    cinfo->image_width = static_cast<JDIMENSION>(picture->width);
    cinfo->image_height = static_cast<JDIMENSION>(picture->height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    cinfo->dct_method = JDCT_FLOAT;
    jpeg_set_quality(cinfo, JpegEncoder::quality, TRUE);
    // 4:2:0, whatever the library's default is.
    cinfo->comp_info[0].h_samp_factor = 2;
    cinfo->comp_info[0].v_samp_factor = 2;
    for (int ci = 1; ci < 3; ++ci) {
        cinfo->comp_info[ci].h_samp_factor = 1;
        cinfo->comp_info[ci].v_samp_factor = 1;
    }
    cinfo->optimize_coding = FALSE;
    cinfo->restart_interval = 0;
    cinfo->restart_in_rows = 0;
    cinfo->write_JFIF_header = TRUE;
    cinfo->JFIF_major_version = 1;
    cinfo->JFIF_minor_version = 1;
    cinfo->density_unit = 0;
    cinfo->X_density = 1;
    cinfo->Y_density = 1;
    cinfo->write_Adobe_marker = FALSE;
    if (progressive) {
        // libjpeg-turbo always computes optimised Huffman tables for progressive output (a second
        // pass), so such a file does not carry the standard tables; that is the library's rule.
        jpeg_simple_progression(cinfo);
    }

    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(picture->row(static_cast<int>(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

std::vector<std::uint8_t> JpegEncoder::encode(const Raster& picture, bool progressive) {
    if (picture.empty()) {
        throw StoreError("Cannot save an empty picture");
    }
    const std::size_t pixels =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (picture.rgb.size() != pixels * 3) {
        throw StoreError("Cannot save the picture: its pixel data does not match its size of " +
                         std::to_string(picture.width) + " by " + std::to_string(picture.height));
    }
    Compressor c;
    // About what a quality-90 picture needs, so the buffer rarely grows.
    c.dest.capacity = std::max<std::size_t>(pixels / 2, 65536);
    c.dest.buffer = static_cast<unsigned char*>(std::malloc(c.dest.capacity));
    if (c.dest.buffer == nullptr) {
        throw std::bad_alloc();
    }
    if (!compressStep(&c.cinfo, &c.err, &c.dest, &picture, progressive)) {
        ThrowJpegError(c.err);
    }
    return std::vector<std::uint8_t>(c.dest.buffer, c.dest.buffer + c.dest.size);
}
