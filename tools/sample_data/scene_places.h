// What the cameras fly past, placed as the scenes draw it: the yard and what
// stands in it, the meadows of the meadow scenes with their trees and tufts,
// the beacon, the stair, the swing, the pond, and the light balls' bright
// cores. Each list is what one scene shows around its camera.
#pragma once

#include <vector>

#include "clearance.h"
#include "show_loads.h"

// The yard as its backdrop draws it: ground, walls, houses, the bare tree, the tower.
std::vector<Solid> yard_solids();
std::vector<Solid> cups_on_tower();
std::vector<Solid> sign_before_yard();
std::vector<Solid> killer_group();
std::vector<Solid> dead_group();
std::vector<Solid> killself_figure();  // turned about, as the killself scene stands it
std::vector<Solid> subself_figure();
// The body of the killfall scene at its folded progress p: falling, then
// lying turned; with the leaves bursting round it once it has landed.
std::vector<Solid> falling_body(float p);
void add_burst_leaves(float p, std::vector<Solid>& out);
float falling_body_height(float p);

// The light balls' cores: a ball of N planes adds its planes' bright middles,
// all centred on one point whatever their random turns.
Solid light_ball(Vec3 centre, float scale);

// A meadow's ground and sky dome of radius 10 * sky_scale, its trees (the
// greeting's meadow has none) and its tufts (unless the camera runs through
// the grass by design); trees ask for `tree_room`.
struct MeadowParts {
    bool trees;
    bool tufts;
    float tree_room;
};
std::vector<Solid> meadow_solids(const TMeadow& meadow, float sky_scale, MeadowParts parts);
std::vector<Solid> sky_dome(float sky_scale);
std::vector<Solid> season_window();
std::vector<Solid> beacon();  // lowered by 24 onto the meadow ground
std::vector<Solid> greet_figure();
std::vector<Solid> stair_set();
std::vector<Solid> giorl_set();  // the swing's sweep as one ball about its branch
std::vector<Solid> glyph_sphere();
std::vector<Solid> pond_surface();

void append(std::vector<Solid>& to, const std::vector<Solid>& more);
