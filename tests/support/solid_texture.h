// Small textures made in the test itself, for layers that bind by name.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// A width x height RGBA texture of one colour, nearest filtering, no mipmaps.
inline uint32_t make_solid_texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int width = 4,
                                   int height = 4) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return id;
}
