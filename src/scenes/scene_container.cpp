// The container scenes' cutting: segment, sub-time and brightness from the
// container's progress, the sub-scenes' load and the overlays over the cut.
#include "scenes/scene_container.h"

#include <GL/gl.h>

#include <cmath>

#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

namespace {
constexpr int32_t subscene_length = 100000;
}  // namespace

TSubsceneCut container_cut(const TContainerBeat& beat, float p) {
    // n·p is exact in float for n a power of two.
    const float np = static_cast<float>(beat.segments) * p;
    const int64_t k = static_cast<int64_t>(np);
    const int32_t index = static_cast<int32_t>(k % 4);
    if (beat.pieces == 0)
        return {index, static_cast<int32_t>(static_cast<long double>(subscene_length) * p)};

    const int64_t q = k / 4;
    // frac(n·p)·100000/d is exact in double, so the truncation is too.
    const double frac = static_cast<double>(np) - static_cast<double>(k);
    const int32_t within = static_cast<int32_t>(frac * subscene_length / beat.pieces);
    return {index, within + static_cast<int32_t>(q * subscene_length / beat.pieces)};
}

float container_brightness(const TContainerBeat& beat, float p) {
    const long double wave = std::fabs(std::sin(pi * p * beat.segments));
    return static_cast<float>(1 - beat.dip * (beat.root ? std::sqrt(wave) : wave));
}

void container_load(const TSubscenes& subscenes) {
    // The loads draw from the one random generator, so their order is fixed.
    for (tve_genericscene* scene : subscenes) scene->load();
    for (tve_genericscene* scene : subscenes) {
        scene->start_time = 0;
        scene->end_time = subscene_length;
    }
}

void container_draw(const tve_genericscene& container, const TSubscenes& subscenes,
                    const TContainerBeat& beat, int32_t t) {
    const float p = scene_progress(container, t);
    const TSubsceneCut cut = container_cut(beat, p);
    // The sub-scene clears and places its own camera; the container only overlays.
    subscenes[static_cast<size_t>(cut.index)]->draw(cut.subtime);
    glColor4f(1, 1, 1, 1);
    scene_brightness_quad(container_brightness(beat, p));
    scene_cinema_frame();
    scene_end_glow(135, 0.5f);
}
