// The calls of the sound library over a clock the program sets: the mixer
// "starts" without a device and streams open without their files, so a frame
// tool neither opens an audio device nor depends on the soundtrack.
#include "snd_fixed_clock.h"

#include "platform/pf_sound.h"

struct SoundStream {};

namespace {

int32_t fixed_time = 0;

}  // namespace

void snd_fixed_clock_set(int32_t time) { fixed_time = time; }

void snd_set_output(int32_t) {}
bool snd_init(int32_t, int32_t, uint32_t) { return true; }
std::string snd_init_error() { return ""; }
void snd_close() {}

SoundStream* snd_stream_open_file(const std::string&, uint32_t, int32_t) {
    static SoundStream stream;
    return &stream;
}

void snd_stream_play(int32_t, SoundStream*) {}
int32_t snd_stream_get_time(SoundStream*) { return fixed_time; }

int32_t snd_device_rate() { return 0; }
bool snd_device_takes_native_16_bit() { return false; }
