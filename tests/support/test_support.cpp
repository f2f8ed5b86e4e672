// Test support shared by the module tests.
#include "support/test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The folders of this process not yet removed. A death-test child runs its
// test afresh, making folders of its own, and ends by exit without unwinding:
// what it made goes at its exit. A folder made by another process (the parent
// of a child forked in the fast style) stays.
struct LiveTempDir {
    // The folder's path exactly as mkdtemp filled in the pattern, which is also how the destructor
    // finds its entry.
    std::string path;
    // The process that made the folder; remove_live_temp_dirs compares it with getpid(), so a
    // child ending by exit leaves its parent's folders in place.
    pid_t owner;
};
// Each constructor appends an entry and its destructor erases it, so at exit this holds only the
// folders whose destructors never ran.
std::vector<LiveTempDir> live_temp_dirs;

// Registered with atexit by the first ScopedTempDir; removal errors are ignored, since a folder
// may already be gone and nothing can report them at exit.
void remove_live_temp_dirs() {
    std::error_code ignored;
    for (const LiveTempDir& dir : live_temp_dirs)
        if (dir.owner == getpid()) std::filesystem::remove_all(dir.path, ignored);
    live_temp_dirs.clear();
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
    // mkdtemp rewrites the six X's in place and makes the folder, so the pattern must be a
    // writable array and not a string literal.
    char pattern[] = "/tmp/tmvl_test_XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // A function-local static is initialised once per process, so the handler is registered on the
    // first construction only.
    static const bool removed_at_exit = std::atexit(remove_live_temp_dirs) == 0;
    (void)removed_at_exit;
    live_temp_dirs.push_back({path_, getpid()});
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails or the folder
    // is already gone.
    std::filesystem::remove_all(path_, ignored);
    // Only the first match is erased; mkdtemp gives each live folder a distinct path, so there is
    // at most one.
    for (auto it = live_temp_dirs.begin(); it != live_temp_dirs.end(); ++it)
        if (it->path == path_) {
            live_temp_dirs.erase(it);
            break;
        }
}

// The old directory is taken before the change; if the change throws, no object exists and nothing
// is restored.
ScopedChdir::ScopedChdir(const std::string& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedChdir::~ScopedChdir() { std::filesystem::current_path(previous_); }

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Parents are made first, so a path such as data/x.jpg.packed can be written into a fresh
    // temporary folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after the write, so a failed open and a short write both throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // istreambuf_iterator reads raw bytes and does not skip whitespace, so every byte of the file
    // comes back.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

LResult test_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    return win_def_window_proc(window, message, wparam, lparam);
}

}  // namespace

const GlTestContext& gl_test_context() {
    // The lambda runs on the first call only; if it throws, the static is left uninitialised and
    // the next call tries again.
    static GlTestContext ctx = [] {
        // The last argument 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GlTestContext c;
        if (!win_register_class("TmvlTest", test_window_proc)) throw std::runtime_error("class");
        c.window = win_create_window("TmvlTest", "test", WindowStyle::overlapped, 0, 0, 640, 480);
        if (!c.window) throw std::runtime_error("window");
        c.dc = win_get_dc(c.window);
        PixelFormatRequest request;
        request.double_buffer = true;
        request.colour_bits = 32;
        request.depth_bits = 24;
        // A result of 0 means that no pixel format matches the request.
        int32_t format = win_choose_pixel_format(c.dc, request);
        if (!format || !win_set_pixel_format(c.dc, format, request)) throw std::runtime_error("pixel format");
        c.context = gl_create_context(c.dc);
        if (!c.context || !gl_make_current(c.dc, c.context)) throw std::runtime_error("GL context");
        glViewport(0, 0, 640, 480);
        return c;
    }();
    return ctx;
}

Rgb read_pixel(int x, int y) {
    unsigned char px[3] = {0, 0, 0};
    // With alignment 1, the single 3-byte row is written without padding; the GL default of 4 is
    // then restored for other reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return {px[0], px[1], px[2]};
}
