// The smallfall scene: 2051 leaves of each of five kinds run four cycles of
// hanging and falling over the scene, on a clock that surges eight times.
#include "scenes/scene_smallfall.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "engine/tve_globals.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

TCameraPath smallfall_path;
TSmallfallTable smallfall_offset;
TSmallfallTable smallfall_phase;
TSmallfallTable smallfall_drift;

namespace {

const std::string caption_text = "READY TO SELLOW?";  // made once: a frame allocates nothing for it

void leaf_step(TLeafStep& step, int32_t kind, int32_t j, float pw) {
    // kind runs from 1, so kind 1 reads row 0 of each table.
    const size_t k = static_cast<size_t>(kind - 1);
    const size_t i = static_cast<size_t>(j);
    const TSmallfallLeaf leaf =
        smallfall_leaf(j, pw, smallfall_offset[k][i], smallfall_phase[k][i], smallfall_drift[k][i]);
    // The hanging leaves spread upwards by index, 230 units over the kind.
    leaf_translate(step, leaf.x, static_cast<float>(leaf.y + 230.0L * j / 2050 + 2430),
                   static_cast<float>(leaf.z + 1810.0L));
    leaf_rotate(step, leaf.ry, 0, 1, 0);
    leaf_rotate(step, leaf.rx, 1, 0, 0);
    leaf_scale(step, 40, 80, 40);
    // Grey rises with the index: j = 0 is black, j = 1025 is mid-grey 0.5 and j = 2050 is white.
    const float g = static_cast<float>(static_cast<long double>(j) / 2050);
    leaf_colour(step, g, g, g, 1);
}

}  // namespace

float smallfall_warp(float p) {
    // e is the place inside the current eighth. The sine term is at most 1/60 and is zero at e = 0
    // and e = 0.5, where pw equals p. For p = 1/32, e = 0.25 and pw ≈ 0.03125 − 0.0167 ≈ 0.0146.
    const float e = static_cast<float>(frac(8.0L * p));
    return static_cast<float>(p - std::sin(2 * pi * e) / 60);
}

float smallfall_brightness(float pw) {
    // Zero at each whole pw, with a peak of 1 at frac(pw) = 0.0625, where the fourth root is 0.5.
    // Through the brightness quad, the frame is black at those zeros.
    return static_cast<float>(std::fabs(std::sin(pi * std::sqrt(std::sqrt(frac(pw))))));
}

TSmallfallLeaf smallfall_leaf(int32_t j, float pw, float offset, float phase, float drift) {
    // Four cycles over the scene, each leaf shifted by its own phase.
    const float o = static_cast<float>(frac(4.0L * pw + phase));
    // Faster spin with the index: leaf 0 turns once per cycle and leaf 2050 three times.
    const long double turn = (2.0L * j / 2050 + 1) * 360 * o;
    TSmallfallLeaf leaf{};
    // A leaf hangs for the first fifth of each cycle, sinking only to z = −10, and falls for the
    // other four fifths as v goes from 0 to 1.
    if (o <= 0.2L) {
        leaf.x = offset;
        leaf.y = 0;
        leaf.z = static_cast<float>(o / 0.2L * -10);
        leaf.rx = 0;
        leaf.ry = static_cast<float>(turn);
    } else {
        const float v = static_cast<float>((o - 0.2L) / 0.8L);
        leaf.x = static_cast<float>((v * 2.5L + 1) * offset);
        // At v = 0 the fall starts where the hang ended. At o = 0.6, v = 0.5 gives y = −575 and x
        // = 2.25 times the offset.
        leaf.y = static_cast<float>(static_cast<long double>(v) * v * -2300);
        leaf.z = static_cast<float>(std::sqrt(static_cast<long double>(v)) * drift - 10 - 2150.0L * v);
        leaf.rx = static_cast<float>((3.0L * j / 2050 + 1) * 360 * v);
        leaf.ry = static_cast<float>(turn);
    }
    // Leaf 6 takes both flips.
    if (j % 2 == 0) leaf.ry = -leaf.ry;
    if (j % 3 == 0) leaf.rx = -leaf.rx;
    return leaf;
}

void smallfall_load_draws() {
    // Three draws per leaf, in the order offset, phase, drift; reordering them hands each table
    // different numbers from the generator.
    for (size_t k = 0; k < static_cast<size_t>(smallfall_kinds); ++k) {
        for (size_t j = 0; j < static_cast<size_t>(smallfall_leaves); ++j) {
            smallfall_offset[k][j] = static_cast<float>((globals_random() - 0.5L) * 220);
            smallfall_phase[k][j] = static_cast<float>(globals_random());
            smallfall_drift[k][j] = static_cast<float>((globals_random() - 0.5L) * 2150 * 0.7L);
        }
    }
}

void tscene_smallfall::load() {
    camera_path_load(smallfall_path, "data\\smallfall.camera");
    smallfall_load_draws();
}

void tscene_smallfall::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    const float pw = smallfall_warp(p);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    // The camera follows the warped clock, so it surges with the leaves.
    camera_path_sample(global_camera, smallfall_path, static_cast<float>(0.83L * pw));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);

    scene_yard_backdrop();
    TLeafField field;
    field.kinds = smallfall_kinds;
    field.leaves = smallfall_leaves;
    field.bracket = LeafBracket::kind;
    scene_leaf_field(field, [pw](TLeafStep& leaf, int32_t kind, int32_t j) { leaf_step(leaf, kind, j, pw); });
    glColor4f(1, 1, 1, 1);

    scene_band_end();
    // The darkening comes before the caption, so the caption, which grows to 50 and fades in with
    // pw, is not dimmed.
    scene_brightness_quad(smallfall_brightness(pw));
    const float size = static_cast<float>(50.0L * pw);
    scene_caption(caption_text, 320, 240, size, size, 30, 1, 1, 1, pw);
    scene_cinema_frame();
    scene_end_glow(135, 0.5f);
}
