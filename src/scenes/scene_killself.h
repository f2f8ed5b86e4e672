// The standing figure, sharp before a blurred yard, while leaves fall past it:
// sub-scene 1 of the killing.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

// Where a leaf of the given phase and reach is along its arc at progress p.
TVector3 killself_leaf_arc(float p, float phase, float reach);

class tscene_killself : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Every draw of the load, in its order, on the CPU only: the leaf tables,
// then draws nothing uses.
void killself_load_draws();
