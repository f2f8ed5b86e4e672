// The frame check: runs the show's start-up on the offscreen GL context, draws
// frames every 50 ms of every scene and sub-scene (or a sample of short runs of
// them) and reports every frame whose picture turns one colour while the
// frames around it do not; with --contrast it measures the greetings' captions
// against the frame behind them instead.
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/tve_textures.h"
#include "frame_scan.h"
#include "frame_turns.h"
#include "tool_cli.h"
#include "common/mediadata.h"
#include "snd_fixed_clock.h"
#include "platform/pf_window.h"
#include "runtime/demo_main.h"
#include "runtime/globalscenes.h"
#include "scenes/globaldata.h"
#include "scenes/scene_container.h"
#include "scenes/scene_smallfall.h"
#include "scenes/scene_sphere.h"

namespace {

constexpr int32_t grid = 50;     // ms between checked frames
constexpr int32_t run_length = 8;  // frames in one sampled run
constexpr int32_t greet_slot = 13;
constexpr double least_contrast = 3;
// What a black sky must give for a frame to count: 3:1, the few tenths that
// even the darkest grey a sky can show takes off a caption in the fade from
// white, and the film grain's tenth (its offsets follow the system clock).
constexpr double room = 3.6;

struct Options {
    std::string data_dir;
    int samples = 0;  // 0: every frame
    uint32_t seed = 0;
    bool seeded = false;
    std::vector<int32_t> slots;  // empty: all
    bool print = false;
    bool contrast = false;
};

// Runs no frame: the slots are checked once the scene table is filled.
Options parse_options(int argc, char** argv, ToolCli& cli) {
    Options o;
    cli.add_data_option(o.data_dir);
    CLI::App& app = cli.app();
    CLI::Option* slots = app.add_option("--slots", o.slots, "Only these scene-table slots, as A,B,...")
                             ->delimiter(',')
                             ->type_name("A,B,...")
                             ->transform(tool_decimal(0, int32_t(scene_table.size()) - 1));
    // A thousand runs of eight frames per scene already draw more than the whole sweep.
    CLI::Option* sample = app.add_option("--sample", o.samples, "N runs of eight frames, 50 ms apart, per scene and sub-scene")
                              ->type_name("N")
                              ->transform(tool_decimal(1, 1000));
    CLI::Option* seed = app.add_option("--seed", o.seed, "Repeats the sample of that seed")
                            ->type_name("S")
                            ->transform(tool_decimal(0, UINT32_MAX))
                            ->needs(sample);
    CLI::Option* print = app.add_flag("--print", o.print, "Print each frame's figures");
    app.add_flag("--contrast", o.contrast, "Measure the greetings' contrast instead")->excludes(slots, sample, seed, print);
    cli.parse(argc, argv);
    o.seeded = seed->count() > 0;
    cli.check_data_folder(o.data_dir);
    return o;
}

std::optional<TSubsceneCut> cut_at(const tve_genericscene& scene, int32_t t) {
    if (auto* c = dynamic_cast<const tscene_container*>(&scene)) return c->cut(t);
    return std::nullopt;
}

// Which way a scene fades by its own brightness or white-out, and the share
// of the picture it keeps at progress p, as the scenes set them. A white-out
// that keeps a leaves a veil of 1 - a, which the end-of-frame glow adds once
// more: about 2a - 1 of the picture is left.
struct Designed {
    Fade fade;
    float kept;
};
Designed designed_fade(int32_t slot, int32_t sub, float p) {
    const double s = std::sin(M_PI * p);
    auto through_veil = [](double a) { return std::max(0.0, 2 * a - 1); };
    const double white_in = through_veil(p < 0.5f ? std::sqrt(std::sqrt(s)) : 1);
    switch (slot) {
        case 0: return {Fade::black, float(0.6 * s)};
        case 1: return {Fade::black, sphere_brightness(sphere_clock(p))};
        case 2: return {Fade::black, smallfall_brightness(smallfall_warp(p))};
        case 5: return {Fade::black, float(0.65 * std::sqrt(s))};
        case 8: return sub == 1 || sub == 3 ? Designed{Fade::black, sphere_brightness(sphere_clock(p))} : Designed{Fade::none, 1};
        case 9: return {Fade::black, float(0.71 * s)};
        case 10: return {Fade::black, float(std::cos(M_PI * p / 2))};
        case 12: return {Fade::white, float(0.5 * through_veil(std::sqrt(s)))};
        case 13: return {Fade::white, float(white_in * (1 - p))};  // and its sky darkens to black
        case 15: return {Fade::black, float(0.99 * std::sqrt(s))};
        case 16: return {Fade::white, float(white_in)};
        default: return {Fade::none, 1};
    }
}

// One frame turn of the main loop with the music clock held at t.
void draw_frame(int32_t t) {
    snd_fixed_clock_set(t);
    if (!run_frame_turn()) {
        std::fprintf(stderr, "frame_check: the window was closed before t=%d\n", t);
        std::exit(1);
    }
}

FramePixels read_frame() {
    FramePixels f;
    f.rgb.resize(size_t(f.width) * f.height * 3);
    GLint read_buffer = 0, pack = 4;
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glReadBuffer(GLenum(read_buffer));
    return f;
}

// A frame of the grid: where it belongs and how far its neighbours may lie.
SweptFrame place(int32_t slot, const tve_genericscene& scene, int32_t t) {
    SweptFrame f;
    f.t = t, f.slot = slot, f.order = t, f.gap = grid;
    if (const auto cut = cut_at(scene, t)) {
        f.sub = cut->index, f.order = cut->subtime;
        // Consecutive frames of one visit step the sub-time evenly; visits
        // that follow on in sub-time join, the slices between a continuous
        // clock's visits do not.
        const int32_t step = cut_at(scene, scene.start_time + 3 * grid)->subtime - cut_at(scene, scene.start_time + grid)->subtime;
        f.gap = step * 3 / 4;
    }
    const Designed d = designed_fade(slot, f.sub, f.sub < 0 ? scene_progress(scene, t) : float(f.order) / 100000);
    f.fade = d.fade, f.kept = d.kept;
    return f;
}

std::vector<int32_t> grid_of(const tve_genericscene& scene) {
    std::vector<int32_t> times;
    for (int32_t t = scene.start_time; t < scene.end_time; t += grid) times.push_back(t);
    return times;
}

// Runs of consecutive grid frames: for a scene, anywhere in its window; for a
// container, inside one visit of each sub-scene.
std::vector<std::vector<int32_t>> sampled_runs(int32_t slot, const tve_genericscene& scene, int samples, std::mt19937& rng) {
    std::vector<int32_t> times = grid_of(scene);
    std::vector<std::vector<int32_t>> runs;
    auto run_from = [&](size_t first) { return std::vector<int32_t>(times.begin() + long(first), times.begin() + long(first + run_length)); };
    if (!cut_at(scene, scene.start_time)) {
        for (int k = 0; k < samples; ++k)
            runs.push_back(run_from(std::uniform_int_distribution<size_t>(0, times.size() - run_length)(rng)));
        return runs;
    }
    for (int32_t sub = 0; sub < 4; ++sub) {
        // Starts whose whole run stays in one visit of this sub-scene.
        std::vector<size_t> starts;
        for (size_t i = 0; i + run_length <= times.size(); ++i) {
            const SweptFrame a = place(slot, scene, times[i]), b = place(slot, scene, times[i + run_length - 1]);
            if (a.sub == sub && b.sub == sub && b.order > a.order && b.order - a.order < run_length * a.gap) starts.push_back(i);
        }
        for (int k = 0; k < samples && !starts.empty(); ++k)
            runs.push_back(run_from(starts[std::uniform_int_distribution<size_t>(0, starts.size() - 1)(rng)]));
    }
    return runs;
}

int sweep(const Options& o) {
    std::mt19937 rng(o.seed);
    if (o.samples) std::printf("sample of %d run(s) of %d frames per scene and sub-scene, seed %u\n", o.samples, run_length, o.seed);
    std::vector<std::vector<int32_t>> runs;
    std::vector<int32_t> run_slot;
    for (int32_t slot = 0; slot < int32_t(scene_table.size()); ++slot) {
        const tve_genericscene* scene = scene_table[size_t(slot)];
        if (!scene || (!o.slots.empty() && std::find(o.slots.begin(), o.slots.end(), slot) == o.slots.end())) continue;
        std::vector<std::vector<int32_t>> mine;
        if (o.samples)
            mine = sampled_runs(slot, *scene, o.samples, rng);
        else
            mine.push_back(grid_of(*scene));
        for (auto& r : mine) runs.push_back(r), run_slot.push_back(slot);
    }
    // Drawn in music order, as the show draws, each run after a frame of its
    // own first time so that the state carried in is that scene's.
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return runs[a].front() < runs[b].front(); });
    std::vector<SweptFrame> frames;
    for (size_t i : order) {
        const tve_genericscene& scene = *scene_table[size_t(run_slot[i])];
        draw_frame(runs[i].front());
        for (int32_t t : runs[i]) {
            draw_frame(t);
            SweptFrame f = place(run_slot[i], scene, t);
            f.stats = band_stats(read_frame(), f.kept);
            if (o.print)
                std::printf("t=%d slot=%d sub=%d subtime=%d kept=%.2f %s\n", t, f.slot, f.sub, f.sub < 0 ? -1 : f.order,
                            f.kept, describe(f.stats).c_str());
            frames.push_back(f);
        }
    }
    const std::vector<FrameFault> faults = find_faults(frames);
    for (const FrameFault& fault : faults) {
        auto at = [&](int32_t t) { return *std::find_if(frames.begin(), frames.end(), [&](const SweptFrame& f) { return f.t == t; }); };
        const SweptFrame f = at(fault.t), b = at(fault.beside_t);
        std::printf("fault t=%d slot=%d sub=%d %s, beside t=%d %s\n", f.t, f.slot, f.sub, describe(f.stats).c_str(), b.t,
                    describe(b.stats).c_str());
    }
    std::printf("%zu frames checked, %zu one-colour frames\n", frames.size(), faults.size());
    // A check of nothing passes nothing.
    return faults.empty() && !frames.empty() ? 0 : 1;
}

