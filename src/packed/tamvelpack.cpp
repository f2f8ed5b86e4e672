// Packed-file reader: feeds a file to the decoder in 16,384-byte blocks and
// unpacks it into the one shared output buffer.
#include "packed/tamvelpack.h"

#include <optional>

#include "packed/lzhpacker.h"
#include "platform/pf_files.h"

std::array<uint8_t, packed_buffer_size> packed_buffer;

namespace {

constexpr size_t packed_block_size = 16384;
// The bit reader holds up to 16 bits ahead, so a well-formed stream takes at
// most this many bytes past the end of its file and uses none of their bits.
constexpr int packed_read_ahead = 2;

std::optional<InputFile> packed_file;
std::array<uint8_t, packed_block_size> packed_input_block;
bool packed_at_end = false;
int packed_bytes_past_end = 0;

// Only the last match of a stream runs past its size, by at most 59 bytes.
// When that happens at the end of packed_buffer, those bytes (all beyond the
// size) land here instead of wrapping over the start of the buffer.
std::array<uint8_t, 60> packed_overrun;

[[noreturn]] void packed_data_error(const std::string& fault) {
    fatal_error("packed data error: \"" + packed_file->path() + "\": " + fault);
}

void packed_reset() {
    lzh_input_pos = 0;
    lzh_output_pos = 0;
    lzh_bit_buffer = 0;
    lzh_bit_count = 0;
    lzh_text_size = 0;
    packed_at_end = false;
    packed_bytes_past_end = 0;
}

// Past the end of the file every call hands out one zero byte, so that each
// byte taken there comes back here and is counted.
void packed_fill_input() {
    lzh_input_pos = 0;
    if (packed_at_end) {
        packed_bytes_past_end += 1;
        if (packed_bytes_past_end > packed_read_ahead) packed_data_error("stream ends early (truncated or corrupt)");
    } else {
        size_t got = packed_file->read_some(packed_input_block.data(), packed_input_block.size());
        if (got > 0) {
            lzh_input_size = static_cast<int32_t>(got);
            return;
        }
        packed_at_end = true;
    }
    packed_input_block[0] = 0;
    lzh_input_size = 1;
}

void packed_open(const std::string& path) {
    packed_file.emplace(path);
    lzh_input_buffer = packed_input_block.data();
    lzh_input_handler = packed_fill_input;
    packed_fill_input();
}

void packed_wrap_output() {
    if (lzh_text_size > packed_buffer_size)
        packed_data_error("unpacked size " + std::to_string(lzh_text_size) + " is above " +
                          std::to_string(packed_buffer_size) + " bytes");
    lzh_output_buffer = packed_overrun.data();
    lzh_output_limit = static_cast<int32_t>(packed_overrun.size());
    lzh_output_pos = 0;
}

void packed_set_output() {
    lzh_output_buffer = packed_buffer.data();
    lzh_output_limit = packed_buffer_size;
    lzh_output_pos = 0;
    lzh_output_handler = packed_wrap_output;
}

}  // namespace

void packed_load(const std::string& path) {
    packed_reset();
    packed_open(path);
    packed_set_output();
    lzh_decode();
    packed_file.reset();
}

int32_t packed_unpacked_size() { return lzh_text_size; }
