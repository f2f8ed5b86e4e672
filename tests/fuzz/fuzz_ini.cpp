// Fuzz target: the INI reader, asked what the texture-list loader asks.
#include "fuzz_support.h"
#include "platform/pf_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write("input.ini", data, size);
    // Opening the file counts as part of the load, so any FatalError from reading or parsing it
    // counts as a clean refusal only if it names the path.
    fuzz_load(path, [&] {
        IniFile ini(path);
        // Probes section names "texture0" through "texture999", skipping any the input lacks.
        for (int n = 0; n <= 999; ++n) {
            const std::string section = "texture" + std::to_string(n);
            if (!ini.section_exists(section)) continue;
            for (const char* key : {"name", "filename", "filenamealpha"}) ini.read_string(section, key, "!");
            ini.read_integer(section, "filter", 0);
        }
    });
    return 0;
}
