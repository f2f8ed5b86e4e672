// Meshes built in GL axes (y up) and written in the file axes of the mesh
// formats, where a GL point (x, y, z) is stored as (x, z, y).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 cross(Vec3 a, Vec3 b);
float dot(Vec3 a, Vec3 b);
float length(Vec3 a);
Vec3 normalize(Vec3 a);

// An affine transform, applied as m * p.
struct Transform {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vec3 apply(Vec3 p) const;
    Transform then(const Transform& outer) const;  // outer * this
};
Transform translate(Vec3 t);
Transform scaling(Vec3 s);
Transform rotation(Vec3 axis, float degrees);

struct Vertex {
    Vec3 p;
    float u = 0, v = 0;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::array<int32_t, 3>> faces;

    int32_t add(Vec3 p, float u, float v);
    void triangle(int32_t a, int32_t b, int32_t c) { faces.push_back({a, b, c}); }
    void append(const Mesh& other, const Transform& t = {});
    void transform(const Transform& t);
};

// A parametric surface sampled on an (nu + 1) x (nv + 1) lattice; s and t run
// over [0, 1], texture coordinates are (u0 + s * du, v0 + t * dv).
struct UvRect {
    float u0 = 0, v0 = 0, du = 1, dv = 1;
};
Mesh surface(int nu, int nv, const std::function<Vec3(float s, float t)>& f, UvRect uv = {});

// A horizontal rectangle at height y, corners (x0, z0)-(x1, z1), facing up.
// A flat, evenly textured rectangle is the same picture from its four corners
// (1 x 1), and every vertex more costs each draw; a grid is for a mesh whose
// vertices something moves, or that the GL fogs by eye distance, which it
// forms per vertex: a ground reaching behind the eye needs the grid for it.
Mesh ground_grid(float x0, float z0, float x1, float z1, float y, int nx, int nz, UvRect uv = {});
Mesh box(Vec3 lo, Vec3 hi, UvRect uv = {});
// A tapered tube from a to b, radius ra at a and rb at b, capped by discs.
Mesh tube(Vec3 a, Vec3 b, float ra, float rb, int segments, UvRect uv = {});
Mesh ellipsoid(Vec3 centre, Vec3 radii, int segments, UvRect uv = {});
// An upright quad centred on c, facing along the horizontal direction at
// `yaw` degrees, w wide and h tall, its lower edge at c.y.
Mesh billboard(Vec3 c, float w, float h, float yaw, UvRect uv = {});

std::vector<uint8_t> geox_bytes(const Mesh& m);
std::string textgeox_text(const Mesh& m);
