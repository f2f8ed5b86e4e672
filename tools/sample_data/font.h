// Text drawn with FreeType from the DejaVu fonts: the 16 x 16 glyph atlas and
// the words painted into the pictures.
#pragma once

#include <string>

#include "image.h"

class Font {
public:
    explicit Font(const std::string& ttf_path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Paints text (Latin-1 bytes) centred on (cx, cy), glyph height about px
    // pixels, blending colour c by the coverage times alpha; when `coverage`
    // is given, the coverage is also added into it (as white).
    void draw(Image& img, const std::string& text, int px, float cx, float cy, Color c, float alpha = 1,
              Image* coverage = nullptr);

    // The glyph atlas: 16 x 16 cells of cell x cell pixels, code c in column
    // c % 16 and row c / 16 from the top; white glyphs on black in `colour`,
    // their coverage in `alpha`; controls and blanks stay empty.
    void atlas(int cell, Image& colour, Image& alpha);

private:
    struct Impl;
    Impl* impl_;
};

std::string dejavu_path(bool bold);
