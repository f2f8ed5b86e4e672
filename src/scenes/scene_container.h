// The cutting shared by the four container scenes: which of its four sub-scenes
// a container shows at a progress and with what sub-time, the sub-scenes' load,
// and the overlays laid over the cut. Each container passes its numbers in.
#pragma once

#include <array>
#include <cstdint>

#include "common/tve_scenes.h"

// A container's beat: n segments over its window. With d pieces each visit
// plays the next 1/d of a sub-scene's progress; with d = 0 all four share one
// continuous sub-clock. Brightness 1 - dip * abs(sin(pi p n)), or the square
// root of the abs when root is set.
struct TContainerBeat {
    int32_t segments;
    int32_t pieces;
    long double dip;
    bool root;
};

// The sub-scene on screen and the time it is drawn with.
struct TSubsceneCut {
    int32_t index;
    int32_t subtime;  // in [0, 100000)
};

// What the four containers have in common: the cut between their sub-scenes.
class tscene_container : public tve_genericscene {
public:
    // The sub-scene on screen at music time t, with its sub-time.
    virtual TSubsceneCut cut(int32_t t) const = 0;
};

// p is the container's progress, in [0, 1).
TSubsceneCut container_cut(const TContainerBeat& beat, float p);
float container_brightness(const TContainerBeat& beat, float p);

// Loads the four sub-scenes in index order, then gives each the window [0, 100000).
void container_load(const TSubscenes& subscenes);
// The sub-scene of the cut at t draws itself whole; then brightness, letterbox and glow.
void container_draw(const tve_genericscene& container, const TSubscenes& subscenes,
                    const TContainerBeat& beat, int32_t t);
