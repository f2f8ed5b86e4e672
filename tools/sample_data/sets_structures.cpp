// The yard (a walled court with a tall bare tree, houses and a tower), the
// cups on the tower, the spiral stair and the beacon.
#include <cmath>

#include "meshes_sets.h"
#include "pictures.h"
#include "rng.h"
#include "shapes.h"
#include "texture_lists.h"

namespace {

constexpr float pi = 3.14159265358979f;
// The yard backdrop moves the yard by this much along z.
constexpr float yard_shift = 1850;

// A house: a box with a ridged roof along x.
Mesh house(float x0, float z0, float x1, float z1, float h) {
    // The walls use UV tiling 0, 0, 3, 3; the ridge rises 0.4 of the depth above the eaves.
    // Example: house(-2400, 3600, -1600, 4600, 1000) has its eaves at 1000, its ridge at 1400 and
    // zm at 4100.
    Mesh m = box({x0, 0, z0}, {x1, h, z1}, {0, 0, 3, 3});
    float zm = (z0 + z1) / 2, ridge = h + (z1 - z0) * 0.4f;
    // Each roof slope is a single quad running from one long eave up to the ridge line at zm.
    m.append(surface(1, 1, [=](float s, float t) { return Vec3{x0 + (x1 - x0) * s, h + (ridge - h) * t, z0 + (zm - z0) * t}; }));
    m.append(surface(1, 1, [=](float s, float t) { return Vec3{x0 + (x1 - x0) * s, h + (ridge - h) * t, z1 + (zm - z1) * t}; }));
    // Gable triangles close the roof at both x ends, with the apex mapped to the top middle of the
    // texture.
    for (float x : {x0, x1}) {
        int32_t a = m.add({x, h, z0}, 0, 1), b = m.add({x, h, z1}, 1, 1), c = m.add({x, ridge, zm}, 0.5f, 0);
        m.triangle(a, b, c);
    }
    return m;
}

// Each call adds one tube that tapers to 0.65 of its radius and, unless depth is 0, grows three
// children from its tip. A limb of depth d gives (3^(d+1) - 1) / 2 tubes, so 40 for depth 3.
void branch(Mesh& m, Rng& rng, Vec3 from, Vec3 dir, float len, float radius, int depth) {
    Vec3 to = from + normalize(dir) * len;
    m.append(tube(from, to, radius, radius * 0.65f, 8, {0, 0, 1, 4}));
    if (depth == 0) return;
    for (int i = 0; i < 3; ++i) {
        // The random offset is added to the unit direction, and its y part is always positive, so
        // every child leans further upward than its parent.
        Vec3 d = normalize(dir) + Vec3{float(rng.range(-0.8, 0.8)), float(rng.range(0.1, 0.6)), float(rng.range(-0.8, 0.8))};
        // Children shrink to 0.55–0.75 of the length and 0.6 of the radius. The draws come in a
        // fixed order, so reordering them reshapes every later branch.
        branch(m, rng, to, d, len * float(rng.range(0.55, 0.75)), radius * 0.6f, depth - 1);
    }
}

// The bare tree in the middle of the yard; the falling-leaf scene hangs its
// leaves near the tips at about (0, 2500, 1810).
Mesh big_tree() {
    // The fixed seed makes every run build the same tree.
    Rng rng(1234);
    // The tree is built at z = yard_shift, in the backdrop's placed coordinates; yard_meshes then
    // moves it with the rest. It has a 1500-tall trunk, three limbs of depth 3 and one of depth 2.
    Mesh m = tube({0, 0, yard_shift}, {0, 1500, yard_shift}, 120, 80, 12, {0, 0, 1, 6});
    branch(m, rng, {0, 1500, yard_shift}, {0.1f, 1, -0.05f}, 900, 70, 3);
    branch(m, rng, {0, 1300, yard_shift}, {0.8f, 0.7f, 0.2f}, 700, 55, 3);
    branch(m, rng, {0, 1200, yard_shift}, {-0.8f, 0.6f, 0.3f}, 700, 55, 3);
    branch(m, rng, {0, 1600, yard_shift}, {0, 0.8f, -0.6f}, 600, 45, 2);
    return m;
}

}  // namespace

