// FreeType rendering of DejaVu glyphs into pictures and the glyph atlas.
#include "font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// Owns the FreeType library and the one face loaded from the path; the destructor releases the
// face before the library.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// A fixed system location; a missing file throws, naming the package to install.
std::string dejavu_path(bool bold) {
    std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    if (!std::filesystem::exists(path))
        throw std::runtime_error("font not found: " + path + " (install fonts-dejavu-core)");
    return path;
}

Font::Font(const std::string& ttf_path) : impl_(new Impl) {
    if (FT_Init_FreeType(&impl_->library) || FT_New_Face(impl_->library, ttf_path.c_str(), 0, &impl_->face))
        throw std::runtime_error("cannot open font " + ttf_path);
}

Font::~Font() {
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

namespace {

struct PlacedGlyph {
    int x = 0, y = 0, w = 0, h = 0;  // top-left of the bitmap relative to the pen start and baseline
    std::vector<uint8_t> bits;
};

// bitmap_top counts up from the baseline, so its negation is the top row in y-down pixels. Rows
// are copied one at a time because the pitch may exceed the width. A code that fails to load gives
// an empty glyph.
PlacedGlyph render(FT_Face face, unsigned code, int pen_x) {
    PlacedGlyph g;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER)) return g;
    FT_GlyphSlot slot = face->glyph;
    g.x = pen_x + slot->bitmap_left;
    g.y = -slot->bitmap_top;
    g.w = int(slot->bitmap.width);
    g.h = int(slot->bitmap.rows);
    g.bits.resize(size_t(g.w) * g.h);
    for (int r = 0; r < g.h; ++r)
        std::copy_n(slot->bitmap.buffer + r * slot->bitmap.pitch, g.w, g.bits.begin() + size_t(r) * g.w);
    return g;
}

// Each coverage byte over 255, times alpha, sets the colour's blend. The coverage image gets the
// bare coverage, without alpha.
void blit(Image& img, const PlacedGlyph& g, int ox, int oy, Color c, float alpha, Image* coverage) {
    for (int r = 0; r < g.h; ++r)
        for (int q = 0; q < g.w; ++q) {
            float a = g.bits[size_t(r) * g.w + q] / 255.0f;
            int x = ox + g.x + q, y = oy + g.y + r;
            blend_pixel(img, x, y, c, a * alpha);
            if (coverage) blend_pixel(*coverage, x, y, {1, 1, 1}, a);
        }
}

// Codes with no visible glyph: C0 and C1 controls, DEL and the two spaces.
bool blank_code(unsigned c) { return c < 33 || (c >= 127 && c < 161) || c == 173; }

}  // namespace

void Font::draw(Image& img, const std::string& text, int px, float cx, float cy, Color c, float alpha,
                Image* coverage) {
    // A width of 0 lets the height set both. Advances are 26.6 fixed point, shifted by 6 to whole
    // pixels.
    FT_Set_Pixel_Sizes(impl_->face, 0, px);
    std::vector<PlacedGlyph> glyphs;
    int pen = 0;
    for (unsigned char ch : text) {
        glyphs.push_back(render(impl_->face, ch, pen));
        pen += int(impl_->face->glyph->advance.x >> 6);
    }
    // This is the ink box of the glyphs that drew anything. A string of blanks leaves it inverted,
    // and nothing is painted.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    for (const PlacedGlyph& g : glyphs) {
        if (g.w == 0) continue;
        x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
        x1 = std::max(x1, g.x + g.w), y1 = std::max(y1, g.y + g.h);
    }
    if (x1 < x0) return;
    // Moves the ink box's centre onto (cx, cy): ink from x 2 to 40 with cx 100 gives ox 79.
    int ox = int(std::lround(cx - (x0 + x1) / 2.0f)), oy = int(std::lround(cy - (y0 + y1) / 2.0f));
    for (const PlacedGlyph& g : glyphs) blit(img, g, ox, oy, c, alpha, coverage);
}

void Font::atlas(int cell, Image& colour, Image& alpha) {
    colour = Image(cell * 16, cell * 16);
    alpha = Image(cell * 16, cell * 16);
    // Glyphs take three quarters of the cell, so a cell of 64 gives 48 px. The baseline centres
    // ascender plus descender vertically, and each advance is centred across its cell.
    int px = cell * 3 / 4;
    FT_Set_Pixel_Sizes(impl_->face, 0, px);
    int ascender = int(impl_->face->size->metrics.ascender >> 6);
    int descender = int(-impl_->face->size->metrics.descender >> 6);
    int baseline = (cell - (ascender + descender)) / 2 + ascender;
    for (unsigned code = 0; code < 256; ++code) {
        if (blank_code(code)) continue;
        PlacedGlyph g = render(impl_->face, code, 0);
        int advance = int(impl_->face->glyph->advance.x >> 6);
        int ox = int(code % 16) * cell + (cell - advance) / 2, oy = int(code / 16) * cell + baseline;
        // Keep every glyph inside its own cell so filtering never bleeds into a neighbour.
        PlacedGlyph clipped = g;
        for (int r = 0; r < g.h; ++r)
            for (int q = 0; q < g.w; ++q) {
                // This is the position inside the glyph's own cell. A pixel outside 1 to cell - 2
                // is cleared, which leaves a one-pixel empty border.
                int x = ox + g.x + q - int(code % 16) * cell, y = oy + g.y + r - int(code / 16) * cell;
                if (x < 1 || y < 1 || x >= cell - 1 || y >= cell - 1) clipped.bits[size_t(r) * g.w + q] = 0;
            }
        blit(colour, clipped, ox, oy, {1, 1, 1}, 1, &alpha);
    }
}
