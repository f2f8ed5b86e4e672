// Textures: the name table, image loading (JPEG, packed JPEG, 32-bit BMP) into
// mipmapped GL textures, empty render textures and texture lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t texture_table_capacity = 1000;
inline constexpr size_t texture_name_length = 32;

struct TTextureTable {
    int32_t count;
    std::array<uint32_t, texture_table_capacity> ids;
    std::array<std::string, texture_table_capacity> names;
};

void texture_table_clear(TTextureTable& table);
void texture_table_add(TTextureTable& table, const std::string& name, uint32_t id);
uint32_t texture_find(const TTextureTable& table, std::string_view name);
// The same lookup for the name prefix followed by key, matched in its two
// parts so that no name is built for it.
uint32_t texture_find(const TTextureTable& table, std::string_view prefix, std::string_view key);
void texture_bind(const TTextureTable& table, std::string_view name);
void texture_bind(const TTextureTable& table, std::string_view prefix, std::string_view key);

uint32_t texture_load(const std::string& path, int32_t mag_filter, int32_t min_filter);
uint32_t texture_load_alpha(const std::string& colour_path, const std::string& alpha_path,
                            int32_t mag_filter, int32_t min_filter);
uint32_t texture_create_empty(int32_t width, int32_t height);
void texture_load_ini(TTextureTable& table, const std::string& prefix, const std::string& list_path,
                      const std::string& folder);
