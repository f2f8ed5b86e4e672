// The scene table with the fourteen top-level scenes and their windows of the
// music clock, and the per-frame dispatch to the scenes active at that time.
#include "runtime/globalscenes.h"

#include <cstdint>

#include "common/mediadata.h"
#include "platform/pf_sound.h"
#include "scenes/scene_atom.h"
#include "scenes/scene_baken.h"
#include "scenes/scene_giorl.h"
#include "scenes/scene_greet.h"
#include "scenes/scene_meat.h"
#include "scenes/scene_meatkilla.h"
#include "scenes/scene_meatmore.h"
#include "scenes/scene_meatrepeat.h"
#include "scenes/scene_outro.h"
#include "scenes/scene_season.h"
#include "scenes/scene_sign.h"
#include "scenes/scene_smallfall.h"
#include "scenes/scene_sphere.h"
#include "scenes/scene_title.h"

std::array<tve_genericscene*, 32> scene_table{};

namespace {

// Creates a scene of class Scene in its slot with its window. The objects live
// until the process ends.
template <class Scene>
void place_scene(int slot, int32_t start_time, int32_t end_time) {
    Scene* scene = new Scene();
    scene_table[slot] = scene;
    scene->start_time = start_time;
    scene->end_time = end_time;
}

}  // namespace

// Slots 3, 4, 14 and 17 to 31 stay empty.
void globalscenes_init() {
    scene_table.fill(nullptr);
    place_scene<tscene_title>(0, 0, 18112);
    place_scene<tscene_sphere>(1, 18112, 36223);       // starts where the title ends
    place_scene<tscene_smallfall>(2, 36224, 54336);
    place_scene<tscene_season>(5, 90560, 108672);
    place_scene<tscene_meat>(6, 108672, 126784);
    place_scene<tscene_meatmore>(7, 126784, 144896);
    place_scene<tscene_meatrepeat>(8, 144896, 163008);
    place_scene<tscene_baken>(9, 163008, 181120);
    place_scene<tscene_sign>(10, 181120, 199232);
    place_scene<tscene_meatkilla>(11, 199232, 235456);
    place_scene<tscene_atom>(12, 235456, 253568);
    place_scene<tscene_greet>(13, 253568, 289792);
    place_scene<tscene_giorl>(15, 54336, 90560);
    place_scene<tscene_outro>(16, 289792, 307904);
}

void demo_draw_frame() {
    music_time = snd_stream_get_time(music_stream);
    for (tve_genericscene* scene : scene_table)
        if (scene && scene_progress(*scene, music_time) != -1.0f) scene->draw(music_time);
}
