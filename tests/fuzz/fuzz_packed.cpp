// Fuzz target: the packed-file reader and the LZHUF decoder behind it.
#include "fuzz_support.h"
#include "packed/tamvelpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write("input.jpg.packed", data, size);
    fuzz_load(path, [&] { packed_load(path); });
    return 0;
}
