// The frame benchmark: runs the show's start-up on the offscreen GL context,
// then times frames of every scene and sub-scene at music times spread over
// its window (or, with --show, the whole show at real pace) and prints a table
// per scene, the start-up time and the peak resident memory. It asserts nothing.
#include <GL/gl.h>
#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "frame_turns.h"
#include "tool_cli.h"
#include "common/mediadata.h"
#include "snd_fixed_clock.h"
#include "platform/pf_window.h"
#include "runtime/demo_main.h"
#include "runtime/globalscenes.h"
#include "scenes/scene_overlays.h"
#include "support/glow_reference.h"
#include "support/leaf_reference.h"

namespace {

// One form per scene frame, or each frame also drawn in a second form just
// before: leaf by leaf, or whole, unclipped by the band.
enum class Forms { one, leaf, band };

struct Options {
    std::string data_dir;  // empty: the current directory
    int32_t frames = 30;
    bool show = false;
    Forms forms = Forms::one;
};

Options parse_options(int argc, char** argv) {
    Options o;
    ToolCli cli("demo_bench", "Times frames of every scene and sub-scene without a display; a benchmark, not a test.",
                "[--data DIR] [--frames N] [--show | --leaf-forms | --band-forms]");
    cli.add_data_option(o.data_dir);
    CLI::App& app = cli.app();
    app.add_option("--frames", o.frames, "Frames per scene, and of the floor frame (default 30)")
        ->type_name("N")
        ->transform(tool_decimal(1, 100000));
    bool leaf = false, band = false;
    CLI::Option* show = app.add_flag("--show", o.show, "Play the whole show once at real pace instead");
    CLI::Option* leaf_forms = app.add_flag("--leaf-forms", leaf, "Also draw each scene frame leaf by leaf, just before");
    app.add_flag("--band-forms", band, "Also draw each scene frame unclipped by the band, just before")
        ->excludes(show, leaf_forms);
    leaf_forms->excludes(show);
    cli.parse(argc, argv);
    o.forms = leaf ? Forms::leaf : band ? Forms::band : Forms::one;
    cli.check_data_folder(o.data_dir);
    return o;
}

double now_ms(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Sample {
    double wall_ms;
    double cpu_ms;  // of the main thread only; llvmpipe rasterises on threads of its own
};

// One timed frame; glFinish makes the frame's rasterisation part of its time,
// as a real swap would once the GL's queue is full.
template <typename Frame>
Sample timed(Frame frame) {
    const double wall = now_ms(CLOCK_MONOTONIC);
    const double cpu = now_ms(CLOCK_THREAD_CPUTIME_ID);
    frame();
    glFinish();
    return {now_ms(CLOCK_MONOTONIC) - wall, now_ms(CLOCK_THREAD_CPUTIME_ID) - cpu};
}

// A frame turn of the show with the music clock fixed at t.
Sample show_frame_at(int32_t t) {
    snd_fixed_clock_set(t);
    return timed([] {
        if (!run_frame_turn()) {
            std::fprintf(stderr, "demo_bench: the window was closed\n");
            std::exit(1);
        }
    });
}

// What every frame pays whatever it shows: clear, letterbox, glow, swap.
Sample floor_frame() {
    return timed([] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene_cinema_frame();
        scene_end_glow(135, 0.75f);
        gl_swap_buffers(device_context);
    });
}

// The scene's class name without its "tscene_" prefix.
std::string scene_name(const tve_genericscene& scene) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(scene).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 ? name.get() : typeid(scene).name();
    return text.rfind("tscene_", 0) == 0 ? text.substr(7) : text;
}

struct Row {
    std::string name;
    std::vector<Sample> samples;  // in the order drawn
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
}

std::vector<double> walls(const Row& row) {
    std::vector<double> v;
    for (const Sample& s : row.samples) v.push_back(s.wall_ms);
    return v;
}

