// Small meshes for scene tests, given in GL axes, whose corners carry the
// texture coordinates (tag, 0.1), (tag, 0.2), (tag, 0.3), so a feedback
// read-back tells their polygons apart from everything else a scene draws,
// the untextured quads that inherit the last coordinate included.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "support/gl_feedback.h"

// Files store (x, z, y) and the draw hands (x, z, y) back to the GL.
inline TGeoxData tagged_triangle(float tag, TVector3 a, TVector3 b, TVector3 c) {
    TGeoxData mesh;
    const TVector3 corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const TVector3& v = corners[k];
        mesh.vertices.push_back({v.x, v.z, v.y, tag, 0.1f * static_cast<float>(k + 1), 0, 0, 0});
    }
    mesh.faces = {{0, 1, 2, 0, 0, 0}};
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    return mesh;
}

// Two triangles over the square of half side `half` in the GL's plane z = 0.
inline TGeoxData tagged_square(float tag, float half) {
    TGeoxData mesh = tagged_triangle(tag, {-half, -half, 0}, {half, -half, 0}, {half, half, 0});
    mesh.vertices.push_back({-half, 0, half, tag, 0.4f, 0, 0, 0});
    mesh.faces.push_back({0, 2, 3, 0, 0, 0});
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

// Two triangles over four corners as a file stores them, with texture
// coordinates (0, 0), (1, 0), (1, 1), (0, 1) and the normal (0, 0, 1).
inline TGeoxData quad_mesh(const std::array<TVector3, 4>& c) {
    TGeoxData mesh;
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t k = 0; k < 4; ++k) mesh.vertices.push_back({c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], 0, 0, 1});
    mesh.faces = {{0, 1, 2, 0, 0, 1}, {0, 2, 3, 0, 0, 1}};
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

// A mesh set of the given texture keys and meshes, in order.
inline void set_meshes(TGeoxScene& set, const std::vector<std::pair<std::string, TGeoxData>>& meshes) {
    set = TGeoxScene{};
    for (const auto& [key, mesh] : meshes) {
        set.meshes.push_back(mesh);
        set.filteredNames.push_back(key);
    }
    set.count = static_cast<int32_t>(meshes.size());
}

inline std::vector<FeedbackPolygon> tagged(const std::vector<FeedbackPolygon>& polygons, float tag) {
    std::vector<FeedbackPolygon> out;
    for (const FeedbackPolygon& p : polygons)
        if (!p.empty() && std::fabs(p[0].s - tag) < 1e-6f && std::fabs(p[0].t - 0.1f) < 1e-6f) out.push_back(p);
    return out;
}

// A camera path file of the given records.
inline std::vector<uint8_t> camera_path_bytes(const std::vector<TCamera>& cameras) {
    std::vector<uint8_t> bytes;
    for (const TCamera& c : cameras) {
        const auto* b = reinterpret_cast<const uint8_t*>(&c);
        bytes.insert(bytes.end(), b, b + sizeof c);
    }
    return bytes;
}

// v turned by `degrees` about `axis` the way glRotatef turns it (counter-
// clockwise looking down the axis), by Rodrigues' formula.
using Vec3L = std::array<long double, 3>;
inline Vec3L rotated(const Vec3L& v, const Vec3L& axis, long double degrees) {
    constexpr long double pi = 3.14159265358979323846264338327950288L;
    const long double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const Vec3L k{axis[0] / n, axis[1] / n, axis[2] / n};
    const long double a = degrees * pi / 180;
    const long double dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const Vec3L cross{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    Vec3L out{};
    for (int j = 0; j < 3; ++j)
        out[j] = v[j] * std::cos(a) + cross[j] * std::sin(a) + k[j] * dot * (1 - std::cos(a));
    return out;
}
