// The beacon under the blue sky dome, a sub-scene of the meatrepeat container.
#pragma once

#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

extern TCameraPath subbaken_path;  // filled by the load

class tscene_subbaken : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};
