// make_sample_data OUTDIR: writes a complete data folder, OUTDIR/data, in the
// formats the show reads. The same bytes on every run; an OUTDIR/data that it
// did not write is never replaced.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "camera_paths.h"
#include "font.h"
#include "meshes_sets.h"
#include "meshes_single.h"
#include "output.h"
#include "soundtrack.h"
#include "texture_lists.h"
#include "tool_cli.h"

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
    ToolCli cli("make_sample_data",
                "Writes the sample data set, OUTDIR/data, in the formats the show reads; the same bytes on every run. "
                "An OUTDIR/data it did not write itself is left alone.",
                "OUTDIR");
    std::string out_dir;
    cli.app().add_option("OUTDIR", out_dir, "The folder to write data/ into; made when missing")->required();
    cli.parse(argc, argv);
    // An unset variable in a script gives "", which must not mean the current folder.
    if (out_dir.empty()) cli.refuse("OUTDIR is empty");
    cli.make_output_folder("OUTDIR", out_dir);
    try {
        const std::string root = (std::filesystem::path(out_dir) / "data").string();
        const std::string refused = data_folder_make_fresh(root);
        if (!refused.empty()) cli.refuse(refused);
        generate(DataFolder(root));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_data: %s\n", e.what());
        return 1;
    }
    return 0;
}
