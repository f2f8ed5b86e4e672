// LZHUF decoder: LZSS over a 4096-byte ring with adaptive Huffman coding,
// fed and drained through two hooks that the packed-file reader supplies.
#pragma once

#include <array>
#include <cstdint>

using lzh_handler = void (*)();

// Input hook: lzh_input_handler is called as soon as the last valid byte of
// the block has been taken; it must set lzh_input_pos and lzh_input_size.
extern uint8_t* lzh_input_buffer;
extern int32_t lzh_input_pos;
extern int32_t lzh_input_size;
extern lzh_handler lzh_input_handler;

// Output hook: lzh_output_handler is called when lzh_output_pos reaches
// lzh_output_limit after a byte was stored.
extern uint8_t* lzh_output_buffer;
extern int32_t lzh_output_pos;
extern int32_t lzh_output_limit;
extern lzh_handler lzh_output_handler;

// Bit reader state and the unpacked size read from the header; the reader
// resets them before every decode.
extern uint16_t lzh_bit_buffer;
extern uint8_t lzh_bit_count;
extern int32_t lzh_text_size;

// Decodes one packed stream: 13 dropped bytes, the signed 32-bit size, the
// bit stream. A size of 0 or less decodes nothing.
void lzh_decode();

// The adaptive tree, open to the tests that check its update and rebuild.
inline constexpr int lzh_symbols = 314;
inline constexpr int lzh_nodes = 2 * lzh_symbols - 1;  // 627; node 626 is the root
inline constexpr int lzh_root = lzh_nodes - 1;
extern std::array<uint16_t, lzh_nodes + 1> lzh_freq;
extern std::array<uint16_t, lzh_nodes + lzh_symbols> lzh_parent;
extern std::array<uint16_t, lzh_nodes> lzh_child;
void lzh_tree_init();
void lzh_tree_update(int symbol);
