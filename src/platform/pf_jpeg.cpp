// The JPEG decoder over libjpeg: full size, 8-bit RGB rows, top row first.
// Files are read whole and decoded from memory, like packed images.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <vector>

#include "platform/pf_files.h"
#include "platform/pf_image.h"

namespace {

// What the handlers need to know about the stream being decoded; it rides in
// client_data.
struct JpegStream {
    const std::string& name;
    bool data_ended = false;
};

JpegStream& stream_of(j_common_ptr cinfo) { return *static_cast<JpegStream*>(cinfo->client_data); }

std::string library_message(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    return text;
}

[[noreturn]] void jpeg_refuse(j_common_ptr cinfo, const std::string& fault) {
    fatal_error("JPEG error: \"" + stream_of(cinfo).name + "\": " + fault);
}

// libjpeg's own handler exits without naming the image; ours ends the program
// through the one fatal route, which does not return into libjpeg.
[[noreturn]] void jpeg_fail(j_common_ptr cinfo) { jpeg_refuse(cinfo, library_message(cinfo)); }

// When the data runs out the source hands libjpeg an end marker. After
// complete image data (only the marker was missing) that is harmless; when
// the sequential decoder then runs short of bits it hits that marker, and the
// rest of the picture would come out grey. Progressive and arithmetic-coded
// images cannot tell a missing marker from missing data, so any early end
// refuses them.
void check_early_end(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    JpegStream& stream = stream_of(cinfo);
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF) {
        if (d->progressive_mode || d->arith_code) jpeg_refuse(cinfo, "premature end of data (file cut short)");
        stream.data_ended = true;
    } else if (code == JWRN_HIT_MARKER && stream.data_ended) {
        jpeg_refuse(cinfo, "premature end of data (file cut short)");
    }
}

// Other warnings (corrupt but decodable data) get one short line per image;
// trace messages are dropped.
void jpeg_note(j_common_ptr cinfo, int msg_level) {
    if (msg_level >= 0) return;
    check_early_end(cinfo);
    if (cinfo->err->num_warnings++ == 0)
        std::fprintf(stderr, "JPEG warning: \"%s\": %s\n", stream_of(cinfo).name.c_str(),
                     library_message(cinfo).c_str());
}

// libjpeg's memory goes back also when the fatal error unwinds through the
// decoder, as it does in the fuzz build, where that error throws.
struct DecompressGuard {
    jpeg_decompress_struct& cinfo;
    ~DecompressGuard() { jpeg_destroy_decompress(&cinfo); }
};

}  // namespace

RgbImage jpeg_read_memory(const uint8_t* data, size_t size, const std::string& name, int32_t max_side) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    JpegStream stream{name};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = jpeg_fail;
    err.emit_message = jpeg_note;
    jpeg_create_decompress(&cinfo);
    DecompressGuard guard{cinfo};
    cinfo.client_data = &stream;

    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // The header's size is only a claim: refuse it before decoding for it.
    const JDIMENSION limit = static_cast<JDIMENSION>(max_side);
    if (cinfo.image_width > limit || cinfo.image_height > limit)
        jpeg_refuse(reinterpret_cast<j_common_ptr>(&cinfo),
                    "image of " + std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height) +
                        " pixels, larger than " + std::to_string(max_side) + " x " + std::to_string(max_side));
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
    return image;
}

RgbImage jpeg_read_file(const std::string& path, int32_t max_side) {
    std::vector<uint8_t> bytes;
    {
        InputFile file(path);
        bytes.resize(static_cast<size_t>(file.size()));
        file.read_exact(bytes.data(), bytes.size());
    }
    return jpeg_read_memory(bytes.data(), bytes.size(), path, max_side);
}
