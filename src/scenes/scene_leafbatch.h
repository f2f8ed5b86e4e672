// The per-leaf step of the leaf fields and the vertex batch behind it. A step
// either issues its transforms and colour to the GL around the leaf list (the
// per-leaf form, the tests' reference) or composes them on the processor in
// the float arithmetic of the GL's matrix stack, so that a whole kind of
// leaves goes to the GL as one vertex array with a colour per vertex.
#pragma once

#include <array>
#include <cstdint>

enum class LeafForm { per_leaf, batched };
// The show draws batched; the tests switch to the per-leaf form for their reference.
void leaf_form_set(LeafForm form);
LeafForm leaf_form();

using TLeafMatrix = std::array<float, 16>;  // column-major, as the GL keeps it

struct TLeafStep {
    bool batched = false;
    TLeafMatrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // batched: the leaf's own matrix
    bool coloured = false;  // batched: the step set a colour
    std::array<float, 4> colour{};
};

// A fresh step of the given form: the identity matrix, no colour.
TLeafStep leaf_step_of(LeafForm form);

// glTranslatef, glRotatef, glScalef and glColor4f, or their effect on the step.
void leaf_translate(TLeafStep& leaf, float x, float y, float z);
void leaf_rotate(TLeafStep& leaf, float angle, float x, float y, float z);
void leaf_scale(TLeafStep& leaf, float x, float y, float z);
void leaf_colour(TLeafStep& leaf, float r, float g, float b, float a);

// One kind's batch: begin sizes the buffers for `leaves` leaves (they grow,
// never shrink), next hands out a fresh step, add puts the leaf mesh under
// the step's matrix and colour into the batch, and end draws it in one call
// and leaves the current colour, texture coordinate and normal as the
// per-leaf calls of the leaf list would have left them.
void leaf_batch_begin(int32_t leaves);
TLeafStep& leaf_batch_next();
void leaf_batch_add();
void leaf_batch_end();
