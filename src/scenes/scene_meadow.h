// The meadow landscape: sky dome, ground, 4501 grass tufts and 16 trees under
// white fog. Each module that shows a meadow owns one TMeadow, built once in
// its load from the shared random sequence, so every module gets its own layout.
#pragma once

#include <array>
#include <cstdint>

struct TMeadow {
    uint32_t meadow_grass_list = 0;
    std::array<std::array<float, 3>, 4501> meadow_tufts{};
    std::array<std::array<float, 3>, 16> meadow_trees{};
    uint32_t meadow_tree_list = 0;
    // Each tuft's scale along y and turn about y in degrees, frozen into the grass list.
    std::array<float, 4501> meadow_tuft_height{};
    std::array<float, 4501> meadow_tuft_turn{};
};

enum class MeadowVariant { colour, colour_wide_sky, colour_set_white, black_and_white };

// Number of random draws each step of the layout makes.
constexpr int32_t meadow_tuft_draws = 4501 * 3;
constexpr int32_t meadow_tree_draws = 16 * 4;
constexpr int32_t meadow_grass_draws = 4501 * 3;
constexpr int32_t meadow_build_draws = meadow_tuft_draws + meadow_tree_draws + meadow_grass_draws;

// The build, steps 1 to 4: tufts, trees, grass list, tree list. Its draws
// come first, on the CPU only: the layout is every draw of the build in
// order. The lists then need the GL context and the shared meshes.
void scene_meadow_layout(TMeadow& meadow);
void scene_meadow_build_lists(TMeadow& meadow);
// The single steps, for the scene that owns only the grass half (steps 1 and
// 3); step 3 draws the tufts' heights and turns, then compiles its list.
void scene_meadow_build_tufts(TMeadow& meadow);
void scene_meadow_build_trees(TMeadow& meadow);
void scene_meadow_build_grass_turns(TMeadow& meadow);
void scene_meadow_build_grass_list(TMeadow& meadow);
void scene_meadow_build_tree_list(TMeadow& meadow);

// The fog a meadow scene sets before its draw: linear from 0 to fog_end.
void scene_meadow_fog(float fog_end);

// Draws the meadow under the camera the caller has applied. The caller has the
// depth test on, linear fog from 0 to its fog end and its colour chosen.
void scene_meadow_draw(const TMeadow& meadow, MeadowVariant variant);
