// Texture lists ("textures.ini" and the global list) with the images they name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "font.h"
#include "output.h"

struct TextureSpec {
    std::string name;
    std::string file;  // empty: the key is left out and the loader takes name + ".jpg"
    Image colour;
    ImageForm form = ImageForm::jpeg;
    std::string alpha_file;  // empty: no alpha image
    Image alpha;
    ImageForm alpha_form = ImageForm::jpeg;
    std::optional<int> filter;  // absent: the key is left out
};

// Writes the list `folder` + `list_name` and every image it names, in the
// list's folder; sections are numbered from `first_section` with a gap after
// the first one, which the loader steps over.
void write_texture_list(const DataFolder& data, const std::string& folder, const std::string& list_name,
                        const std::vector<TextureSpec>& textures, int first_section = 0);

// A texture of one colour picture, in the given form.
TextureSpec plain_texture(const std::string& name, Image colour, ImageForm form = ImageForm::jpeg);
// A texture with an alpha picture; the files are name.jpg and name_alpha.jpg.
TextureSpec alpha_texture(const std::string& name, Image colour, Image alpha, ImageForm form = ImageForm::jpeg,
                          ImageForm alpha_form = ImageForm::jpeg);

// The global list "globaltextures.ini" with the pictures all scenes share,
// and the start-up's font, font alpha and loader pictures.
void write_global_textures(const DataFolder& data, Font& bold, Font& plain);
