// Mesh primitives and the two mesh file writers.
#include "mesh.h"

#include <cmath>
#include <cstdio>

#include "output.h"

namespace {
constexpr float pi = 3.14159265358979f;
}

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalize(Vec3 a) {
    float l = length(a);
    // A zero vector has no direction and comes back unchanged instead of being divided by zero.
    return l > 0 ? a * (1 / l) : a;
}

// Row i times (x, y, z, 1); the fourth column is the translation.
Vec3 Transform::apply(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// With an implied last row 0 0 0 1 this is o * this, so this acts first: for this = translate({1,
// 0, 0}) and o = scaling({2, 2, 2}), r.m[0][3] = 0 + 2 * 1 = 2, and p goes to 2p + (2, 0, 0).
Transform Transform::then(const Transform& o) const {
    Transform r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = j == 3 ? o.m[i][3] : 0;
            for (int k = 0; k < 3; ++k) s += o.m[i][k] * m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Transform translate(Vec3 t) {
    Transform r;
    r.m[0][3] = t.x, r.m[1][3] = t.y, r.m[2][3] = t.z;
    return r;
}

Transform scaling(Vec3 s) {
    Transform r;
    r.m[0][0] = s.x, r.m[1][1] = s.y, r.m[2][2] = s.z;
    return r;
}

// Axis-angle (Rodrigues) matrix about the normalised axis; for axis (0, 1, 0) at 90 degrees, c = 0
// and s = 1, so (1, 0, 0) goes to (0, 0, -1).
Transform rotation(Vec3 axis, float degrees) {
    Vec3 a = normalize(axis);
    float c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180), k = 1 - c;
    Transform r;
    r.m[0][0] = c + a.x * a.x * k, r.m[0][1] = a.x * a.y * k - a.z * s, r.m[0][2] = a.x * a.z * k + a.y * s;
    r.m[1][0] = a.y * a.x * k + a.z * s, r.m[1][1] = c + a.y * a.y * k, r.m[1][2] = a.y * a.z * k - a.x * s;
    r.m[2][0] = a.z * a.x * k - a.y * s, r.m[2][1] = a.z * a.y * k + a.x * s, r.m[2][2] = c + a.z * a.z * k;
    return r;
}

int32_t Mesh::add(Vec3 p, float u, float v) {
    vertices.push_back({p, u, v});
    return int32_t(vertices.size() - 1);
}

// The copied faces are shifted by the earlier vertex count, so they still name other's vertices
// and not this mesh's first ones.
void Mesh::append(const Mesh& other, const Transform& t) {
    int32_t base = int32_t(vertices.size());
    for (const Vertex& v : other.vertices) vertices.push_back({t.apply(v.p), v.u, v.v});
    for (const auto& f : other.faces) faces.push_back({f[0] + base, f[1] + base, f[2] + base});
}

void Mesh::transform(const Transform& t) {
    for (Vertex& v : vertices) v.p = t.apply(v.p);
}

// Vertices come in rows of constant t, (nu + 1) per row; a closed surface repeats its s = 0 point
// at s = 1 with its own u, so the texture does not wrap back across the last cell.
Mesh surface(int nu, int nv, const std::function<Vec3(float, float)>& f, UvRect uv) {
    Mesh m;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            float s = float(i) / nu, t = float(j) / nv;
            m.add(f(s, t), uv.u0 + s * uv.du, uv.v0 + t * uv.dv);
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // a is the corner at (i, j), b the next along s, c the next along t, d across both;
            // for nu = nv = 1 this gives triangles (0, 2, 1) and (1, 2, 3).
            int32_t a = j * (nu + 1) + i, b = a + 1, c = a + nu + 1, d = c + 1;
            m.triangle(a, c, b);
            m.triangle(b, c, d);
        }
    return m;
}

Mesh ground_grid(float x0, float z0, float x1, float z1, float y, int nx, int nz, UvRect uv) {
    // s runs along x and t along z; the corner order a, c, b puts the normal up.
    return surface(nx, nz, [=](float s, float t) { return Vec3{x0 + (x1 - x0) * s, y, z0 + (z1 - z0) * t}; }, uv);
}

