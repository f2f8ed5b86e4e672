// A JPEG encoder over libjpeg for the tests that need images to decode.
#include "support/jpeg_encode.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<uint8_t> encode_jpeg(int width, int height, const std::function<TestColour(int, int)>& pixel,
                                 bool greyscale, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Errors go to libjpeg's standard handler, whose fatal-error path exits the program rather
    // than returning here.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // libjpeg grows `out` as data arrives and sets out_size; the buffer is ours to free once
    // compression ends.
    jpeg_mem_dest(&cinfo, &out, &out_size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = greyscale ? 1 : 3;
    cinfo.in_color_space = greyscale ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One scanline: width bytes for grey, width × 3 for RGB.
    std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(cinfo.input_components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            TestColour c = pixel(x, y);
            if (greyscale) {
                row[x] = c.r;
            } else {
                row[x * 3 + 0] = c.r;
                row[x * 3 + 1] = c.g;
                row[x * 3 + 2] = c.b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        // Rows go in one at a time, top row first, matching y = 0 as the top.
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The stream is copied out before libjpeg's buffer is freed with free().
    std::vector<uint8_t> bytes(out, out + out_size);
    std::free(out);
    return bytes;
}
