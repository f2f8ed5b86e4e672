// Shared by the frame renderer and the benchmark: one frame turn of the show's
// loop, and which sub-scene a container shows at a music time.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pf_window.h"
#include "runtime/demo_main.h"
#include "runtime/mediadata.h"
#include "scenes/scene_meat.h"
#include "scenes/scene_meatkilla.h"
#include "scenes/scene_meatmore.h"
#include "scenes/scene_meatrepeat.h"

// Message turns until one frame turn has drawn and presented a frame, as the
// show's loop does. False when the loop would end without drawing (WM_QUIT).
inline bool run_frame_turn() {
    const uint32_t before = gl_presented_frames(device_context);
    while (gl_presented_frames(device_context) == before)
        if (!demo_loop_turn() && gl_presented_frames(device_context) == before) return false;
    return true;
}

// The four sub-scenes of a container, or null for any other scene.
inline const TSubscenes* container_subscenes(const tve_genericscene& scene) {
    if (dynamic_cast<const tscene_meat*>(&scene)) return &meat_subscenes;
    if (dynamic_cast<const tscene_meatmore*>(&scene)) return &meatmore_subscenes;
    if (dynamic_cast<const tscene_meatrepeat*>(&scene)) return &meatrepeat_subscenes;
    if (dynamic_cast<const tscene_meatkilla*>(&scene)) return &meatkilla_subscenes;
    return nullptr;
}

// The sub-scene a container shows at t, or nothing for any other scene.
inline std::optional<TSubsceneCut> container_cut_at(const tve_genericscene& scene, int32_t t) {
    if (auto* c = dynamic_cast<const tscene_meat*>(&scene)) return c->cut(t);
    if (auto* c = dynamic_cast<const tscene_meatmore*>(&scene)) return c->cut(t);
    if (auto* c = dynamic_cast<const tscene_meatrepeat*>(&scene)) return c->cut(t);
    if (auto* c = dynamic_cast<const tscene_meatkilla*>(&scene)) return c->cut(t);
    return std::nullopt;
}
