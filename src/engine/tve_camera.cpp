// Camera paths (sampling, files, recording), the free-flight moves and loading a
// camera into the GL matrices. Float fields are computed in extended precision
// and rounded where they are stored.
#include "engine/tve_camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/tve_spline.h"
#include "platform/pf_files.h"

namespace {

using ext = long double;

constexpr int32_t camera_record_bytes = 40;
constexpr int32_t camera_fields = 10;

// The ten fields in record order, so a sample can treat them alike.
struct CameraFields {
    float f[camera_fields];
};

CameraFields fields_of(const TCamera& camera) {
    CameraFields out;
    std::memcpy(out.f, &camera, sizeof out.f);
    return out;
}

TVector3 difference(const TVector3& a, const TVector3& b) {
    return {static_cast<float>(ext(a.x) - b.x), static_cast<float>(ext(a.y) - b.y),
            static_cast<float>(ext(a.z) - b.z)};
}

// value + step * s, rounded to float as the field stores it.
float advance(float value, float step, float s) { return static_cast<float>(ext(value) + ext(step) * s); }

// Moves eye and target horizontally by (dx, dz) * s, in the order x, z of the eye, then of the target.
void shift_horizontally(TCamera& camera, float dx, float dz, float s) {
    camera.position.x = advance(camera.position.x, dx, s);
    camera.position.z = advance(camera.position.z, dz, s);
    camera.target.x = advance(camera.target.x, dx, s);
    camera.target.z = advance(camera.target.z, dz, s);
}

// base + sin(a) * p + cos(a) * q, and base + cos(a) * p - sin(a) * q, added left to right.
float turn_first(float base, ext sin_a, ext cos_a, float p, float q) {
    return static_cast<float>(ext(base) + sin_a * p + cos_a * q);
}
float turn_second(float base, ext sin_a, ext cos_a, float p, float q) {
    return static_cast<float>(ext(base) + cos_a * p - sin_a * q);
}

}  // namespace

void camera_path_sample(TCamera& camera, const TCameraPath& path, float t) {
    if (path.count < 4) {
        camera = path.cameras[1];
        return;
    }
    const int32_t n = path.count - 2;
    const float seg = static_cast<float>(ext(1) / n);
    // Far outside its segment the cubic runs away, so t is held within the
    // path: past 1 the camera stays at the end key, and the first segment is
    // extended backwards by at most its own length. A NaN gives the start.
    if (std::isnan(t)) t = 0;
    t = std::clamp(t, -seg, 1.0f);
    // The segment index stays within the slots the path holds (and within the
    // array for counts above 99).
    const int32_t last = std::min(n, camera_path_slots - 3);
    ext k = std::trunc(ext(n) * t);
    if (!(k >= 0)) k = 0;
    if (k > last - 1) k = last - 1;
    const int32_t i = static_cast<int32_t>(k) + 1;
    const float u = static_cast<float>((ext(t) - ext(i - 1) * seg) / seg);

    const CameraFields a = fields_of(path.cameras[i]);
    const CameraFields b = fields_of(path.cameras[i + 1]);
    const CameraFields c = fields_of(path.cameras[i + 2]);
    CameraFields out;
    for (int f = 0; f < camera_fields; ++f) out.f[f] = spline_hermite(a.f[f], b.f[f], c.f[f], u);
    std::memcpy(&camera, out.f, sizeof out.f);
}

void camera_path_clear(TCameraPath& path) { path.count = 0; }

std::string camera_path_save(const TCameraPath& path, const std::string& file_name) {
    const int32_t records = std::clamp(path.count, 0, camera_path_slots);
    return file_write_all(file_name, path.cameras.data(), static_cast<size_t>(records) * camera_record_bytes);
}

void camera_path_load(TCameraPath& path, const std::string& file_name) {
    InputFile file(file_name);
    const int64_t records = file.size() / camera_record_bytes;
    if (records > camera_path_slots)
        fatal_error("Corrupt camera file \"" + file_name + "\": " + std::to_string(records) +
                    " records, a path holds at most " + std::to_string(camera_path_slots));
    path.count = static_cast<int32_t>(records);
    file.read_exact(path.cameras.data(), static_cast<size_t>(records) * camera_record_bytes);
}

void camera_path_add(const TCamera& camera, TCameraPath& path) {
    // A sampled path reads slot count, so 99 is the most a path can take; the
    // debug recording keeps calling this and simply stops growing.
    if (path.count < -1 || path.count >= camera_path_slots - 1) return;
    path.count = path.count + 1;
    path.cameras[path.count] = camera;
}

void camera_set(TCamera& camera, float px, float py, float pz, float tx, float ty, float tz,
                float ux, float uy, float uz) {
    camera.position = {px, py, pz};
    camera.target = {tx, ty, tz};
    camera.up = {ux, uy, uz};
}

void camera_lift(TCamera& camera, float d) {
    camera.position.y = static_cast<float>(ext(camera.position.y) + d);
    camera.target.y = static_cast<float>(ext(camera.target.y) + d);
}

void camera_move_forward(TCamera& camera, float s) {
    const TVector3 d = difference(camera.target, camera.position);
    shift_horizontally(camera, d.x, d.z, s);
}

void camera_strafe(TCamera& camera, float s) {
    const TVector3 d = difference(camera.target, camera.position);
    const TVector3& up = camera.up;
    const float cx = static_cast<float>(ext(up.y) * d.z - ext(up.z) * d.y);
    const float cz = static_cast<float>(ext(up.x) * d.y - ext(up.y) * d.x);
    shift_horizontally(camera, cx, cz, s);
}

void camera_rotate(TCamera& camera, float a1, float a2, float a3) {
    // Every block turns the same d about the eye; a later block overwrites the
    // component it shares with an earlier one instead of composing the turns.
    const TVector3 d = difference(camera.target, camera.position);
    const TVector3& eye = camera.position;
    TVector3& target = camera.target;
    if (a1 != 0) {
        const ext s = std::sin(ext(a1)), c = std::cos(ext(a1));
        target.z = turn_first(eye.z, s, c, d.y, d.z);
        target.y = turn_second(eye.y, s, c, d.y, d.z);
    }
    if (a2 != 0) {
        const ext s = std::sin(ext(a2)), c = std::cos(ext(a2));
        target.z = turn_first(eye.z, s, c, d.x, d.z);
        target.x = turn_second(eye.x, s, c, d.x, d.z);
    }
    if (a3 != 0) {
        const ext s = std::sin(ext(a3)), c = std::cos(ext(a3));
        target.x = turn_first(eye.x, s, c, d.y, d.x);
        target.y = turn_second(eye.y, s, c, d.y, d.x);
    }
}

void camera_apply(const TCamera& camera) {
    // The aspect is this fixed constant, not taken from the window.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera.fov, 1.33333333333, 0.1, 99999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(camera.position.x, camera.position.y, camera.position.z,
              camera.target.x, camera.target.y, camera.target.z,
              camera.up.x, camera.up.y, camera.up.z);
}
