// The killer group over the dead group lying on a scatter of leaves, under a
// moving camera: sub-scene 0 of the killing.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"

class tscene_killme : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

// Every draw of the load, in its order, on the CPU only: the leaf tables.
void killme_load_draws();
