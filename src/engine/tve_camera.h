// The camera record, camera paths with their file format, sampling, the
// free-flight moves and loading a camera into the GL matrices.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TVector3 {
    float x, y, z;
};

// Ten floats, the same 40 bytes in memory and in path files.
struct TCamera {
    float fov;
    TVector3 position;
    TVector3 target;
    TVector3 up;
};
static_assert(sizeof(TCamera) == 40, "TCamera is stored as 40 bytes");

inline constexpr int32_t camera_path_slots = 100;

// Adding and sampling use slots 1 to count; saving and loading use 0 to count - 1.
struct TCameraPath {
    int32_t count;
    std::array<TCamera, camera_path_slots> cameras;
};

void camera_path_sample(TCamera& camera, const TCameraPath& path, float t);
void camera_path_clear(TCameraPath& path);
// Returns "" when the file is written, else what failed (the file and the
// system's reason); a failed save ends nothing.
[[nodiscard]] std::string camera_path_save(const TCameraPath& path, const std::string& file_name);
void camera_path_load(TCameraPath& path, const std::string& file_name);
void camera_path_add(const TCamera& camera, TCameraPath& path);

void camera_set(TCamera& camera, float px, float py, float pz, float tx, float ty, float tz,
                float ux, float uy, float uz);
void camera_lift(TCamera& camera, float d);
void camera_move_forward(TCamera& camera, float s);
void camera_strafe(TCamera& camera, float s);
void camera_rotate(TCamera& camera, float a1, float a2, float a3);
void camera_apply(const TCamera& camera);
