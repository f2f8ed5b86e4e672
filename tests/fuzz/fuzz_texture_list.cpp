// Fuzz target: the texture list loader, over a folder of small images in every
// form it reads (plain, packed and prepared bitmap, colour and alpha, sizes
// that match and one that does not), uploaded into a real GL context.
#include <GL/gl.h>

#include "engine/tve_textures.h"
#include "fuzz_support.h"
#include "lzhuf/lzhuf_encode.h"
#include "support/jpeg_encode.h"

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A bottom-up 32-bit BMP with a plain 40-byte header.
std::vector<uint8_t> bmp_32(int32_t width, int32_t height) {
    std::vector<uint8_t> out = {'B', 'M'};
    put_u32(out, 54 + uint32_t(width * height * 4));
    put_u32(out, 0);
    put_u32(out, 54);
    put_u32(out, 40);
    put_u32(out, uint32_t(width));
    put_u32(out, uint32_t(height));
    put_u32(out, 1 | 32 << 16);  // planes, bits per pixel
    for (int i = 0; i < 6; ++i) put_u32(out, 0);
    for (int32_t i = 0; i < width * height; ++i)
        for (uint8_t b : {uint8_t(i * 7), uint8_t(i * 3), uint8_t(255 - i), uint8_t(0)}) out.push_back(b);
    return out;
}

std::vector<uint8_t> ramp_jpeg(int width, int height, bool grey = false) {
    return encode_jpeg(width, height, [](int x, int y) { return TestColour{uint8_t(x * 30), uint8_t(y * 30), 99}; },
                       grey);
}

const std::string& image_folder() {
    static const std::string folder = [] {
        const std::string dir = "textures/";
        fuzz_write(dir + "a.jpg", ramp_jpeg(8, 8));
        fuzz_write(dir + "b.jpg", ramp_jpeg(12, 8));  // rescaled to a power of two
        fuzz_write(dir + "c.jpg.packed", lzhuf_pack(ramp_jpeg(8, 8)));
        fuzz_write(dir + "d.jpg.cashed.bmp", bmp_32(8, 8));
        fuzz_write(dir + "e.jpg", ramp_jpeg(8, 8, true));  // a grey alpha image
        fuzz_write(dir + "f.jpg", ramp_jpeg(4, 4));        // matches no other size
        fuzz_write(dir + "g.jpg.cashed.bmp", bmp_32(4, 4));
        fuzz_write(dir + "g.jpg.cashed.bmp.packed", lzhuf_pack(bmp_32(4, 4)));  // read as a bitmap
        return fuzz_dir() + "/" + dir;
    }();
    return folder;
}

TTextureTable table;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_gl_context();
    const std::string& folder = image_folder();
    const std::string list = fuzz_write("textures/textures.ini", data, size);

    // As in the show, the start-up's two textures come first.
    texture_table_clear(table);
    texture_table_add(table, "font", 1);
    texture_table_add(table, "loader", 2);
    GLuint first = 0;
    glGenTextures(1, &first);
    fuzz_load(folder, [&] { texture_load_ini(table, "fuzz.", list, folder); });

    // Every texture this input made goes again, so the context does not grow run after run.
    GLuint last = 0;
    glGenTextures(1, &last);
    for (GLuint id = first; id <= last; ++id) glDeleteTextures(1, &id);
    return 0;
}
