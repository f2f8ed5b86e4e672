// Textures: the name table the scenes bind by, the image readers behind it
// (JPEG, packed JPEG, 32-bit BMP) and the loader of texture lists.
#include "engine/tve_textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "common/tve_log.h"
#include "packed/tamvelpack.h"
#include "platform/pf_dialog.h"
#include "platform/pf_files.h"
#include "platform/pf_image.h"
#include "platform/pf_ini.h"

namespace {

// The texture lists already reported, missing or damaged: each is told once.
std::set<std::string> texture_lists_warned;

// A damaged list is still used for what it holds; one line names the first
// line that could not be read, shown as text even if the file is not.
void warn_unreadable_lines(const std::string& list_path, const IniFile& list) {
    const IniFile::Unreadable& bad = list.unreadable();
    if (bad.lines == 0 || !texture_lists_warned.insert(list_path).second) return;
    std::string shown = bad.first_text.substr(0, 60);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    if (shown.size() < bad.first_text.size()) shown += "...";
    const std::string more = bad.lines > 1 ? " (and " + std::to_string(bad.lines - 1) + " more)" : "";
    std::fprintf(stderr,
                 "Texture warning: texture list \"%s\", line %d cannot be read, %s: \"%s\"%s; "
                 "the rest of the list is used\n",
                 list_path.c_str(), bad.first_line, bad.first_reason.c_str(), shown.c_str(), more.c_str());
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The largest side an image may have: what the GL takes, and at most the
// readers' own bound.
int32_t image_side_limit() {
    GLint gl_max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_max);
    return std::min<int32_t>(gl_max, image_max_side);
}

// The whole path decides the reader, folders included.
RgbImage image_read(const std::string& path) {
    const int32_t max_side = image_side_limit();
    if (contains(path, ".bmp")) return bmp_read(path, max_side);
    if (contains(path, ".packed")) {
        packed_load(path);
        // An empty unpack would leave the previous image in the buffer, and
        // the decoder sees only this file's bytes, so that an image cut short
        // is not completed from stale ones.
        const int32_t size = packed_unpacked_size();
        if (size <= 0)
            fatal_error("packed data error: \"" + path + "\": unpacked size " + std::to_string(size) +
                        ", no image in it");
        return jpeg_read_memory(packed_buffer.data(), static_cast<size_t>(size), path, max_side);
    }
    return jpeg_read_file(path, max_side);
}

// Prepared forms next to an image win: the bitmap first, then the packed
// form of the path as it is by then.
std::string image_variant(std::string path) {
    if (file_exists(path + ".cashed.bmp")) path += ".cashed.bmp";
    if (file_exists(path + ".packed")) path += ".packed";
    return path;
}

struct Filters {
    int32_t mag, min;
};

Filters filters_for(int32_t filter) {
    switch (filter) {
    case 1: return {GL_NEAREST, GL_NEAREST};
    case 2: return {GL_LINEAR, GL_LINEAR};
    default: return {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
    }
}

uint32_t new_texture(int32_t mag_filter, int32_t min_filter) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    return id;
}

// The size gluBuild2DMipmaps gives a side: the nearest power of two, a tie
// going up.
int32_t glu_power_of_two(int32_t size) {
    int32_t power = 1;
    for (; size > 1; size >>= 1, power *= 2)
        if (size == 3) return power * 4;
    return power;
}

// One source column's share of an output column.
struct ColumnWeight {
    int32_t column;
    double weight;
};

// Rescales the width of every row with the box filter of GLU's rescale (an
// output column averages the source columns its box covers), except that a
// box reaching past an edge repeats the edge column: GLU wraps it round to
// the other side, which darkens or lightens the edge columns of an enlarged
// image. Inside the edges the two agree to within one step.
std::vector<uint8_t> rescale_width(const uint8_t* pixels, int32_t width, int32_t height, size_t channels,
                                   int32_t new_width) {
    const double step = double(width) / new_width;
    const double half = width > new_width ? step / 2 : 0.5;
    std::vector<std::vector<ColumnWeight>> boxes(static_cast<size_t>(new_width));
    for (int32_t j = 0; j < new_width; ++j) {
        const double centre = step * (j + 0.5), low = centre - half, high = centre + half;
        for (double x = std::floor(low); x < high; ++x) {
            const double weight = std::min(high, x + 1) - std::max(low, x);
            const int32_t column = std::clamp(static_cast<int32_t>(x), 0, width - 1);
            if (weight > 0) boxes[static_cast<size_t>(j)].push_back({column, weight});
        }
    }
    std::vector<uint8_t> out(static_cast<size_t>(new_width) * static_cast<size_t>(height) * channels);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t* row = pixels + y * static_cast<size_t>(width) * channels;
        uint8_t* out_row = out.data() + y * static_cast<size_t>(new_width) * channels;
        for (size_t j = 0; j < boxes.size(); ++j)
            for (size_t k = 0; k < channels; ++k) {
                double sum = 0, area = 0;
                for (const ColumnWeight& w : boxes[j]) {
                    sum += w.weight * row[static_cast<size_t>(w.column) * channels + k];
                    area += w.weight;
                }
                out_row[j * channels + k] = static_cast<uint8_t>(std::nearbyint(sum / area));
            }
    }
    return out;
}

