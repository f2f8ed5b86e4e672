// Fuzz target: the 32-bit BMP reader.
#include "fuzz_support.h"
#include "platform/pf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is written under a name ending ".jpg.cashed.bmp", the same ending the texture
    // folder uses for its prepared bitmaps.
    const std::string path = fuzz_write("input.jpg.cashed.bmp", data, size);
    RgbImage image;
    if (fuzz_load(path, [&] { image = bmp_read(path); })) fuzz_check_image(image, path);
    return 0;
}
