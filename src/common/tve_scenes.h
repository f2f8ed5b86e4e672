// The scene base class: a window of the music clock and two operations that
// every scene overrides.
#pragma once

#include <array>
#include <cstdint>

class tve_genericscene;
// The four sub-scenes a container cuts between, in index order.
using TSubscenes = std::array<tve_genericscene*, 4>;

class tve_genericscene {
public:
    virtual ~tve_genericscene() = default;
    virtual void draw(int32_t t) { (void)t; }
    virtual void load() {}
    // A container's sub-scenes; none for a scene that draws itself whole.
    virtual const TSubscenes* subscenes() const { return nullptr; }

    int32_t start_time = 0;  // inclusive, ms of the music clock
    int32_t end_time = 0;    // exclusive
};

// (t - start) / (end - start) in [0, 1), or exactly -1 outside the window or
// when the window was never set.
float scene_progress(const tve_genericscene& scene, int32_t t);
