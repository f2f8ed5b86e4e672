// The soundtrack: a simple synthesized track whose beat (566 ms) and parts
// (18112 ms, 32 beats) match the show's cuts, encoded as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <vector>

// Stereo 16-bit samples at 44100 Hz, interleaved, `seconds` long.
std::vector<int16_t> synthesize_track(double seconds);
std::vector<uint8_t> encode_vorbis(const std::vector<int16_t>& stereo, float quality);
