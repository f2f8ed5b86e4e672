// The third scene: five kinds of leaves hanging, turning and falling past the
// yard in eight surges, under the growing caption.
#pragma once

#include <array>
#include <cstdint>

#include "common/tve_scenes.h"
#include "engine/tve_camera.h"

class tscene_smallfall : public tve_genericscene {
public:
    void draw(int32_t t) override;
    void load() override;
};

inline constexpr int32_t smallfall_kinds = 5;
inline constexpr int32_t smallfall_leaves = 2051;  // per kind, j from 0 to 2050

// Filled by the load, read by the draw; row k - 1 holds kind k.
using TSmallfallTable = std::array<std::array<float, smallfall_leaves>, smallfall_kinds>;
extern TCameraPath smallfall_path;
extern TSmallfallTable smallfall_offset;  // sideways offset X, in [-110, 110)
extern TSmallfallTable smallfall_phase;   // phase PH, in [0, 1)
extern TSmallfallTable smallfall_drift;   // depth drift D, in [-752.5, 752.5)
// Every draw of the load, in its order, on the CPU only: the three tables.
void smallfall_load_draws();

// The surging clock: p slowed at the ends of each eighth, hurried in its middle.
float smallfall_warp(float p);
// The brightness factor at warped progress pw.
float smallfall_brightness(float pw);

// Where leaf j stands and how it is turned at warped progress pw, before the
// fixed lift and push of the draw.
struct TSmallfallLeaf {
    float x, y, z, rx, ry;
};
TSmallfallLeaf smallfall_leaf(int32_t j, float pw, float offset, float phase, float drift);
