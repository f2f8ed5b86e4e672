// LZHUF packer for the sample data and the tests: the exact inverse of the
// decoder of src/packed (the program itself never packs).
#pragma once

#include <cstdint>
#include <vector>

// Returns a whole packed file: 13 zero bytes, the size as signed 32-bit
// little-endian, then the bit stream, most significant bit first, its last
// byte padded with zero bits. The decoder reads one byte past the end of it.
// Inputs of 2^31 bytes or more are refused with std::length_error.
std::vector<uint8_t> lzhuf_pack(const std::vector<uint8_t>& data);
