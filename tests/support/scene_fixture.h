// Set-up shared by the scene tests on the offscreen context: the frame
// textures, a neutral letterbox, camera path files and a load in a temporary
// folder.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

// The capture, small and glow textures the frame draws through, at the sizes
// the start-up gives them.
inline void make_frame_textures() {
    frame_capture_texture = texture_create_empty(1024, 512);
    frame_small_texture = texture_create_empty(256, 256);
    frame_glow_texture = texture_create_empty(128, 128);
}

// The same, made by the first test of the program only; the later ones reuse them.
inline void make_frame_textures_once() {
    static bool made = false;
    if (!made) {
        make_frame_textures();
        made = true;
    }
}

// A neutral letterbox in the texture table: the vignette keeps everything,
// the grain adds nothing.
inline void add_neutral_letterbox() {
    texture_table_add(texture_table, "vinget", make_solid_texture(0, 0, 0, 255));
    texture_table_add(texture_table, "noise", make_solid_texture(0, 0, 0, 0));
}

// A camera path file holding `cameras` as they lie in memory.
inline void write_cameras(const std::string& file, const std::vector<TCamera>& cameras) {
    std::vector<uint8_t> bytes(cameras.size() * sizeof(TCamera));
    std::memcpy(bytes.data(), cameras.data(), bytes.size());
    write_bytes(file, bytes);
}

// Six cameras with a 60 degree view, the eye stepping `step` along x from
// `eye`, all looking at `target`.
inline std::vector<TCamera> camera_walk(TVector3 eye, TVector3 target, float step = 20) {
    std::vector<TCamera> cameras;
    for (int k = 0; k < 6; ++k)
        cameras.push_back(TCamera{60, {eye.x + step * k, eye.y, eye.z}, target, {0, 1, 0}});
    return cameras;
}

// The generator's seed after `draws` draws from `seed`.
inline uint32_t random_seed_after(uint32_t seed, int32_t draws) {
    for (int32_t i = 0; i < draws; ++i) seed = seed * 134775813u + 1u;
    return seed;
}

// Loads `scene` for the window [start, end) from the generator at `seed`,
// inside a temporary folder whose data/<camera_file> holds `cameras`; gives
// back the generator's seed after the load.
template <class Scene>
uint32_t load_scene_in_temp_dir(Scene& scene, int32_t start, int32_t end, const std::string& camera_file,
                                const std::vector<TCamera>& cameras, uint32_t seed) {
    scene.start_time = start;
    scene.end_time = end;
    ScopedTempDir dir;
    std::filesystem::create_directories(dir.file("data"));
    write_cameras(dir.file("data/" + camera_file), cameras);
    ScopedChdir in(dir.path());
    random_seed = seed;
    scene.load();
    return random_seed;
}
