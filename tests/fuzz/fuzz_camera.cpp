// Fuzz target: the camera path loader, and sampling what it loaded.
#include <cmath>
#include <limits>

#include "engine/tve_camera.h"
#include "fuzz_support.h"

namespace {

// Inside [0, 1) as the scenes sample, its edges, and outside it.
const float sample_points[] = {0.0f, 1e-7f, 0.25f, 0.5f, 0.99999994f, 1.0f, 1.5f, -0.01f, -1.0f, 1e30f,
                               std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write("input.camera", data, size);
    TCameraPath path_record{};
    if (!fuzz_load(path, [&] { camera_path_load(path_record, path); })) return 0;
    if (path_record.count < 0 || path_record.count > camera_path_slots) fuzz_fault("count out of slots");
    TCamera camera{};
    for (float t : sample_points) camera_path_sample(camera, path_record, t);
    return 0;
}
