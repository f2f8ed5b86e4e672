// The show's loads replayed through their CPU-only draws.
#include "show_loads.h"

#include <algorithm>
#include <cmath>

#include "engine/tve_globals.h"
#include "runtime/demo_start.h"
#include "scenes/globaldata.h"
#include "scenes/scene_atom.h"
#include "scenes/scene_baken.h"
#include "scenes/scene_giorl.h"
#include "scenes/scene_grass.h"
#include "scenes/scene_greet.h"
#include "scenes/scene_killfall.h"
#include "scenes/scene_killme.h"
#include "scenes/scene_killself.h"
#include "scenes/scene_killthroat.h"
#include "scenes/scene_season.h"
#include "scenes/scene_smallfall.h"
#include "scenes/scene_sphere.h"
#include "scenes/scene_stair.h"
#include "scenes/scene_water.h"
#include "scenes/scene_waterfilled.h"

namespace {

void no_draws() {}

// Each filled slot's load as the start-up runs it: its scene's draws, or a
// container's sub-scenes' in their order. The other loads draw nothing.
struct SlotLoad {
    int32_t slot;
    void (*draws)();
};
const SlotLoad slot_loads[] = {
    {0, no_draws},  // title
    {1, [] { sphere_load_draws(); }},
    {2, smallfall_load_draws},
    {5, season_load_draws},
    {6, [] {  // waterover, stair, cup, intro
         water_load_draws();
         stair_load_draws();
     }},
    {7, [] {  // grass, waterunder, waterfilled, cuptwo
         grass_load_draws();
         water_load_draws();
         waterfilled_load_draws();
     }},
    {8, [] {  // subself, sphere, subbaken, sphere again
         sphere_load_draws();
         sphere_load_draws();
     }},
    {9, baken_load_draws},
    {10, no_draws},  // sign
    {11, [] {  // killme, killself, killfall, killthroat
         killme_load_draws();
         killself_load_draws();
         killfall_load_draws();
         killthroat_load_draws();
     }},
    {12, atom_load_draws},
    {13, greet_load_draws},
    {15, giorl_load_draws},
    {16, no_draws},  // outro
};

struct Replay {
    std::vector<SlotSeed> seeds;
    ShowMeadows meadows;
};

// Once per run: the scenes' tables then hold what the show's loads make.
const Replay& replay() {
    static const Replay done = [] {
        Replay r;
        random_seed = demo_start_seed;
        globaldata_load_draws();
        for (const SlotLoad& load : slot_loads) {
            r.seeds.push_back({load.slot, random_seed});
            load.draws();
        }
        r.seeds.push_back({-1, random_seed});
        r.meadows = {season_meadow, grass_meadow, baken_meadow, atom_meadow, greet_meadow};
        return r;
    }();
    return done;
}

}  // namespace

const std::vector<SlotSeed>& seeds_between_loads() { return replay().seeds; }

const ShowMeadows& show_meadows() { return replay().meadows; }

std::vector<BurstLeaf> killfall_burst() {
    replay();
    std::vector<BurstLeaf> leaves;
    for (size_t kind = 0; kind < killfall_leaf_angle.size(); ++kind)
        for (size_t j = 0; j < killfall_leaf_angle[kind].size(); ++j) {
            BurstLeaf l;
            l.angle = killfall_leaf_angle[kind][j];
            l.lift = killfall_leaf_lift[kind][j];
            l.distance = killfall_leaf_distance[kind][j];
            l.life = killfall_leaf_life[kind][j];
            l.sin_angle = std::sin(l.angle * 3.14159265358979323846 / 180);
            l.cos_angle = std::cos(l.angle * 3.14159265358979323846 / 180);
            leaves.push_back(l);
        }
    return leaves;
}

Vec3 burst_leaf_at(const BurstLeaf& leaf, float q) {
    constexpr double pi = 3.14159265358979323846;
    const double s = std::sqrt(std::min(1.0, double(q) / leaf.life));
    const double up = std::sin(pi * s) * leaf.lift + 10, out = leaf.distance * s;
    // Turned about y by the angle: (0, up, out) goes to (out sin a, up, out cos a).
    return {float(out * leaf.sin_angle), float(up), float(out * leaf.cos_angle)};
}
