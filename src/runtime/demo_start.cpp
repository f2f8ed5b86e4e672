// The start-up: GL defaults, the frame-effect textures, the loader screen's
// textures, every load in a fixed order between loader screens, then the music.
#include "runtime/demo_start.h"

#include <GL/gl.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "common/mediadata.h"
#include "common/tve_log.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "engine/tve_views.h"
#include "platform/pf_memory.h"
#include "platform/pf_sound.h"
#include "platform/pf_window.h"
#include "runtime/globalscenes.h"
#include "scenes/globaldata.h"
#include "scenes/scene_overlays.h"

namespace {

void set_gl_defaults() {
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClearColor(0, 0, 0, 0.5f);
}

void create_frame_textures() {
    frame_capture_texture = texture_create_empty(1024, 512);
    frame_small_texture = texture_create_empty(256, 256);
    frame_glow_texture = texture_create_empty(128, 128);
}

// "font" and "loader" become the first two entries, ahead of the shared media.
void load_loader_textures() {
    texture_table_clear(texture_table);
    uint32_t id = texture_load_alpha("data\\font.jpg.packed", "data\\font_alpha.jpg.packed", GL_LINEAR, GL_LINEAR);
    texture_table_add(texture_table, "font", id);
    id = texture_load("data\\loader.jpg.packed", GL_LINEAR, GL_LINEAR);
    texture_table_add(texture_table, "loader", id);
}

// Slot order is the load order, which fixes the random values each scene gets.
void load_scenes() {
    for (int32_t slot = 0; slot < static_cast<int32_t>(scene_table.size()); ++slot) {
        tve_genericscene* scene = scene_table[static_cast<size_t>(slot)];
        if (!scene) continue;
        log_write("Trying to load scene " + std::to_string(slot));
        scene->load();
        demo_loader_screen();
    }
}

// What a scene's draw writes outside the GL: every camera sample overwrites
// the global camera, and the water scenes rewrite their live set. (Draws make
// no random draws and do not read the clock.)
struct FrameWrites {
    TCamera camera;
    std::vector<TGeoxData> water;
};

FrameWrites save_frame_writes() { return {global_camera, meshset_waterleafs_live.meshes}; }

void restore_frame_writes(const FrameWrites& saved) {
    global_camera = saved.camera;
    meshset_waterleafs_live.meshes = saved.water;
}

// Every scene class once: the containers only cut between their sub-scenes
// under overlays that other scenes draw too, and the sphere's three objects
// draw alike.
std::vector<tve_genericscene*> warm_up_scenes() {
    std::vector<tve_genericscene*> scenes;
    auto add = [&scenes](tve_genericscene* scene) {
        if (!scene) return;
        for (const tve_genericscene* s : scenes)
            if (typeid(*s) == typeid(*scene)) return;
        scenes.push_back(scene);
    };
    for (tve_genericscene* scene : scene_table) {
        if (!scene) continue;
        const TSubscenes* subs = scene->subscenes();
        if (!subs) add(scene);
        else
            for (tve_genericscene* sub : *subs) add(sub);
    }
    return scenes;
}

// The music clock starts with the play call, the last step before the loop.
void start_sound() {
    sound_init();
    music_stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    music_channel = 0;
    snd_stream_play(music_channel, music_stream);
}

}  // namespace

void demo_start() {
    log_enabled = false;
    random_seed = demo_start_seed;
    set_gl_defaults();
    create_frame_textures();
    view_begin_2d();
    load_loader_textures();
    demo_loader_screen();
    log_write("+font");
    log_write("trying globals load");
    globaldata_load();
    demo_loader_screen();
    log_write("global ok");
    load_scenes();
    demo_warm_up();
    // The first frames of the leaf scenes grow the heap by tens of megabytes.
    heap_prefault(32u << 20);
    log_write("by scene loaders ok");
    log_write("initing sound...");
    start_sound();
    log_write("sound ok");
}

void demo_warm_up() {
    const FrameWrites saved = save_frame_writes();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glPushMatrix();
    }
    // One pixel is enough to make the GL build its programs for every state
    // a scene sets; the rest of each frame is not rasterised.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    // The band clip would widen that pixel to the band.
    const BandClip clip = band_clip();
    band_clip_set(BandClip::full);
    // A quarter into each window: past the steps that start late, before
    // those that end halfway.
    for (tve_genericscene* scene : warm_up_scenes())
        scene->draw(scene->start_time + (scene->end_time - scene->start_time) / 4);
    band_clip_set(clip);
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
    restore_frame_writes(saved);
}

void demo_loader_screen() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view_begin_2d();
    texture_bind(texture_table, "loader");
    // Drawn in the current colour, which is white in red, green and blue here.
    glBegin(GL_QUADS);
        glTexCoord2d(0, 0);
        glVertex2d(80, 60);
        glTexCoord2d(1, 0);
        glVertex2d(560, 60);
        glTexCoord2d(1, 1);
        glVertex2d(560, 420);
        glTexCoord2d(0, 1);
        glVertex2d(80, 420);
    glEnd();
    // Every pixel becomes 0.7 of itself.
    scene_blended_screen_quad(0, 0, 0, 0.7f);
    view_end_2d();
    glColor4f(1, 1, 1, 1);
    frame_glow_pass(135, 0.75f, true);
    gl_swap_buffers(device_context);
}
