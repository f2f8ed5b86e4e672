// The leaf fields' vertex batch: a leaf step composes its transforms and colour
// on the processor, and a whole kind of leaves goes to the GL as one vertex
// array with a colour per vertex.
#pragma once

#include <array>
#include <cstdint>

using TLeafMatrix = std::array<float, 16>;  // column-major, as the GL keeps it

// One leaf's own transform and colour, built by the leaf_ calls below.
struct TLeafStep {
    TLeafMatrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool coloured = false;  // the step set a colour
    std::array<float, 4> colour{};
};

// The effect of glTranslatef, glRotatef, glScalef and glColor4f on the step.
// The matrix comes out with the very bits the GL's matrix stack builds from
// the same calls on the identity.
void leaf_translate(TLeafStep& leaf, float x, float y, float z);
void leaf_rotate(TLeafStep& leaf, float angle, float x, float y, float z);
void leaf_scale(TLeafStep& leaf, float x, float y, float z);
void leaf_colour(TLeafStep& leaf, float r, float g, float b, float a);

// One kind's batch: begin sizes the buffers for `leaves` leaves (they grow,
// never shrink), next hands out a fresh step (at most `leaves` times), add puts
// the leaf mesh under the step's matrix and colour into the batch, and end
// draws it in one call and leaves the current colour, texture coordinate and
// normal as calling the leaf list leaf by leaf would have left them.
//
// The corners are not the bits the leaf list gives under the same matrix: the
// batch applies the leaf's matrix here and the GL the camera afterwards, where
// a list drawn under the leaf's push meets both as one product. A corner lands
// within a thousandth of a pixel of that, which moves a few pixels at the
// edges of the alpha-tested leaves and, where two leaves lie in one plane, the
// depth test's pick between them.
void leaf_batch_begin(int32_t leaves);
TLeafStep& leaf_batch_next();
void leaf_batch_add();
void leaf_batch_end();
