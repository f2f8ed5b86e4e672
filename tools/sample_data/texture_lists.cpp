// The global texture list and the writer of every texture list.
#include "texture_lists.h"

#include "pictures.h"

// Builds the whole list text in memory and writes each texture's images as its section is added,
// so the list file itself is written only after all of its images. `folder` is joined to file
// names with no separator, so it must be empty or end in one.
void write_texture_list(const DataFolder& data, const std::string& folder, const std::string& list_name,
                        const std::vector<TextureSpec>& textures, int first_section) {
    std::string ini = "; textures of this folder\n";
    int section = first_section;
    for (const TextureSpec& t : textures) {
        ini += "[texture" + std::to_string(section) + "]\n";
        ini += "name=" + t.name + "\n";
        if (!t.file.empty()) ini += "filename=" + t.file + "\n";
        if (!t.alpha_file.empty()) ini += "filenamealpha=" + t.alpha_file + "\n";
        if (t.filter) ini += "filter=" + std::to_string(*t.filter) + "\n";
        ini += "\n";
        // The first section is followed by a step of two and all others by one: with first_section
        // 0 the sections are texture0, texture2, texture3, texture4, and so on, leaving 1 unused.
        section += section == first_section ? 2 : 1;
        // With no file key, the colour image is still written, under name + ".jpg", the name the
        // loader falls back to.
        data.write_image(folder + (t.file.empty() ? t.name + ".jpg" : t.file), t.colour, t.form);
        if (!t.alpha_file.empty()) data.write_image(folder + t.alpha_file, t.alpha, t.alpha_form);
    }
    data.write_text(folder + list_name, ini);
}

// The file name always ends in ".jpg", whatever the form; only `form` is handed on to write_image.
TextureSpec plain_texture(const std::string& name, Image colour, ImageForm form) {
    TextureSpec t;
    t.name = name;
    t.file = name + ".jpg";
    t.colour = std::move(colour);
    t.form = form;
    return t;
}

// Builds on plain_texture so the colour file name is the same; only the alpha name, picture and
// form are added.
TextureSpec alpha_texture(const std::string& name, Image colour, Image alpha, ImageForm form, ImageForm alpha_form) {
    TextureSpec t = plain_texture(name, std::move(colour), form);
    t.alpha_file = name + "_alpha.jpg";
    t.alpha = std::move(alpha);
    t.alpha_form = alpha_form;
    return t;
}

namespace {

// These pictures are written straight into the data folder's top level and are named in no texture
// list.
void startup_pictures(const DataFolder& data, Font& bold) {
    Font glyphs(dejavu_path(false));
    Image atlas, coverage;
    glyphs.atlas(32, atlas, coverage);
    data.write_image("font.jpg", atlas, ImageForm::packed);
    data.write_image("font_alpha.jpg", coverage, ImageForm::packed);
    data.write_image("loader.jpg", loader_picture(bold), ImageForm::packed);
}

// The same `a` is passed to each alpha-making generator in turn and handed to alpha_texture right
// after, before the next generator is given it.
std::vector<TextureSpec> overlay_textures(Font& bold, Font& plain) {
    std::vector<TextureSpec> list;
    list.push_back(plain_texture("title", title_picture(bold, plain), ImageForm::packed));
    Image a;
    Image c = vignette(a);
    list.push_back(alpha_texture("vinget", c, a, ImageForm::jpeg, ImageForm::packed));
    // The filter is set on back() after the push, so it applies only to the entry just added.
    list.back().filter = 2;
    c = film_grain(a);
    list.push_back(alpha_texture("noise", c, a, ImageForm::packed));
    list.back().filter = 1;  // crisp grain
    return list;
}

std::vector<TextureSpec> meadow_textures() {
    std::vector<TextureSpec> list;
    TextureSpec sky_tex = plain_texture("sky", sky(), ImageForm::packed);
    // Clearing the file drops only the filename key; write_texture_list still writes the picture
    // as sky.jpg.
    sky_tex.file.clear();  // the loader's default file name
    list.push_back(sky_tex);
    list.push_back(plain_texture("grassbottom", meadow_ground(false)));
    Image a;
    Image c = grass_tuft(false, a);
    list.push_back(alpha_texture("grass", c, a));
    c = tree_atlas(false, 91, a);
    list.push_back(alpha_texture("tree", c, a, ImageForm::packed, ImageForm::packed));
    list.push_back(plain_texture("skybw", dark_sky()));
    list.push_back(plain_texture("grassbottombw", meadow_ground(true)));
    c = grass_tuft(true, a);
    list.push_back(alpha_texture("grassbw", c, a));
    c = tree_atlas(true, 91, a);
    list.push_back(alpha_texture("treebw", c, a));
    // At this point the list holds eight entries, so i runs from 4 to 7: skybw, grassbottombw,
    // grassbw and treebw; flatsky is pushed after and keeps no filter.
    for (size_t i = list.size() - 4; i < list.size(); ++i) list[i].filter = 2;
    list.push_back(plain_texture("flatsky", flat_sky()));
    return list;
}

std::vector<TextureSpec> effect_textures(Font& bold) {
    std::vector<TextureSpec> list;
    Image a;
    // Forms differ by kind: leaf1's colour is packed and the rest jpeg; leaf2's alpha is a bitmap
    // and the rest jpeg.
    for (int kind = 1; kind <= 5; ++kind) {
        Image c = leaf(kind, a);
        list.push_back(alpha_texture("leaf" + std::to_string(kind), c, a, kind == 1 ? ImageForm::packed : ImageForm::jpeg,
                                     kind == 2 ? ImageForm::bitmap : ImageForm::jpeg));
    }
    Image c = leaf_shadow(a);
    list.push_back(alpha_texture("leaf5shadow", c, a));
    list.push_back(alpha_texture("waterleafs", water_surface(), water_surface_alpha()));
    c = atom_sprite(a);
    list.push_back(alpha_texture("atom", c, a));
    c = prepare_sign(bold, a);
    list.push_back(alpha_texture("prepare", c, a, ImageForm::packed));
    list.push_back(plain_texture("lightsphere", light_sphere(), ImageForm::bitmap));  // lossless: added many times over
    c = big_shadow(a);
    list.push_back(alpha_texture("bigshadow", c, a));
    return list;
}

}  // namespace

// Section numbers follow this concatenation order: title is texture0, vinget texture2, noise
// texture3, then the meadow and effect entries. The empty folder puts the list and its images at
// the data folder's top level.
void write_global_textures(const DataFolder& data, Font& bold, Font& plain) {
    startup_pictures(data, bold);
    std::vector<TextureSpec> all = overlay_textures(bold, plain);
    std::vector<TextureSpec> meadow = meadow_textures(), effects = effect_textures(bold);
    all.insert(all.end(), meadow.begin(), meadow.end());
    all.insert(all.end(), effects.begin(), effects.end());
    write_texture_list(data, "", "globaltextures.ini", all);
}
