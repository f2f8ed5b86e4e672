// The leaf fields leaf by leaf, the reference the batch is held to: every
// leaf is one call of the leaf list between a matrix push and pop, with its
// transforms and colour issued to the GL. A program that links
// tmvl_leaf_reference gets the batch's functions wrapped at link time and
// switches between the two forms here; the show links neither.
#pragma once

#include <cstdint>

enum class LeafForm { per_leaf, batched };
// Batched until set otherwise; set it between frames or fields, not inside one.
void leaf_form_set(LeafForm form);
// Leaves drawn leaf by leaf since the program started.
int64_t reference_leaves_drawn();
