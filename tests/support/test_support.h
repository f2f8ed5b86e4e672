// Test support: temporary working folders, small file helpers and an offscreen
// GL context made through the platform layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pf_window.h"

// A fresh folder under /tmp, removed with its contents at the end of the scope.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes a folder the working directory for the scope.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string previous_;
};

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
std::vector<uint8_t> read_bytes(const std::string& path);

// A hidden 640x480 window with a current GL context on SDL's offscreen driver,
// made the way the program makes its own. One per test program is enough; it
// stays current until the program ends.
struct GlTestContext {
    WindowHandle window = 0;
    DeviceContext dc = 0;
    GlContext context = 0;
};
const GlTestContext& gl_test_context();

// The RGB pixel at window coordinates (x, y), origin bottom-left.
struct Rgb {
    int r, g, b;
};
Rgb read_pixel(int x, int y);
