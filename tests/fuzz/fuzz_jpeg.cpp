// Fuzz target: the JPEG reader over libjpeg.
#include "fuzz_support.h"
#include "platform/pf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write("input.jpg", data, size);
    RgbImage image;
    if (fuzz_load(path, [&] { image = jpeg_read_file(path); })) fuzz_check_image(image, path);
    return 0;
}
