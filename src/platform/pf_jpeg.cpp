// The JPEG decoder over libjpeg: full size, 8-bit RGB rows, top row first.
// Files are read whole and decoded from memory, like packed images.
#include <cstdio>

#include <jpeglib.h>

#include <vector>

#include "platform/pf_files.h"
#include "platform/pf_image.h"

namespace {

// The name of the stream being decoded rides in client_data, so that the
// handlers can say which image failed.
const std::string& stream_name(j_common_ptr cinfo) {
    return *static_cast<const std::string*>(cinfo->client_data);
}

std::string library_message(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    return text;
}

// libjpeg's own handler exits without naming the image; ours ends the program
// through the one fatal route, which does not return into libjpeg.
[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
    fatal_error("JPEG error: \"" + stream_name(cinfo) + "\": " + library_message(cinfo));
}

// Warnings (corrupt but decodable data) get one short line per image; trace
// messages are dropped.
void jpeg_note(j_common_ptr cinfo, int msg_level) {
    if (msg_level >= 0) return;
    if (cinfo->err->num_warnings++ == 0)
        std::fprintf(stderr, "JPEG warning: \"%s\": %s\n", stream_name(cinfo).c_str(),
                     library_message(cinfo).c_str());
}

}  // namespace

RgbImage jpeg_read_memory(const uint8_t* data, size_t size, const std::string& name) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = jpeg_fail;
    err.emit_message = jpeg_note;
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = const_cast<std::string*>(&name);

    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;  // greyscale comes out as R = G = B
    jpeg_start_decompress(&cinfo);

    RgbImage image;
    image.width = static_cast<int32_t>(cinfo.output_width);
    image.height = static_cast<int32_t>(cinfo.output_height);
    const size_t row_bytes = static_cast<size_t>(cinfo.output_width) * 3;
    image.pixels.resize(row_bytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.pixels.data() + row_bytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

RgbImage jpeg_read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    {
        InputFile file(path);
        bytes.resize(static_cast<size_t>(file.size()));
        file.read_exact(bytes.data(), bytes.size());
    }
    return jpeg_read_memory(bytes.data(), bytes.size(), path);
}