// A texture of one texel of the given colour and alpha.
uint32_t plain_texture(uint8_t grey, uint8_t alpha) {
    uint32_t id = 0;
    const uint8_t texel[4] = {grey, grey, grey, alpha};
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}

// The texture table's entry of that name, swapped for another texture while
// in scope.
class Swapped {
public:
    Swapped(const std::string& name, uint32_t texture) {
        for (int32_t i = 0; i < texture_table.count && entry_ < 0; ++i)
            if (texture_table.names[size_t(i)] == name) entry_ = i;
        if (entry_ < 0) {
            std::fprintf(stderr, "frame_check: the data set has no texture %s\n", name.c_str());
            std::exit(1);
        }
        kept_ = texture_table.ids[size_t(entry_)];
        texture_table.ids[size_t(entry_)] = texture;
    }
    ~Swapped() { texture_table.ids[size_t(entry_)] = kept_; }

private:
    int32_t entry_ = -1;
    uint32_t kept_ = 0;
};

// A greetings frame drawn with and without its captions, over its own sky and
// over a black one.
struct CaptionFrames {
    FramePixels with, without, with_on_black, without_on_black;
};

CaptionFrames caption_frames(int32_t t) {
    static const uint32_t clear = plain_texture(0, 0), black = plain_texture(0, 255);
    CaptionFrames f;
    auto draw = [t](FramePixels& out) {
        draw_frame(t);
        out = read_frame();
    };
    draw(f.with);
    {
        Swapped no_font("font", clear);
        draw(f.without);
    }
    Swapped black_sky("skybw", black);
    draw(f.with_on_black);
    Swapped no_font("font", clear);
    draw(f.without_on_black);
    return f;
}

