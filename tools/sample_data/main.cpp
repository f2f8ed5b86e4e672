// make_sample_data OUTDIR: writes a complete data folder, OUTDIR/data, in the
// formats the show reads. The same bytes on every run.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "camera_paths.h"
#include "font.h"
#include "meshes_sets.h"
#include "meshes_single.h"
#include "output.h"
#include "soundtrack.h"
#include "texture_lists.h"

namespace {

// The show ends itself at about 304.3 s; the track runs a little longer.
constexpr double track_seconds = 309;

void generate(const DataFolder& data) {
    Font bold(dejavu_path(true)), plain(dejavu_path(false));
    write_global_textures(data, bold, plain);
    write_single_meshes(data);
    write_structure_sets(data);
    write_figure_sets(data);
    write_water_sets(data);
    write_camera_paths(data);
    data.write("soundtrack.ogg", encode_vorbis(synthesize_track(track_seconds), 0.1f));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_data OUTDIR  (writes OUTDIR/data, replacing it)\n");
        return 2;
    }
    try {
        std::filesystem::path root = std::filesystem::path(argv[1]) / "data";
        std::filesystem::remove_all(root);
        generate(DataFolder(root.string()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
