// Fuzz target support: the per-process folder, input files, the GL context.
#include "fuzz_support.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/pf_window.h"

namespace {

std::string make_fuzz_dir() {
    char pattern[] = "/tmp/tmvl_fuzz_XXXXXX";
    // mkdtemp fills in the six X's in place and creates the folder.
    if (!mkdtemp(pattern)) fuzz_fault("cannot make a folder under /tmp");
    // The path is kept in a static because the atexit handler cannot capture anything.
    static const std::string made = pattern;
    std::atexit([] {
        // The error_code form of remove_all makes a failed removal at exit pass silently.
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return made;
}

LResult fuzz_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return win_def_window_proc(window, message, wparam, lparam);
}

}  // namespace

const std::string& fuzz_dir() {
    // Only the first call creates the folder. Every later call returns the same path.
    static const std::string dir = make_fuzz_dir();
    return dir;
}

std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = fuzz_dir() + "/" + name;
    // Creating parent folders lets names like "meshes/geox.list" be written. Truncating replaces
    // what the previous run left in the file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream's error state persists after a failure, so this one check catches a failed open
    // as well as a failed write.
    if (!out) fuzz_fault("cannot write " + path);
    return path;
}

std::string fuzz_write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return fuzz_write(name, bytes.data(), bytes.size());
}

void fuzz_fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    // Flushing before the abort makes sure the message reaches stderr with the crashing input.
    std::fflush(stderr);
    std::abort();
}

void fuzz_check_image(const RgbImage& image, const std::string& path) {
    // The pixel count is multiplied in size_t, so large dimensions cannot overflow an int. For
    // example, an 8x8 image needs 192 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 3)
        fuzz_fault("accepted " + path + " as " + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + " with " + std::to_string(image.pixels.size()) +
                   " bytes of pixels");
}

void fuzz_gl_context() {
    // The static lambda runs once per process, so later calls do nothing.
    static const bool made = [] {
        // The driver must be set before the window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!win_register_class("TmvlFuzz", fuzz_window_proc)) fuzz_fault("window class");
        WindowHandle window = win_create_window("TmvlFuzz", "fuzz", WindowStyle::overlapped, 0, 0, 640, 480);
        if (!window) fuzz_fault("window");
        DeviceContext dc = win_get_dc(window);
        PixelFormatRequest request;
        request.double_buffer = true;
        request.colour_bits = 32;
        request.depth_bits = 24;
        int32_t format = win_choose_pixel_format(dc, request);
        if (!format || !win_set_pixel_format(dc, format, request)) fuzz_fault("pixel format");
        GlContext context = gl_create_context(dc);
        if (!context || !gl_make_current(dc, context)) fuzz_fault("GL context");
        return true;
    }();
    (void)made;
}