std::vector<double> cpus(const Row& row) {
    std::vector<double> v;
    for (const Sample& s : row.samples) v.push_back(s.cpu_ms);
    return v;
}

void print_table(const std::vector<Row>& rows, double floor_median) {
    std::printf("%-32s %6s %9s %8s %8s %7s %8s %8s\n", "scene", "frames", "median_ms", "p95_ms", "cpu_ms",
                "x_floor", "first_ms", "worst_ms");
    for (const Row& row : rows) {
        if (row.samples.empty()) continue;
        const std::vector<double> w = walls(row);
        const double median = percentile(w, 0.5);
        std::printf("%-32s %6zu %9.2f %8.2f %8.2f %7.2f %8.2f %8.2f\n", row.name.c_str(), row.samples.size(),
                    median, percentile(w, 0.95), percentile(cpus(row), 0.5),
                    floor_median > 0 ? median / floor_median : 0.0, row.samples.front().wall_ms,
                    *std::max_element(w.begin(), w.end()));
    }
}

// The resident-set high-water mark of this process, in MB.
double peak_rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Page faults of this process so far that needed no disk: on a machine where
// each costs a fraction of a millisecond, heap growth shows in them.
long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Top-level scenes in the order the show plays them.
std::vector<tve_genericscene*> scenes_in_show_order() {
    std::vector<tve_genericscene*> scenes;
    for (tve_genericscene* s : scene_table)
        if (s) scenes.push_back(s);
    std::stable_sort(scenes.begin(), scenes.end(),
                     [](const tve_genericscene* a, const tve_genericscene* b) { return a->start_time < b->start_time; });
    return scenes;
}

std::string sub_name(const tve_genericscene& container, int32_t index) {
    const TSubscenes& subs = *container.subscenes();
    return scene_name(container) + "/" + std::to_string(index) + " " + scene_name(*subs[static_cast<size_t>(index)]);
}

// n times spread evenly over a list of times, each from the middle of its share.
std::vector<int32_t> spread(const std::vector<int32_t>& times, int32_t n) {
    std::vector<int32_t> picked;
    if (times.empty()) return picked;
    for (int64_t i = 0; i < n; ++i)
        picked.push_back(times[static_cast<size_t>((2 * i + 1) * static_cast<int64_t>(times.size()) / (2 * n))]);
    return picked;
}

// The frames of one scene row at the given times; with leaf forms each time is
// drawn first leaf by leaf, with band forms first unclipped, into a row of its
// own, so that the two forms meet the same load on the machine.
void bench_row(std::vector<Row>& rows, const std::string& name, const std::vector<int32_t>& times,
               Forms forms) {
    Row row{name, {}}, other{name + (forms == Forms::leaf ? ", per-leaf" : ", whole"), {}};
    for (int32_t t : times) {
        if (forms == Forms::leaf) {
            leaf_form_set(LeafForm::per_leaf);
            other.samples.push_back(show_frame_at(t));
            leaf_form_set(LeafForm::batched);
        } else if (forms == Forms::band) {
            band_clip_set(BandClip::full);
            other.samples.push_back(show_frame_at(t));
            band_clip_set(BandClip::band);
        }
        row.samples.push_back(show_frame_at(t));
    }
    rows.push_back(row);
    if (forms != Forms::one) rows.push_back(other);
}

// Every scene and sub-scene in show order, n frames each, the sub-scenes of a
// container right after it; GL state carries from frame to frame as in the show.
std::vector<Row> bench_scenes(int32_t n, Forms forms) {
    std::vector<Row> rows;
    for (tve_genericscene* scene : scenes_in_show_order()) {
        std::vector<int32_t> window;
        for (int32_t t = scene->start_time; t < scene->end_time; ++t) window.push_back(t);
        bench_row(rows, scene_name(*scene), spread(window, n), forms);
        if (!scene->subscenes()) continue;
        for (int32_t index = 0; index < 4; ++index) {
            std::vector<int32_t> shown;
            for (int32_t t : window)
                if (container_cut_at(*scene, t)->index == index) shown.push_back(t);
            bench_row(rows, sub_name(*scene, index), spread(shown, n), forms);
        }
    }
    key_states[VK_ESCAPE] = 0;  // the closing scene's late frames mark it
    return rows;
}

