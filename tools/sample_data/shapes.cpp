// Leaves, people and turned vessels, and the mesh and mesh-list writers.
#include "shapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
constexpr float pi = 3.14159265358979f;

// The forward raise is applied to the hanging vector first, so the sideways turn about z then
// swings the already raised limb; side_sign mirrors that turn between the two sides, and the
// result stays a unit vector.
Vec3 limb_direction(float forward, float sideways, float side_sign) {
    // Start hanging down, raise forward about x, then sideways about z.
    Vec3 d = rotation({1, 0, 0}, -forward).apply({0, -1, 0});
    return rotation({0, 0, 1}, side_sign * sideways).apply(d);
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127, which would otherwise
// reach it as negative values.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Two segments across make three vertex columns at s = 0, 0.5 and 1, so with curl the middle
// column rises while both edges stay level.
Mesh flat_leaf(float w, float l, float curl, int rows) {
    return surface(2, rows, [=](float s, float t) {
        float x = (s - 0.5f) * w, across = 2 * s - 1;
        // Across runs -1 to 1, so the lift curl * (1 - across²) is curl at the middle and 0 at the
        // edges; the -curl * 0.5 * t term then lowers every column linearly along z. With curl =
        // 0, as the pond leaves use, every vertex stays at y = 0.
        return Vec3{x, curl * (1 - across * across) - curl * 0.5f * t, (t - 0.5f) * l};
    });
}

Figure person(float h, const Pose& pose) {
    Figure f;
    const int seg = 10;
    UvRect cloth{0, 0, 2, 1};
    f.clothes.append(ellipsoid({0, 0.67f * h, 0}, {0.13f * h, 0.19f * h, 0.08f * h}, seg, cloth));
    f.clothes.append(ellipsoid({0, 0.51f * h, 0}, {0.11f * h, 0.07f * h, 0.075f * h}, seg, cloth));
    // Moving down, rotating and moving back turns the head about the point at height 0.86h instead
    // of the origin.
    Transform head = translate({0, -0.86f * h, 0}).then(rotation({1, 0, 0}, pose.head_tilt)).then(translate({0, 0.86f * h, 0}));
    f.skin.append(tube({0, 0.8f * h, 0}, {0, 0.87f * h, 0}, 0.035f * h, 0.033f * h, seg));
    f.skin.append(ellipsoid({0, 0.93f * h, 0.005f * h}, {0.058f * h, 0.072f * h, 0.065f * h}, seg), head);
    for (int side = -1; side <= 1; side += 2) {
        bool left = side < 0;
        Vec3 shoulder{side * 0.15f * h, 0.8f * h, 0};
        Vec3 upper = limb_direction(left ? pose.arm_left : pose.arm_right, left ? pose.spread_left : pose.spread_right, float(side));
        Vec3 elbow = shoulder + upper * (0.17f * h);
        Vec3 lower_dir = normalize(rotation({1, 0, 0}, -pose.elbow).apply(upper));
        Vec3 hand = elbow + lower_dir * (0.16f * h);
        f.clothes.append(tube(shoulder, elbow, 0.04f * h, 0.035f * h, seg, cloth));
        f.clothes.append(tube(elbow, hand, 0.035f * h, 0.028f * h, seg, cloth));
        f.skin.append(ellipsoid(hand + lower_dir * (0.03f * h), {0.025f * h, 0.04f * h, 0.025f * h}, 6));
        // Index 0 is the left hand (side = -1); the stored point is the hand ellipsoid's centre,
        // 0.03h beyond the wrist along the forearm.
        f.hands[left ? 0 : 1] = hand + lower_dir * (0.03f * h);
        Vec3 hip{side * 0.065f * h, 0.5f * h, 0};
        Vec3 thigh = limb_direction(pose.hip, 3, float(side));
        Vec3 knee = hip + thigh * (0.25f * h);
        // The knee turns by +knee while the elbow turns by -elbow, so the two bends go opposite
        // ways about x.
        Vec3 shin = normalize(rotation({1, 0, 0}, pose.knee).apply(thigh));
        Vec3 foot = knee + shin * (0.24f * h);
        f.clothes.append(tube(hip, knee, 0.06f * h, 0.045f * h, seg, cloth));
        f.clothes.append(tube(knee, foot, 0.045f * h, 0.035f * h, seg, cloth));
        // For a shin hanging straight down (0,-1,0), the cross product is (0,0,-1), and scaling by
        // -0.06h points the foot 0.06h toward +z, the way the figure faces.
        Vec3 toe = foot + normalize(cross({1, 0, 0}, shin)) * (-0.06f * h);
        f.clothes.append(tube(foot, toe, 0.035f * h, 0.03f * h, 6, cloth));
    }
    return f;
}

Mesh lathe(const std::vector<std::pair<float, float>>& profile, int segments) {
    int rows = int(profile.size()) - 1;
    return surface(segments, rows, [&profile, rows](float s, float t) {
        // The row is rounded to the nearest profile point and clamped: with three points, rows = 2
        // and t = 0.5 gives i = int(1.5) = 1.
        int i = std::min(int(t * rows + 0.5f), rows);
        // s = 0 and s = 1 land on the same position, since the cosine and sine of 0 and 2π agree.
        float a = 2 * pi * s;
        return Vec3{profile[i].first * std::cos(a), profile[i].second, profile[i].first * std::sin(a)};
    });
}

void write_mesh(const DataFolder& data, const std::string& path, const Mesh& m) {
    // The match is case-sensitive, which works here because write_mesh_set passes names already
    // lower-cased, so "Leaf_07.TextGeox" is written as text.
    if (path.find(".textgeox") != std::string::npos)
        data.write_text(path, textgeox_text(m));
    else
        data.write(path, geox_bytes(m));
}

void write_mesh_set(const DataFolder& data, const std::string& folder, const std::vector<ListEntry>& entries) {
    std::string list;
    for (const ListEntry& e : entries) {
        // The list keeps each name's original case and ends every line with CRLF, while the file
        // itself is written under the lower-cased name.
        list += e.listed + "\r\n";
        write_mesh(data, folder + lower(e.listed), e.mesh);
    }
    data.write_text(folder + "geox.list", list);
}
