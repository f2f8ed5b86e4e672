// The start-up: GL defaults, the frame-effect textures, the loader screen's
// textures, every load in a fixed order between loader screens, then the music.
#include "runtime/demo_start.h"

#include <GL/gl.h>

#include <string>

#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "engine/tve_views.h"
#include "platform/pf_sound.h"
#include "platform/pf_window.h"
#include "runtime/globalscenes.h"
#include "runtime/mediadata.h"
#include "runtime/tve_log.h"
#include "scenes/globaldata.h"

void (*demo_loader_screen_hook)() = nullptr;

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
    random_seed = 881275191;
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
    log_write("by scene loaders ok");
    log_write("initing sound...");
    start_sound();
    log_write("sound ok");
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
    // With these factors every pixel becomes 0.7 of itself.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.7f);
    glBegin(GL_QUADS);
        glVertex2d(0, 0);
        glVertex2d(640, 0);
        glVertex2d(640, 480);
        glVertex2d(0, 480);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    view_end_2d();
    glColor4f(1, 1, 1, 1);
    frame_glow_pass(135, 0.75f, true);
    gl_swap_buffers(device_context);
    if (demo_loader_screen_hook) demo_loader_screen_hook();
}
