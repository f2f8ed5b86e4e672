// The show's random sequence and the draws of its loads, slot by slot.
#include "show_random.h"

#include <algorithm>
#include <cmath>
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
// The kill container loads killme, killself, then killfall.
constexpr int64_t killme_draws = 5 * 301 * 7;
constexpr int64_t killself_draws = 5 * 501 * 4 + 5 * 501 * 3;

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
        {11, killme_draws + killself_draws + 5 * 701 * 7 + 6501 * 4},  // killme, killself, killfall, killthroat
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

std::vector<BurstLeaf> killfall_burst() {
    ShowRandom r(seed_before_slot(11));
    r.skip(killme_draws + killself_draws);
    std::vector<BurstLeaf> leaves;
    for (int kind = 1; kind <= 5; ++kind)
        for (int j = 0; j <= 700; ++j) {
            BurstLeaf l;
            l.angle = float(360.0L * r.next());
            const long double lift = 600.0L * r.next();
            l.lift = float(lift * r.next());
            l.distance = float(1800.0L * r.next());
            l.life = float(r.next() + 0.1L);
            r.skip(2);  // tumble and turn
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
