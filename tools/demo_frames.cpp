// The frame renderer: runs the show's whole start-up on the offscreen GL
// context, then one frame turn per given music time, and writes each presented
// 640x480 picture as a PNG (optionally the last loader screen too).
#include <GL/gl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame_turns.h"
#include "tool_cli.h"
#include "common/mediadata.h"
#include "snd_fixed_clock.h"
#include "platform/pf_window.h"
#include "runtime/demo_main.h"
#include "runtime/globalscenes.h"
#include "swap_watch.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;

struct Options {
    std::string data_dir;  // empty: the current directory
    std::string out_dir;   // empty: the current directory; absolute after parsing
    bool loader = false;
    std::vector<int32_t> times;
};

using Picture = std::vector<uint8_t>;  // RGB rows as the GL gives them, bottom row first

Picture loader_picture;

Options parse_options(int argc, char** argv) {
    Options o;
    ToolCli cli("demo_frames", "Renders frames of the show without a display, one PNG per music time.",
                "[--data DIR] [--out DIR] [--loader] TIME...");
    cli.add_data_option(o.data_dir);
    cli.app().add_option("--out", o.out_dir, "The folder the PNGs go to (default: the current folder)")->type_name("DIR");
    cli.app().add_flag("--loader", o.loader, "Also write the last loader screen as loader.png");
    cli.app()
        .add_option("TIME", o.times, "Music times in ms, drawn in the order given")
        ->transform(tool_decimal(0, INT32_MAX));
    cli.parse(argc, argv);
    if (o.times.empty() && !o.loader) cli.refuse("no music time given");
    cli.check_data_folder(o.data_dir);
    // Both are taken from the folder it was started in; the start-up then
    // changes into the data folder.
    const std::filesystem::path launch = std::filesystem::current_path();
    if (!o.data_dir.empty()) o.data_dir = (launch / o.data_dir).string();
    o.out_dir = o.out_dir.empty() ? launch.string() : (launch / o.out_dir).string();
    cli.make_output_folder("--out", o.out_dir);
    return o;
}

// The presented picture: after the swap it is in the front buffer (the only
// buffer on the offscreen driver). The read buffer is put back, since the
// frame effects copy from it.
Picture read_presented() {
    Picture p(static_cast<size_t>(width) * height * 3);
    GLint read_buffer = 0;
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glReadBuffer(static_cast<GLenum>(read_buffer));
    return p;
}

void capture_loader() { loader_picture = read_presented(); }

void write_png(const std::string& path, const Picture& picture) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "demo_frames: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(1);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "demo_frames: libpng failed on %s\n", path.c_str());
        std::exit(1);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL rows run bottom-up; the PNG is written top row first.
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(picture.data() + static_cast<size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// "slot=N" for the first active slot (the one scene that draws), "slot=none"
// in the gap and after the end; a container adds "sub=I subtime=T".
std::string describe_scene(int32_t t) {
    for (size_t slot = 0; slot < scene_table.size(); ++slot) {
        const tve_genericscene* scene = scene_table[slot];
        if (!scene || scene_progress(*scene, t) == -1.0f) continue;
        std::string text = "slot=" + std::to_string(slot);
        if (const auto cut = container_cut_at(*scene, t))
            text += " sub=" + std::to_string(cut->index) + " subtime=" + std::to_string(cut->subtime);
        return text;
    }
    return "slot=none";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const Options options = parse_options(argc, argv);
    if (!options.data_dir.empty() && chdir(options.data_dir.c_str()) != 0) {
        std::fprintf(stderr, "demo_frames: cannot enter %s: %s\n", options.data_dir.c_str(), std::strerror(errno));
        return 1;
    }

    // The modules start as in the program, in the same order.
    demo_modules_init();

    if (options.loader) swap_watch_set(capture_loader);  // the start-up presents only loader screens
    snd_fixed_clock_set(0);
    fullscreen_flag = 0;
    if (!demo_create_window("tmvl_dms", width, height, 32, false)) return 1;
    swap_watch_set(nullptr);
    if (options.loader) write_png(options.out_dir + "/loader.png", loader_picture);

    for (int32_t t : options.times) {
        snd_fixed_clock_set(t);
        const std::string scene = describe_scene(t);
        if (!run_frame_turn()) {
            std::fprintf(stderr, "demo_frames: the window was closed before t=%d\n", t);
            return 1;
        }
        write_png(options.out_dir + "/frame_" + std::to_string(t) + ".png", read_presented());
        std::printf("t=%d %s escape=%s\n", t, scene.c_str(), key_states[VK_ESCAPE] ? "yes" : "no");
        std::fflush(stdout);
    }

    demo_kill_window();
    demo_modules_free();
    return 0;
}
