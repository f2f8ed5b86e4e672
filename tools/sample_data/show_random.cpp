// The show's random sequence and the draws of its loads, slot by slot.
#include "show_random.h"

#include <stdexcept>
#include <string>

double ShowRandom::next() {
    seed_ = seed_ * 134775813u + 1u;
    const uint32_t r = uint32_t((uint64_t(seed_) * 1000000u) >> 32);
    return double(static_cast<long double>(r) / 1000000.0L);
}

void ShowRandom::skip(int64_t draws) {
    for (int64_t i = 0; i < draws; ++i) next();
}

namespace {

constexpr int64_t meadow_draws = 4501 * 3 + 16 * 4 + 4501 * 3;
constexpr int64_t ball_draws(int64_t planes) { return planes; }
// The sphere's load: unused draws, its ball of ten planes, then per leaf of
// five kinds of 1501 a phase, three reaches and three signs.
constexpr int64_t sphere_draws = 501 + ball_draws(10) + 5 * 1501 * 7;
constexpr int64_t water_draws = 3020;  // both water scenes draw and drop as many
constexpr int64_t baken_fountain_draws = 2501 * 4;
constexpr int64_t atom_table_draws = 1000 * 3 + 3501 * 3 + 24;

}  // namespace

const std::vector<SlotDraws>& slot_draws() {
    static const std::vector<SlotDraws> table{
        {0, 0},                          // title
        {1, sphere_draws},               // sphere
        {2, 5 * 2051 * 3},               // smallfall's leaves
        {5, meadow_draws},               // season
        {6, water_draws + 2501 * 3 + ball_draws(36)},  // waterover, stair, cup, intro
        {7, meadow_draws + water_draws + ball_draws(5) + 9 * 5 * 1501},  // grass, waterunder, waterfilled, cuptwo
        {8, 2 * sphere_draws},           // subself, sphere, subbaken, sphere again
        {9, baken_fountain_draws + meadow_draws},
        {10, 0},                         // sign
        {11, 5 * 301 * 7 + 5 * 501 * 4 + 5 * 501 * 3 + 5 * 701 * 7 + 6501 * 4},  // killme, killself, killfall, killthroat
        {12, atom_table_draws + meadow_draws},
        {13, 4501 * 3 * 2},              // greet's tufts and grass
        {15, 11001 * 3},                 // giorl's leaves
        {16, 0},                         // outro
    };
    return table;
}

uint32_t seed_before_slot(int32_t slot) {
    ShowRandom r(show_seed);
    r.skip(shared_media_draws);
    for (const SlotDraws& s : slot_draws()) {
        if (s.slot == slot) return r.seed();
        r.skip(s.draws);
    }
    throw std::logic_error("no scene in slot " + std::to_string(slot));
}

MeadowLayout meadow_layout(uint32_t seed, bool with_trees) {
    ShowRandom r(seed);
    MeadowLayout m{};
    for (Vec3& t : m.tufts) {
        t.x = float((r.next() - 0.5) * 800);
        t.y = float((r.next() - 0.5) * 2 - 24);
        t.z = float((r.next() - 0.5) * 800);
    }
    if (with_trees)
        for (Vec3& t : m.trees) {
            float x = float(r.next() * 200 + 50);
            float z = float(r.next() * 200 + 50);
            if (r.next() > 0.5) x = 0 - x;
            if (r.next() > 0.5) z = 0 - z;
            t = {x, 0, z};
        }
    for (size_t i = 0; i < m.tufts.size(); ++i) {
        const double a = r.next();
        const double b = r.next();
        m.tuft_height[i] = float(a * b * 2 + 1);
        m.tuft_turn[i] = float(r.next() * 360);
    }
    return m;
}

MeadowLayout season_meadow() { return meadow_layout(seed_before_slot(5), true); }

// The grass scene is the first sub-scene its container loads.
MeadowLayout grass_meadow() { return meadow_layout(seed_before_slot(7), true); }

MeadowLayout baken_meadow() {
    ShowRandom r(seed_before_slot(9));
    r.skip(baken_fountain_draws);
    return meadow_layout(r.seed(), true);
}

MeadowLayout atom_meadow() {
    ShowRandom r(seed_before_slot(12));
    r.skip(atom_table_draws);
    return meadow_layout(r.seed(), true);
}

MeadowLayout greet_meadow() { return meadow_layout(seed_before_slot(13), false); }
