// Fuzz target: the text mesh loader.
#include "fuzz_mesh_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write("input.textgeox", data, size);
    TGeoxData mesh;
    if (fuzz_load(path, [&] { geox_load_text(mesh, path); })) fuzz_check_mesh(mesh, path);
    return 0;
}
