// Point-to-mesh distances, the show's path sampling, and the clearance check.
#include "clearance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

// Triangles per piece: the meshes are built part by part, so consecutive
// triangles lie together.
constexpr size_t piece = 48;
// Places on a path at which the eye is measured.
constexpr int samples = 2000;

// How far p lies outside the box lo..hi, 0 inside it: each axis gives its overshoot past the
// nearer face. With lo (0, 0, 0), hi (10, 10, 10) and p (13, 14, 5) the axes give 3, 4 and 0, so
// 5.
float box_distance(Vec3 lo, Vec3 hi, Vec3 p) {
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
    const float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point of triangle abc nearest to p, by the regions of its corners and edges.
Vec3 closest_on_triangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    // d1 and d2 project p - a on the two edges from a, and both at most 0 put p in a's corner
    // region. The later tests do the same for b and c, then for the three edges by the signs of
    // vc, vb and va. Otherwise p projects inside the face, and the last lines return that point
    // from its barycentric weights.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = p - b;
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// A ball gives the signed distance to its sphere, negative inside. For triangles the search starts
// at `within`, so a result below it is exact, and otherwise `within` itself comes back; that is
// enough for nearest, which only asks whether a solid beats its margin so far.
float solid_distance(const Solid& s, Vec3 p, float within) {
    if (s.triangles.empty()) return length(p - s.centre) - s.radius;
    float best = within;
    for (const auto& t : s.triangles) best = std::min(best, length(p - closest_on_triangle(p, t[0], t[1], t[2])));
    return best;
}

}  // namespace

void add_solid(std::vector<Solid>& out, const std::string& name, const Mesh& mesh, const Transform& place, float least) {
    // Faces are taken 48 at a time, each run one Solid with its own bounds: 100 faces give pieces
    // of 48, 48 and 4, and an empty mesh adds nothing.
    for (size_t first = 0; first < mesh.faces.size(); first += piece) {
        Solid s;
        s.name = name, s.least = least;
        const float inf = std::numeric_limits<float>::infinity();
        // Bounds start inverted at infinity so that the first transformed corner sets them.
        s.lo = {inf, inf, inf}, s.hi = {-inf, -inf, -inf};
        for (size_t f = first; f < std::min(mesh.faces.size(), first + piece); ++f) {
            std::array<Vec3, 3> t;
            for (int k = 0; k < 3; ++k) {
                t[size_t(k)] = place.apply(mesh.vertices[size_t(mesh.faces[f][size_t(k)])].p);
                s.lo = {std::min(s.lo.x, t[size_t(k)].x), std::min(s.lo.y, t[size_t(k)].y), std::min(s.lo.z, t[size_t(k)].z)};
                s.hi = {std::max(s.hi.x, t[size_t(k)].x), std::max(s.hi.y, t[size_t(k)].y), std::max(s.hi.z, t[size_t(k)].z)};
            }
            s.triangles.push_back(t);
        }
        out.push_back(std::move(s));
    }
}

Solid ball_solid(const std::string& name, Vec3 centre, float radius, float least) {
    Solid s;
    s.name = name, s.centre = centre, s.radius = radius, s.least = least;
    s.lo = centre - Vec3{radius, radius, radius}, s.hi = centre + Vec3{radius, radius, radius};
    return s;
}

Nearest nearest(const std::vector<Solid>& solids, Vec3 p, float least) {
    const float inf = std::numeric_limits<float>::infinity();
    Nearest n{inf, inf, nullptr};
    for (const Solid& s : solids) {
        const float room = s.least >= 0 ? s.least : least;
        // A piece's box is never farther than its triangles, so a piece whose box cannot beat the
        // margin so far is skipped. Balls are always measured.
        if (s.triangles.size() && box_distance(s.lo, s.hi, p) - room >= n.margin) continue;
        const float d = solid_distance(s, p, n.margin + room);
        if (d - room < n.margin) n = {d - room, d, &s};
    }
    return n;
}

Vec3 sample_eye(const std::vector<Vec3>& eyes, float t) {
    const int count = int(eyes.size());
    // Fewer than 4 records give record 1 for any t; fewer than 2 make at() throw.
    if (count < 4) return eyes.at(1);
    const int n = count - 2;
    const double seg = 1.0 / n;
    // A path holds 100 slots: the sampler stays within them.
    const int last = std::min(n, 100 - 3);
    // Segment i runs from record i at t = (i - 1) / n to record i + 1. With 50 records n is 48,
    // and t 0.5 gives k 24, i 25 and u 0, so record 25 exactly.
    double k = std::trunc(double(n) * t);
    k = std::clamp(k, 0.0, double(last - 1));
    const int i = int(k) + 1;
    const double u = (t - (i - 1) * seg) / seg;
    const Vec3 a = eyes[size_t(i)], b = eyes[size_t(i + 1)];
    const Vec3 c = i + 2 < count ? eyes[size_t(i + 2)] : Vec3{};
    const double u2 = u * u, u3 = u2 * u;
    const float h00 = float(2 * u3 - 3 * u2 + 1), h10 = float(u3 - 2 * u2 + u), h01 = float(-2 * u3 + 3 * u2),
                h11 = float(u3 - u2);
    return a * h00 + (b - a) * h10 + b * h01 + (c - b) * h11;
}

void check_clearance(const std::string& path_name, const std::vector<Vec3>& eyes, float used, const Clearance& c) {
    std::vector<Solid> moving;
    // Takes 2000 places from t 0 up to just short of `used`. At each one it measures the fixed
    // solids and, when the scene has them, the moving ones at the same t, and keeps the smaller
    // margin.
    for (int k = 0; k < samples; ++k) {
        const float t = used * float(k) / samples;
        const Vec3 eye = sample_eye(eyes, t);
        Nearest n = nearest(c.solids, eye, c.least);
        if (c.moving) {
            c.moving(t, moving);
            const Nearest m = nearest(moving, eye, c.least);
            if (m.margin < n.margin) n = m;
        }
        if (n.margin < 0) {
            char text[256];
            // The room wanted is recovered as distance less margin.
            std::snprintf(text, sizeof text, "%s: at %.4f of the path the eye (%.1f, %.1f, %.1f) is %.1f from %s, %.1f wanted",
                          path_name.c_str(), double(t), double(eye.x), double(eye.y), double(eye.z), double(n.distance),
                          n.solid->name.c_str(), double(n.distance - n.margin));
            throw std::runtime_error(text);
        }
    }
}
