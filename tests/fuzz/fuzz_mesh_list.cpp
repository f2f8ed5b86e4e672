// Fuzz target: the mesh list loader, over a folder of small meshes a.geox to
// f.geox and a.textgeox to c.textgeox that the fuzzed list may name.
#include <cstring>

#include "fuzz_mesh_checks.h"

namespace {

void put_int(std::vector<uint8_t>& out, int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

void put_float(std::vector<uint8_t>& out, float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// n triangles fanned around vertex 0, in the ".geox" layout.
std::vector<uint8_t> fan_mesh(int32_t triangles) {
    const int32_t vertices = triangles > 0 ? triangles + 2 : 0;
    std::vector<uint8_t> out;
    put_int(out, vertices);
    put_int(out, triangles);
    for (int32_t i = 0; i < vertices; ++i)
        for (float v : {float(i), float(i * i % 7), 0.5f * i, 0.1f * i, 1.0f - 0.1f * i}) put_float(out, v);
    for (int32_t i = 0; i < triangles; ++i)
        for (int32_t index : {0, i + 1, i + 2}) put_int(out, index);
    return out;
}

std::vector<uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

const std::string& mesh_folder() {
    static const std::string folder = [] {
        const std::string dir = "meshes/";
        fuzz_write(dir + "a.geox", fan_mesh(1));
        fuzz_write(dir + "b.geox", fan_mesh(0));
        fuzz_write(dir + "c.geox", fan_mesh(5));
        fuzz_write(dir + "d.geox", fan_mesh(2));
        fuzz_write(dir + "e.geox", fan_mesh(3));
        fuzz_write(dir + "f.geox", fan_mesh(1));
        fuzz_write(dir + "a.textgeox", text_bytes("3\n1\n0 0 0 0 0\n1 0 0 1 0\n0 1 0 0 1\n0 1 2\n"));
        fuzz_write(dir + "b.textgeox", text_bytes("0 vertices\n0 faces\n"));
        // Numbers of a vertex and of the faces run over lines.
        fuzz_write(dir + "c.textgeox", text_bytes("4\r\n2\r\n0 0 0\n0 0\n1 0 0 1 0\n1 1 0 1 1\n0 1 0 0 1\n"
                                                  "0 1\n2 0 2 3\n"));
        return fuzz_dir() + "/" + dir;
    }();
    return folder;
}

void check_set(TGeoxScene& set) {
    if (set.count < 0 || size_t(set.count) != set.meshes.size() || set.meshes.size() != set.filteredNames.size())
        fuzz_fault("set count does not match its arrays");
    for (size_t k = 0; k < set.meshes.size(); ++k) {
        const std::string& key = set.filteredNames[k];
        if (key.size() > 32) fuzz_fault("texture key longer than 32 letters: " + key);
        for (char c : key)
            if (c < 'a' || c > 'z') fuzz_fault("texture key holds other than a to z: " + key);
        fuzz_check_mesh(set.meshes[k], "mesh " + std::to_string(k) + " of the list");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = mesh_folder();
    fuzz_write("meshes/geox.list", data, size);
    TGeoxScene set;
    // A refusal names the list or one of its entries, all inside the folder.
    if (fuzz_load(folder, [&] { geox_load_list(set, folder, "geox.list"); })) check_set(set);
    return 0;
}