// Everything here is laid out in the coordinates the scene uses after its +1850 move: a court from
// -3000 to 3000 in x and from -3000 to 5000 in z, closed by 900-high walls that are 60 thick.
std::vector<ListEntry> yard_meshes() {
    Mesh walls;
    walls.append(box({-3000, 0, 4940}, {3000, 900, 5000}, {0, 0, 20, 3}));
    walls.append(box({-3000, 0, -3000}, {3000, 900, -2940}, {0, 0, 20, 3}));
    walls.append(box({-3000, 0, -3000}, {-2940, 900, 5000}, {0, 0, 26, 3}));
    walls.append(box({2940, 0, -3000}, {3000, 900, 5000}, {0, 0, 26, 3}));
    // The tower is centred on (0, -400) with a cap whose top is at 1900. This matches
    // cups_on_tower's move to (0, 1900, -400).
    Mesh tower = box({-110, 0, -510}, {110, 1890, -290}, {0, 0, 2, 16});
    tower.append(box({-130, 1890, -530}, {130, 1900, -270}, {0, 0, 2, 2}));
    std::vector<ListEntry> list{
        {"ground.geox", ground_grid(-3000, -3000, 3000, 5000, 0, 1, 1, {0, 0, 24, 32})},
        {"wall.geox", walls},
        {"house_01.geox", house(-2400, 3600, -1600, 4600, 1000)},
        {"house_02.geox", house(1500, 3200, 2500, 4400, 1300)},
        {"house_03.geox", house(-2600, -2500, -2000, -1500, 800)},
        {"bigtree.geox", big_tree()},
        {"tower.geox", tower},
    };
    // Undoing the scene's shift means the written files hold the yard centred 1850 nearer in z.
    // For example, the far wall is written at 3090..3150.
    for (ListEntry& e : list) e.mesh.transform(translate({0, 0, -yard_shift}));
    return list;
}

namespace {

void write_yard(const DataFolder& data) {
    write_mesh_set(data, "yard/", yard_meshes());
    std::vector<TextureSpec> textures{
        plain_texture("ground", bricks({0.45f, 0.43f, 0.4f}, {0.2f, 0.2f, 0.18f}, 8, 201)),
        plain_texture("wall", bricks({0.55f, 0.25f, 0.15f}, {0.7f, 0.68f, 0.6f}, 16, 203), ImageForm::packed),
        plain_texture("house", noisy({0.75f, 0.68f, 0.55f}, {0.55f, 0.5f, 0.42f}, 8, 205)),
        plain_texture("bigtree", planks({0.3f, 0.22f, 0.15f}, 6, 207)),
        plain_texture("tower", bricks({0.5f, 0.5f, 0.52f}, {0.3f, 0.3f, 0.3f}, 12, 209)),
    };
    // The index picks the ground texture, so the filter setting follows the list order above.
    textures[0].filter = 2;
    write_texture_list(data, "yard/", "textures.ini", textures);
}

// A cup turned from its profile, with a handle on its +x side.
Mesh cup() {
    // Profile points are (radius, height). The outer wall rises to the rim at 32, then the inner
    // wall falls to a floor at 5 and closes at the axis; it is swept in 24 steps.
    Mesh m = lathe({{0, 0}, {14, 0}, {16, 1}, {20, 10}, {23, 24}, {24, 32}, {22.5f, 32}, {21.5f, 25}, {18, 12}, {13, 5}, {0, 5}}, 24);
    Vec3 prev{22, 27, 0};
    // The handle is a half circle of radius 10 about (22, 17) on the +x side, going from y 27 down
    // to 7 in eight tube segments.
    for (int i = 1; i <= 8; ++i) {
        float a = pi * i / 8;
        Vec3 p{22 + 10 * std::sin(a), 17 + 10 * std::cos(a), 0};
        m.append(tube(prev, p, 2.2f, 2.2f, 6));
        prev = p;
    }
    return m;
}

Mesh saucer() { return lathe({{0, 0}, {12, 0}, {14, 1}, {30, 3}, {34, 5}, {33, 5.5f}, {29, 4}, {12, 2}, {0, 2}}, 24); }

}  // namespace

// Three cups on saucers on the tower's top, which the scenes place at 1900.
std::vector<ListEntry> cup_meshes() {
    const Vec3 at[3] = {{-50, 0, -30}, {45, 0, -10}, {0, 0, 50}};
    const float turn[3] = {30, 150, 260};
    std::vector<ListEntry> list;
    const char* names[3] = {"cup_01.geox", "Cup_02.GEOX", "cup_03.geox"};
    Mesh saucers;
    for (int i = 0; i < 3; ++i) {
        Mesh c = cup();
        // The turn comes before the move, so each cup spins about its own axis. The lift of 2 sets
        // its base on the saucer's inner floor at height 2.
        c.transform(rotation({0, 1, 0}, turn[i]).then(translate(at[i] + Vec3{0, 2, 0})));
        list.push_back({names[i], c});
        // The saucers are round and need no turn, so all three go into one mesh.
        saucers.append(saucer(), translate(at[i]));
    }
    list.push_back({"saucer.geox", saucers});
    return list;
}

namespace {

void write_cups(const DataFolder& data) {
    write_mesh_set(data, "cup/", cup_meshes());
    write_texture_list(data, "cup/", "textures.ini",
                       {plain_texture("cup", stripes({0.95f, 0.95f, 0.92f}, {0.2f, 0.3f, 0.7f}, 12, 211)),
                        plain_texture("saucer", stripes({0.95f, 0.95f, 0.92f}, {0.7f, 0.2f, 0.2f}, 6, 213))});
}

}  // namespace

