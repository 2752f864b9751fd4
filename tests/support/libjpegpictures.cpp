/*
 * Encodes a flat 16 by 16 picture straight through libjpeg into a memory buffer, declaring the
 * input colour space and, separately, the one stored in the file.
 */
#include "libjpegpictures.h"

#include <cstdlib>

std::vector<std::uint8_t> LibjpegPicture(int components, J_COLOR_SPACE input, J_COLOR_SPACE stored) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = components;
    cinfo.in_color_space = input;
    jpeg_set_defaults(&cinfo);
    // Comes after jpeg_set_defaults, which would otherwise derive the stored colour space from the
    // input one.
    jpeg_set_colorspace(&cinfo, stored);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(16 * static_cast<std::size_t>(components), 100);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    // jpeg_mem_dest allocated the buffer, so it is released with free once its bytes are copied.
    std::free(buffer);
    return bytes;
}
