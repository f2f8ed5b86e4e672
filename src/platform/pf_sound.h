// The sound library the program calls: output choice, mixer start, a streamed
// Ogg Vorbis soundtrack and its play position, the music clock. Decoding and
// mixing run on SDL's audio thread, and the position is what the device plays.
// Without an audio device, or when the file does not open, a stream still
// "plays" silently and its position follows the monotonic clock from the play
// call, so the show keeps its time; after the stream's end it does the same
// from where it stands.
#pragma once

#include <cstdint>
#include <string>

struct SoundStream;

void snd_set_output(int32_t output);
// Returns false when the mixer did not start; snd_init_error says why. A mix
// rate of 0 takes SDL's default rate.
bool snd_init(int32_t mix_rate, int32_t channels, uint32_t flags);
std::string snd_init_error();
void snd_close();
// Never fails: a stream that could not be opened plays silence for the clock,
// and one warning line on standard error names the file and the reason.
SoundStream* snd_stream_open_file(const std::string& name, uint32_t mode, int32_t offset);
void snd_stream_play(int32_t channel, SoundStream* stream);
// The play position in ms: 0 at the play call, never goes back. While the
// device plays the stream it is the stream's frames handed to the device, less
// the one buffer the device holds, moved on between callbacks by the monotonic
// clock for at most one buffer period; so a stalled audio thread holds it.
// 0 for a stream that has not been played.
int32_t snd_stream_get_time(SoundStream* stream);

// The rate and sample format SDL opened the device at, which SDL2 tells only
// the caller that opens it: the rate 0 while none is open.
int32_t snd_device_rate();
bool snd_device_takes_native_16_bit();
