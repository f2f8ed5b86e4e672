// Translucent sprites that climb in bursts and circle on widening orbits over
// a meadow with a wide sky, seen by a trembling camera, fading from and to white.
#pragma once

#include <array>
#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"
#include "scenes/scene_meadow.h"

class tscene_atom : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Filled once by the load, read by the draw and the tests.
extern TCameraPath atom_path;
extern std::array<TVector3, 1000> atom_jitter;  // eye offsets, one per thousandth of the scene
extern std::array<float, 3501> atom_sprite_phase;
extern std::array<TVector3, 3501> atom_sprite_offset;  // y = 0
extern TMeadow atom_meadow;
// Every draw of the load, in its order, on the CPU only: the sprite tables,
// then the meadow's layout.
void atom_load_draws();

// Where a sprite at phase s of its cycle is carried at progress p, with
// rest = 1 - p: the climb, or the point on its orbit.
TVector3 atom_sprite_path(float p, float rest, float s);