// A spiral stair around a column from -100 to 300, 32 steps of 12.5, dark so
// that it holds its shape on the white ground under the glow.
std::vector<ListEntry> stair_meshes() {
    Mesh column = tube({0, -110, 0}, {0, 310, 0}, 14, 14, 12, {0, 0, 1, 8});
    Mesh steps, rail;
    Vec3 prev_top;
    for (int i = 0; i < 32; ++i) {
        // The steps climb 12.5 each and turn 22.5°, so the 32 steps make two full turns; the top
        // of the last step is at 287.5.
        float y = -100 + 12.5f * i;
        Mesh step = box({14, y - 5, -18}, {110, y, 18});
        Transform turn = rotation({0, 1, 0}, 22.5f * i);
        steps.append(step, turn);
        Vec3 post = turn.apply({104, y, 0}), top = post + Vec3{0, 45, 0};
        rail.append(tube(post, top, 2, 2, 6));
        // The rail links each post top to the previous one. It starts at the second step because
        // the first has nothing to join.
        if (i > 0) rail.append(tube(prev_top, top, 2.5f, 2.5f, 6));
        prev_top = top;
    }
    return {{"column.geox", column}, {"steps.geox", steps}, {"rail.geox", rail}};
}

namespace {

void write_stair(const DataFolder& data) {
    write_mesh_set(data, "stair/", stair_meshes());
    write_texture_list(data, "stair/", "textures.ini",
                       {plain_texture("column", noisy({0.22f, 0.2f, 0.19f}, {0.12f, 0.11f, 0.1f}, 8, 221)),
                        plain_texture("steps", planks({0.24f, 0.13f, 0.06f}, 4, 223)),
                        plain_texture("rail", noisy({0.05f, 0.05f, 0.06f}, {0.15f, 0.15f, 0.17f}, 4, 225))});
}

}  // namespace

// The beacon: a braced frame of four legs up to 228, a lamp house whose roof
// holds the fountain's source (242 after the scene's move of -24), on a mound.
std::vector<ListEntry> baken_meshes() {
    Mesh frame;
    // The signs list the corners in order around the square, so (i + 1) % 4 is always the next
    // leg.
    const float sx[4] = {1, -1, -1, 1}, sz[4] = {1, 1, -1, -1};
    auto leg = [&](int i, float y) {
        // The legs lean inward from a radius of 45 at the ground to 14 at 228. For example, at y
        // 120 the radius is about 28.7.
        float k = y / 228, r = 45 + (14 - 45) * k;
        return Vec3{sx[i] * r, y, sz[i] * r};
    };
    for (int i = 0; i < 4; ++i) {
        frame.append(tube(leg(i, 0), leg(i, 228), 3.5f, 2.5f, 8, {0, 0, 1, 6}));
        for (float y : {60.0f, 120.0f, 180.0f}) frame.append(tube(leg(i, y), leg((i + 1) % 4, y), 1.5f, 1.5f, 6));
        // A diagonal brace runs from each foot to the next leg at height 120.
        frame.append(tube(leg(i, 0), leg((i + 1) % 4, 120), 1.2f, 1.2f, 6));
    }
    // A platform from 228 to 232 carries the lamp, whose profile starts at 232 and peaks at 272.
    frame.append(box({-24, 228, -24}, {24, 232, 24}));
    Mesh lamp = lathe({{0, 232}, {12, 232}, {12, 258}, {16, 258}, {0, 272}}, 16);
    Mesh base = ellipsoid({0, 0, 0}, {80, 14, 80}, 24, {0, 0, 3, 1});
    return {{"base.geox", base}, {"frame.geox", frame}, {"lamp.geox", lamp}};
}

namespace {

void write_baken(const DataFolder& data) {
    write_mesh_set(data, "baken/", baken_meshes());
    std::vector<TextureSpec> textures{
        plain_texture("base", noisy({0.55f, 0.55f, 0.5f}, {0.35f, 0.35f, 0.33f}, 8, 231)),
        plain_texture("frame", stripes({0.9f, 0.15f, 0.1f}, {0.95f, 0.95f, 0.95f}, 8, 233)),
        plain_texture("lamp", noisy({1.0f, 0.95f, 0.6f}, {1.0f, 0.8f, 0.3f}, 4, 235)),
    };
    // Index 2 is the lamp, so this setting depends on the order of the list.
    textures[2].filter = 1;
    write_texture_list(data, "baken/", "textures.ini", textures);
}

}  // namespace

void write_structure_sets(const DataFolder& data) {
    write_yard(data);
    write_cups(data);
    write_stair(data);
    write_baken(data);
}
