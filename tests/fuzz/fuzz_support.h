// Shared by the fuzz targets: a private folder per fuzzing process, inputs
// written there as files (the loaders take paths), the clean refusal, and a
// hidden GL context for the loaders that upload textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pf_files.h"
#include "platform/pf_image.h"

// A fresh folder of this process under /tmp, removed when the process ends;
// parallel fuzzers never share one.
const std::string& fuzz_dir();

// Writes the bytes as fuzz_dir()/name and returns that path.
std::string fuzz_write(const std::string& name, const uint8_t* data, size_t size);
std::string fuzz_write(const std::string& name, const std::vector<uint8_t>& bytes);

// A fault the sanitizers cannot see: libFuzzer reports the abort with the input.
[[noreturn]] void fuzz_fault(const std::string& what);

// Runs one load. The fatal error (which ends the show with its one line) is a
// clean refusal, provided that line names what was being read: named_part is
// a path or a folder every refusal of this load must mention. Anything else
// that escapes, a sanitizer report or a hang is a finding.
template <class Load>
bool fuzz_load(const std::string& named_part, Load&& load) {
    try {
        load();
        return true;
    } catch (const FatalError& refusal) {
        const std::string line = refusal.what();
        if (line.find(named_part) == std::string::npos)
            fuzz_fault("refusal does not name \"" + named_part + "\": " + line);
        return false;
    }
}

// An accepted image has a positive size and exactly its pixels, 3 bytes each.
void fuzz_check_image(const RgbImage& image, const std::string& path);

// A hidden 640x480 window with a current GL context on SDL's offscreen driver,
// made once per process.
void fuzz_gl_context();
