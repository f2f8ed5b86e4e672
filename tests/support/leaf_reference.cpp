// The leaf-by-leaf form behind leaf_reference.h. The linker's --wrap (see the
// tmvl_leaf_reference target) sends every call of a batch function from
// another file to the wrapper of that name here, which either passes it on to
// the batch (the __real_ symbol) or does what the leaf list drawn leaf by
// leaf does. The names are the functions' mangled names: a wrapper left
// behind by a changed signature fails the link on its __real_ symbol.
#include "support/leaf_reference.h"

#include <GL/gl.h>

#include "scenes/globaldata.h"
#include "scenes/scene_leafbatch.h"

void real_leaf_translate(TLeafStep&, float, float, float) __asm__("__real__Z14leaf_translateR9TLeafStepfff");
void real_leaf_rotate(TLeafStep&, float, float, float, float) __asm__("__real__Z11leaf_rotateR9TLeafStepffff");
void real_leaf_scale(TLeafStep&, float, float, float) __asm__("__real__Z10leaf_scaleR9TLeafStepfff");
void real_leaf_colour(TLeafStep&, float, float, float, float) __asm__("__real__Z11leaf_colourR9TLeafStepffff");
void real_leaf_batch_begin(int32_t) __asm__("__real__Z16leaf_batch_begini");
TLeafStep& real_leaf_batch_next() __asm__("__real__Z15leaf_batch_nextv");
void real_leaf_batch_add() __asm__("__real__Z14leaf_batch_addv");
void real_leaf_batch_end() __asm__("__real__Z14leaf_batch_endv");

void wrap_leaf_translate(TLeafStep&, float, float, float) __asm__("__wrap__Z14leaf_translateR9TLeafStepfff");
void wrap_leaf_rotate(TLeafStep&, float, float, float, float) __asm__("__wrap__Z11leaf_rotateR9TLeafStepffff");
void wrap_leaf_scale(TLeafStep&, float, float, float) __asm__("__wrap__Z10leaf_scaleR9TLeafStepfff");
void wrap_leaf_colour(TLeafStep&, float, float, float, float) __asm__("__wrap__Z11leaf_colourR9TLeafStepffff");
void wrap_leaf_batch_begin(int32_t) __asm__("__wrap__Z16leaf_batch_begini");
TLeafStep& wrap_leaf_batch_next() __asm__("__wrap__Z15leaf_batch_nextv");
void wrap_leaf_batch_add() __asm__("__wrap__Z14leaf_batch_addv");
void wrap_leaf_batch_end() __asm__("__wrap__Z14leaf_batch_endv");

namespace {

LeafForm form = LeafForm::batched;
TLeafStep unused_step;  // what the steps write to while the GL does the work
int64_t drawn = 0;

bool per_leaf() { return form == LeafForm::per_leaf; }

// The leaf's transforms and colour go to the GL, or to the step.
template <typename Gl, typename Step>
void issue(Gl gl, Step step) {
    if (per_leaf())
        gl();
    else
        step();
}

}  // namespace

void leaf_form_set(LeafForm f) { form = f; }
int64_t reference_leaves_drawn() { return drawn; }

void wrap_leaf_translate(TLeafStep& leaf, float x, float y, float z) {
    issue([=] { glTranslatef(x, y, z); }, [&] { real_leaf_translate(leaf, x, y, z); });
}

void wrap_leaf_rotate(TLeafStep& leaf, float angle, float x, float y, float z) {
    issue([=] { glRotatef(angle, x, y, z); }, [&] { real_leaf_rotate(leaf, angle, x, y, z); });
}

void wrap_leaf_scale(TLeafStep& leaf, float x, float y, float z) {
    issue([=] { glScalef(x, y, z); }, [&] { real_leaf_scale(leaf, x, y, z); });
}

void wrap_leaf_colour(TLeafStep& leaf, float r, float g, float b, float a) {
    issue([=] { glColor4f(r, g, b, a); }, [&] { real_leaf_colour(leaf, r, g, b, a); });
}

void wrap_leaf_batch_begin(int32_t leaves) {
    if (!per_leaf()) real_leaf_batch_begin(leaves);
}

// Leaf by leaf the push comes here and the pop after the list: a colour set
// inside the push is the same colour, since the push keeps only the matrix.
TLeafStep& wrap_leaf_batch_next() {
    if (!per_leaf()) return real_leaf_batch_next();
    glPushMatrix();
    unused_step = TLeafStep{};
    return unused_step;
}

void wrap_leaf_batch_add() {
    if (!per_leaf()) {
        real_leaf_batch_add();
        return;
    }
    glCallList(static_cast<GLuint>(mesh_leafsmall.displayList));
    glPopMatrix();
    ++drawn;
}

void wrap_leaf_batch_end() {
    if (!per_leaf()) real_leaf_batch_end();
}