// Each face's normal runs along b x a, so opposite faces swap their edge order and both point out
// of the box; every face gets the whole uv rectangle.
Mesh box(Vec3 lo, Vec3 hi, UvRect uv) {
    Mesh m;
    auto face = [&](Vec3 o, Vec3 a, Vec3 b) {
        m.append(surface(1, 1, [=](float s, float t) { return o + a * s + b * t; }, uv));
    };
    Vec3 d = hi - lo;
    face(lo, {d.x, 0, 0}, {0, d.y, 0});
    face({lo.x, lo.y, hi.z}, {0, d.y, 0}, {d.x, 0, 0});
    face(lo, {0, d.y, 0}, {0, 0, d.z});
    face({hi.x, lo.y, lo.z}, {0, 0, d.z}, {0, d.y, 0});
    face(lo, {0, 0, d.z}, {d.x, 0, 0});
    face({lo.x, hi.y, lo.z}, {d.x, 0, 0}, {0, 0, d.z});
    return m;
}

namespace {

// Two unit vectors perpendicular to d and to each other.
void frame_of(Vec3 d, Vec3& e1, Vec3& e2) {
    Vec3 n = normalize(d);
    // The helper must not lie along n, or the cross product would vanish.
    Vec3 helper = std::fabs(n.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    e1 = normalize(cross(n, helper));
    e2 = cross(n, e1);
}

}  // namespace

Mesh tube(Vec3 a, Vec3 b, float ra, float rb, int segments, UvRect uv) {
    Vec3 e1, e2;
    frame_of(b - a, e1, e2);
    Mesh m = surface(segments, 1, [=](float s, float t) {
        float ang = 2 * pi * s, r = ra + (rb - ra) * t;
        return a + (b - a) * t + (e1 * std::cos(ang) + e2 * std::sin(ang)) * r;
    }, uv);
    // Each cap is a ring whose radius shrinks from the rim at t = 0 to the centre at t = 1.
    for (int end = 0; end < 2; ++end) {
        Vec3 c = end ? b : a;
        float r = end ? rb : ra;
        m.append(surface(segments, 1, [=](float s, float t) {
            float ang = 2 * pi * s;
            return c + (e1 * std::cos(ang) + e2 * std::sin(ang)) * (r * (1 - t));
        }, uv));
    }
    return m;
}

Mesh ellipsoid(Vec3 c, Vec3 r, int segments, UvRect uv) {
    // At 32 segments: 33 x 17 = 561 vertices and 1024 triangles, from the top pole (y = c.y + r.y)
    // down, each pole row collapsed to one point.
    return surface(segments, segments / 2, [=](float s, float t) {
        float lon = 2 * pi * s, lat = pi * t;
        return Vec3{c.x + r.x * std::sin(lat) * std::cos(lon), c.y + r.y * std::cos(lat),
                    c.z + r.z * std::sin(lat) * std::sin(lon)};
    }, uv);
}

Mesh billboard(Vec3 c, float w, float h, float yaw, UvRect uv) {
    float ang = yaw * pi / 180;
    // With t running down, the normal (b x a) is (sin yaw, 0, cos yaw): yaw 0 faces +z, yaw 90
    // faces +x.
    Vec3 side{std::cos(ang) * w, 0, -std::sin(ang) * w};
    // t = 0 at the top so the picture stands upright.
    return surface(1, 1, [=](float s, float t) { return c + side * (s - 0.5f) + Vec3{0, h * (1 - t), 0}; }, uv);
}

// Counts, then x, z, y, u, v per vertex, then three indices per face, all little-endian: 8 + 20 *
// vertices + 12 * faces bytes.
std::vector<uint8_t> geox_bytes(const Mesh& m) {
    std::vector<uint8_t> b;
    put_i32(b, int32_t(m.vertices.size()));
    put_i32(b, int32_t(m.faces.size()));
    for (const Vertex& v : m.vertices) {
        put_f32(b, v.p.x), put_f32(b, v.p.z), put_f32(b, v.p.y);
        put_f32(b, v.u), put_f32(b, v.v);
    }
    for (const auto& f : m.faces)
        for (int32_t i : f) put_i32(b, i);
    return b;
}

// Same order and axis swap as geox_bytes, in text with six decimals.
std::string textgeox_text(const Mesh& m) {
    std::string s = std::to_string(m.vertices.size()) + " vertices\n" + std::to_string(m.faces.size()) + " faces\n";
    char line[160];
    for (const Vertex& v : m.vertices) {
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f %.6f %.6f\n", v.p.x, v.p.z, v.p.y, v.u, v.v);
        s += line;
    }
    for (const auto& f : m.faces) s += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    return s;
}
