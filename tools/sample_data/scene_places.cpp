// The meshes the cameras fly past, under the moves the scenes give them. A
// chain of moves is written in the order the scenes call them, the last one
// acting on the mesh first.
#include "scene_places.h"

#include <initializer_list>
#include <string>

#include "meshes_sets.h"
#include "meshes_single.h"

namespace {

// Moves in the order of the calls: calls(a, b, c) is a * b * c, so c acts first.
Transform calls(std::initializer_list<Transform> moves) {
    Transform t;
    for (auto it = moves.end(); it != moves.begin();) t = t.then(*--it);
    return t;
}

Transform turn_y(float degrees) { return rotation({0, 1, 0}, degrees); }
Transform scale_by(float s) { return scaling({s, s, s}); }

std::vector<Solid> set_solids(const std::string& what, const std::vector<ListEntry>& set, const Transform& place,
                              float least = -1) {
    std::vector<Solid> out;
    for (const ListEntry& e : set) add_solid(out, what + " " + e.listed, e.mesh, place, least);
    return out;
}

// The bright middle of a light-ball plane: its texture has fallen to a few
// hundredths by 0.14 of the plane's width (20 units before its scale).
constexpr float ball_core = 0.14f * 20;

}  // namespace

void append(std::vector<Solid>& to, const std::vector<Solid>& more) { to.insert(to.end(), more.begin(), more.end()); }

std::vector<Solid> yard_solids() {
    std::vector<Solid> yard = set_solids("yard", yard_meshes(), translate({0, 0, 1850}));
    // Low cameras look along the ground: it needs only to stay below them.
    for (Solid& s : yard)
        if (s.name == "yard ground.geox") s.least = 10;
    return yard;
}

std::vector<Solid> cups_on_tower() { return set_solids("cup", cup_meshes(), translate({0, 1900, -400})); }

std::vector<Solid> sign_before_yard() {
    std::vector<Solid> out;
    add_solid(out, "sign", sign_mesh(), translate({0, -400, 4995}));
    return out;
}

std::vector<Solid> killer_group() {
    return set_solids("killers", killkiller_meshes(),
                      calls({translate({-240, 0, -230}), turn_y(210), translate({0, 8, 0}), scale_by(4)}));
}

std::vector<Solid> dead_group() {
    return set_solids("dead", killdead_meshes(), calls({translate({-100, 0, 300}), scale_by(4)}));
}

std::vector<Solid> killself_figure() {
    return set_solids("figure", killself_meshes(), calls({translate({0, 8, 0}), scale_by(4), turn_y(180)}));
}

std::vector<Solid> subself_figure() {
    return set_solids("figure", killself_meshes(), calls({translate({0, 8, 0}), scale_by(4)}));
}

float falling_body_height(float p) { return p <= 0.0625f ? (1 - p / 0.0625f) * 4000 - 300 : -300; }

std::vector<Solid> falling_body(float p) {
    static const std::vector<ListEntry> body = killdead_meshes();
    return set_solids("falling body", body,
                      calls({translate({0, falling_body_height(p), 0}), turn_y(260 * p), scale_by(5)}));
}

void add_burst_leaves(float p, std::vector<Solid>& out) {
    static const std::vector<BurstLeaf> leaves = killfall_burst();
    const float q = p - 0.0625f;
    if (q < 0) return;
    // A leaf is 50 by 60 where it flies: a ball of 40 holds it, however it tumbles.
    const size_t first = out.size();
    out.resize(first + leaves.size(), ball_solid("burst leaf", {}, 40));
    for (size_t i = 0; i < leaves.size(); ++i) {
        Solid& s = out[first + i];
        s.centre = burst_leaf_at(leaves[i], q);
        s.lo = s.centre - Vec3{40, 40, 40}, s.hi = s.centre + Vec3{40, 40, 40};
    }
}

Solid light_ball(Vec3 centre, float scale) { return ball_solid("light ball", centre, ball_core * scale); }

std::vector<Solid> sky_dome(float sky_scale) {
    std::vector<Solid> out;
    add_solid(out, "sky dome", sphere_mesh(), scale_by(sky_scale));
    return out;
}

std::vector<Solid> meadow_solids(const TMeadow& m, float sky_scale, MeadowParts parts) {
    std::vector<Solid> out = sky_dome(sky_scale);
    add_solid(out, "meadow ground", plane_mesh(), calls({scaling({64, 1, 64}), translate({0, -24, 0})}));
    const Mesh tree = tree_mesh();
    for (int i = 0; i < 16 && parts.trees; ++i) {
        const float s = float(i / 15.0L + 1), sy = float(i / 10.0L + 1);
        add_solid(out, "tree " + std::to_string(i), tree,
                  calls({translate({m.meadow_trees[size_t(i)][0], 0, m.meadow_trees[size_t(i)][2]}), scaling({s, sy, s}),
                         turn_y(float(i * 360 / 16.0L)), translate({0, -14, 0})}),
                  parts.tree_room);
    }
    if (parts.tufts) {
        const Mesh tuft = grass_mesh();
        for (size_t i = 0; i < m.meadow_tufts.size(); ++i) {
            const auto& at = m.meadow_tufts[i];
            add_solid(out, "tuft " + std::to_string(i), tuft,
                      calls({translate({at[0], at[1], at[2]}), scaling({2, m.meadow_tuft_height[i], 2}),
                             turn_y(m.meadow_tuft_turn[i])}));
        }
    }
    return out;
}

std::vector<Solid> season_window() {
    std::vector<Solid> out;
    add_solid(out, "window frame", season_frame_mesh(), calls({translate({0, -24, 0}), scale_by(0.5f)}));
    return out;
}

std::vector<Solid> beacon() { return set_solids("beacon", baken_meshes(), translate({0, -24, 0})); }

std::vector<Solid> greet_figure() {
    std::vector<Solid> out;
    add_solid(out, "figure", dead_mesh(), calls({scale_by(0.2f), translate({0, -72, 0})}));
    return out;
}

std::vector<Solid> stair_set() { return set_solids("stair", stair_meshes(), turn_y(90)); }

std::vector<Solid> giorl_set() {
    std::vector<Solid> out;
    const std::vector<ListEntry> set = giorl_meshes();
    // The swing and the girl turn 45 degrees either way about the branch.
    out.push_back(ball_solid("swing", {0, 16.7f, 0}, 15));
    for (size_t k = 2; k < set.size(); ++k) add_solid(out, "giorl " + set[k].listed, set[k].mesh);
    append(out, sky_dome(50));
    return out;
}

std::vector<Solid> glyph_sphere() {
    std::vector<Solid> out;
    add_solid(out, "glyph sphere", sphere_mesh(), scale_by(0.85f));
    return out;
}

std::vector<Solid> pond_surface() {
    std::vector<Solid> out;
    // The waves lift the surface by at most 0.84 before its scale of 0.2.
    add_solid(out, "pond", ground_grid(-60, -60, 60, 60, 0, 8, 8));
    return out;
}