// The whole show on the monotonic clock, frame after frame as fast as they
// come, until the closing scene marks Escape; each frame is counted for the
// scene that drew it and, in a container, for its sub-scene too.
std::vector<Row> bench_show(double& worst_after_first, int32_t& slow_after_first) {
    std::vector<tve_genericscene*> order = scenes_in_show_order();
    std::vector<Row> rows;
    std::map<std::string, size_t> index_of;
    auto add = [&](const std::string& name, const Sample& s) {
        auto [it, fresh] = index_of.try_emplace(name, rows.size());
        if (fresh) rows.push_back({name, {}});
        rows[it->second].samples.push_back(s);
    };
    worst_after_first = 0;
    slow_after_first = 0;
    const double start = now_ms(CLOCK_MONOTONIC);
    for (int64_t frame = 0;; ++frame) {
        const int32_t t = static_cast<int32_t>(now_ms(CLOCK_MONOTONIC) - start);
        if (t >= order.back()->end_time) break;
        const Sample s = show_frame_at(t);
        if (frame > 0) {
            worst_after_first = std::max(worst_after_first, s.wall_ms);
            if (s.wall_ms > 100) ++slow_after_first;
        }
        add("show", s);
        for (tve_genericscene* scene : order) {
            if (scene_progress(*scene, t) == -1.0f) continue;
            add(scene_name(*scene), s);
            if (const auto cut = container_cut_at(*scene, t)) add(sub_name(*scene, cut->index), s);
        }
        if (key_states[VK_ESCAPE]) break;
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const Options options = parse_options(argc, argv);
    if (!options.data_dir.empty() && chdir(options.data_dir.c_str()) != 0) {
        std::fprintf(stderr, "demo_bench: cannot enter %s: %s\n", options.data_dir.c_str(), std::strerror(errno));
        return 1;
    }

    demo_modules_init();
    snd_fixed_clock_set(0);
    fullscreen_flag = 0;
    const double startup_begin = now_ms(CLOCK_MONOTONIC);
    if (!demo_create_window("tmvl_dms", 640, 480, 32, false)) return 1;
    glFinish();
    const double startup_ms = now_ms(CLOCK_MONOTONIC) - startup_begin;
    const double startup_rss = peak_rss_mb();
    const long startup_faults = minor_faults();

    double worst_after_first = 0;
    int32_t slow_after_first = 0;
    std::vector<Row> rows = options.show ? bench_show(worst_after_first, slow_after_first)
                                         : bench_scenes(options.frames, options.forms);
    // Measured last, so that the scenes see the state the start-up left.
    // Alternating with the glow's full redraw, so that the two forms meet the
    // same load on the machine.
    Row floor{"floor", {}}, full_redraw{"floor, full glow redraw", {}};
    for (int32_t i = 0; i < options.frames; ++i) {
        floor.samples.push_back(floor_frame());
        glow_redraw_set(GlowRedraw::full);
        full_redraw.samples.push_back(floor_frame());
        glow_redraw_set(GlowRedraw::corner);
    }
    const double floor_median = percentile(walls(floor), 0.5);
    rows.insert(rows.begin(), {floor, full_redraw});

    print_table(rows, floor_median);
    std::printf("start-up_ms %.1f\n", startup_ms);
    std::printf("peak_rss_mb after start-up %.1f, at the end %.1f\n", startup_rss, peak_rss_mb());
    std::printf("page_faults in the start-up %ld, at the end %ld\n", startup_faults, minor_faults());
    if (options.show)
        std::printf("show: worst frame after the first %.1f ms, frames above 100 ms after the first %d\n",
                    worst_after_first, slow_after_first);

    demo_kill_window();
    demo_modules_free();
    return 0;
}
