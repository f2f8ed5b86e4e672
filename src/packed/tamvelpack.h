// Unpacks a whole packed file into the one shared output buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int32_t packed_buffer_size = 8000000;

// Every unpack writes from byte 0; bytes beyond the new size keep what earlier
// unpacks left. Read by the texture loaders right after packed_load.
extern std::array<uint8_t, packed_buffer_size> packed_buffer;

void packed_load(const std::string& path);
// The unpacked size in the header of the last packed_load's file; 0 or less
// when that unpack wrote nothing.
int32_t packed_unpacked_size();
