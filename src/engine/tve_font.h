// One line of text centred on a point, from a texture of 16x16 glyph cells.
#pragma once

#include <cstdint>
#include <string>

void font_draw(const std::string& text, uint32_t texture, float x, float y, float w, float h,
               float advance, float r, float g, float b, float a);