// Each greeting over the middle half of its sixteenth, where it is drawn at
// 70 % of its strength or more, frame by frame on the sweep's grid, and the
// fixed line above it in the same frames. Where even a black sky would leave
// a caption little above the contrast wanted (below `room`), the scene's fade
// from white, or the caption's own fading alpha, holds it down and no sky
// that is seen at all can lift it: those frames are shown but do not count.
int contrast() {
    const tve_genericscene& greet = *scene_table[size_t(greet_slot)];
    const double sixteenth = (greet.end_time - greet.start_time) / 16.0;
    struct Least {
        double value = 1e9;
        int measured = 0, counted = 0;
    } name, line;
    for (int k = 1; k <= 14; ++k)
        for (int32_t t = greet.start_time + int32_t(std::ceil((k + 0.25) * sixteenth));
             t <= greet.start_time + int32_t((k + 0.75) * sixteenth); t += grid) {
            const CaptionFrames c = caption_frames(t);
            struct Caption {
                const char* what;
                int row0, row1;
                Least& least;
            };
            for (const Caption& caption : {Caption{"greeting", 218, 272, name}, Caption{"line above", 200, 216, line}}) {
                const double on_sky = caption_contrast(c.with, c.without, caption.row0, caption.row1);
                const double on_black = caption_contrast(c.with_on_black, c.without_on_black, caption.row0, caption.row1);
                const bool counts = on_black >= room;
                std::printf("t=%d greeting %d, %s: %.2f:1 (on a black sky %.2f:1)%s\n", t, k, caption.what, on_sky,
                            on_black, counts ? "" : ", not counted");
                ++caption.least.measured;
                if (counts) caption.least.value = std::min(caption.least.value, on_sky), ++caption.least.counted;
            }
        }
    auto summary = [](const Least& l) {
        char text[96];
        if (l.counted)
            std::snprintf(text, sizeof text, "%.2f:1 in %d of %d frames", l.value, l.counted, l.measured);
        else
            std::snprintf(text, sizeof text, "none of %d frames counted", l.measured);
        return std::string(text);
    };
    std::printf("least contrast where it counts: greetings %s, line above %s (at least %.0f:1 wanted)\n",
                summary(name).c_str(), summary(line).c_str(), least_contrast);
    // A greeting that no frame counts is not measured: that fails too.
    return name.counted && name.value >= least_contrast && line.value >= least_contrast ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ToolCli cli("frame_check", "Draws frames of the show and reports those that turn one colour while their neighbours do not.",
                "[--data DIR] [--slots A,B,...] [--sample N [--seed S]] [--print]\n       frame_check [--data DIR] --contrast");
    Options o = parse_options(argc, argv, cli);
    if (!o.seeded) o.seed = uint32_t(std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1));
    if (!o.data_dir.empty() && chdir(o.data_dir.c_str()) != 0) {
        std::fprintf(stderr, "frame_check: cannot enter %s: %s\n", o.data_dir.c_str(), std::strerror(errno));
        return 1;
    }
    demo_modules_init();
    for (int32_t slot : o.slots)
        if (!scene_table[size_t(slot)]) cli.refuse("--slots: slot " + std::to_string(slot) + " holds no scene");
    snd_fixed_clock_set(0);
    fullscreen_flag = 0;
    if (!demo_create_window("tmvl_dms", 640, 480, 32, false)) return 1;
    const int result = o.contrast ? contrast() : sweep(o);
    std::fflush(stdout);
    demo_kill_window();
    demo_modules_free();
    return result;
}