// Rows are handed over without gaps, whatever the width. Mesa's
// gluBuild2DMipmaps leaves the last row black when it rescales the width
// alone, so such images get their width rescaled here first.
void build_mipmaps(GLint components, GLenum format, size_t channels, int32_t width, int32_t height,
                   const uint8_t* pixels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int32_t fit_width = glu_power_of_two(width);
    if (fit_width != width && glu_power_of_two(height) == height) {
        const std::vector<uint8_t> scaled = rescale_width(pixels, width, height, channels, fit_width);
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, fit_width, height, format, GL_UNSIGNED_BYTE,
                          scaled.data());
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, width, height, format, GL_UNSIGNED_BYTE, pixels);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

std::string size_text(const RgbImage& image) {
    return std::to_string(image.width) + "x" + std::to_string(image.height);
}

}  // namespace

void texture_table_clear(TTextureTable& table) { table.count = 0; }

void texture_table_add(TTextureTable& table, const std::string& name, uint32_t id) {
    if (table.count >= texture_table_capacity)
        fatal_error("Texture table full: cannot add \"" + name + "\" after " +
                    std::to_string(texture_table_capacity) + " textures");
    table.names[table.count] = name.substr(0, texture_name_length);
    table.ids[table.count] = id;
    table.count += 1;
}

uint32_t texture_find(const TTextureTable& table, std::string_view name) {
    for (int32_t i = 0; i < table.count; ++i)
        if (table.names[i] == name) return table.ids[i];
    return 0;
}

uint32_t texture_find(const TTextureTable& table, std::string_view prefix, std::string_view key) {
    for (int32_t i = 0; i < table.count; ++i) {
        const std::string_view name = table.names[i];
        if (name.size() == prefix.size() + key.size() && name.substr(0, prefix.size()) == prefix &&
            name.substr(prefix.size()) == key)
            return table.ids[i];
    }
    return 0;
}

void texture_bind(const TTextureTable& table, std::string_view name) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_find(table, name));
}

void texture_bind(const TTextureTable& table, std::string_view prefix, std::string_view key) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_find(table, prefix, key));
}

uint32_t texture_load(const std::string& path, int32_t mag_filter, int32_t min_filter) {
    log_write(path);
    RgbImage image = image_read(path);
    uint32_t id = new_texture(mag_filter, min_filter);
    build_mipmaps(3, GL_RGB, 3, image.width, image.height, image.pixels.data());
    return id;
}

uint32_t texture_load_alpha(const std::string& colour_path, const std::string& alpha_path,
                            int32_t mag_filter, int32_t min_filter) {
    log_write(colour_path + " + " + alpha_path);
    RgbImage colour = image_read(colour_path);
    const size_t pixels = static_cast<size_t>(colour.width) * static_cast<size_t>(colour.height);
    std::vector<uint8_t> buffer(pixels * 4, 0);
    for (size_t i = 0; i < pixels; ++i) {
        buffer[i * 4 + 0] = colour.pixels[i * 3 + 0];
        buffer[i * 4 + 1] = colour.pixels[i * 3 + 1];
        buffer[i * 4 + 2] = colour.pixels[i * 3 + 2];
    }

    RgbImage alpha = image_read(alpha_path);
    if (alpha.width != colour.width || alpha.height != colour.height)
        fatal_error("Texture error: alpha image \"" + alpha_path + "\" is " + size_text(alpha) +
                    " but colour image \"" + colour_path + "\" is " + size_text(colour));
    for (size_t i = 0; i < pixels; ++i) buffer[i * 4 + 3] = alpha.pixels[i * 3 + 2];

    uint32_t id = new_texture(mag_filter, min_filter);
    build_mipmaps(GL_RGBA, GL_RGBA, 4, alpha.width, alpha.height, buffer.data());
    return id;
}

uint32_t texture_create_empty(int32_t width, int32_t height) {
    // Rows are padded to the GL's default unpack alignment of 4, so no width
    // makes the upload read past the buffer.
    const size_t row_bytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    std::vector<uint8_t> buffer(row_bytes * static_cast<size_t>(height), 0);
    uint32_t id = new_texture(GL_LINEAR, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer.data());
    return id;
}

void texture_load_ini(TTextureTable& table, const std::string& prefix, const std::string& list_path,
                      const std::string& folder) {
    // A missing list registers nothing and the show plays on without its
    // textures; the user is told why, once per list.
    if (!file_exists(list_path) && texture_lists_warned.insert(list_path).second)
        std::fprintf(stderr, "Texture warning: texture list \"%s\" is missing; its textures are not loaded\n",
                     list_path.c_str());
    IniFile list(list_path);
    warn_unreadable_lines(list_path, list);
    for (int n = 0; n <= 999; ++n) {
        const std::string section = "texture" + std::to_string(n);
        if (!list.section_exists(section)) continue;

        const std::string default_file = list.read_string(section, "name", "!") + ".jpg";
        std::string path = folder + list.read_string(section, "filename", default_file);
        if (contains(path, "!")) message_dialog("error in texture " + path);
        path = image_variant(path);

        std::string alpha_path = folder + list.read_string(section, "filenamealpha", "@@@");
        const bool has_alpha = alpha_path != folder + "@@@";
        alpha_path = image_variant(alpha_path);

        const Filters filters = filters_for(list.read_integer(section, "filter", 0));
        const std::string name = prefix + list.read_string(section, "name", "noname");
        const uint32_t id = has_alpha ? texture_load_alpha(path, alpha_path, filters.mag, filters.min)
                                      : texture_load(path, filters.mag, filters.min);
        texture_table_add(table, name, id);
    }
}
