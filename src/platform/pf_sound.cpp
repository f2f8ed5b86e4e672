// The sound library over SDL2 audio and libvorbisfile: streams decode in SDL's
// audio callback; the play position is the monotonic clock since the play call.
#include "platform/pf_sound.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "platform/pf_files.h"

using SteadyClock = std::chrono::steady_clock;

struct SoundStream {
    OggVorbis_File vorbis;
    bool opened = false;     // false: the file did not open; the stream plays silence
    bool finished = false;   // audio thread: decoding reached the end or failed
    int section = -1;        // audio thread: the logical bitstream being decoded
    int rate = 0;            // audio thread: format fed to the converter
    int channels = 0;
    SDL_AudioStream* converter = nullptr;  // audio thread: file format to device format
    bool started = false;    // main thread: the play call was made
    SteadyClock::time_point start;
    SoundStream* next = nullptr;
};

namespace {

constexpr int max_channels = 32;
constexpr int device_channels = 2;

// Everything the audio callback touches is trivially destructible or lives on
// the heap without an owner, because the device is never closed by the program
// and the callback may still run while static destructors do at exit.
SDL_AudioDeviceID device = 0;
bool audio_inited = false;
int device_rate = 0;
int channel_count = 0;
std::array<SoundStream*, max_channels> channels = {};  // written under the device lock
int16_t mix_scratch[4096];
uint8_t decode_scratch[4096];

// Every stream ever opened; they are never freed (the program never closes
// one), and this list keeps them reachable for the leak checker.
SoundStream* all_streams = nullptr;

bool fixed_time_set = false;
int32_t fixed_time = 0;

// Makes the converter match the format of the current logical bitstream.
bool ensure_converter(SoundStream* s, int section) {
    vorbis_info* info = ov_info(&s->vorbis, section);
    if (!info || info->channels <= 0 || info->rate <= 0) return false;
    if (s->converter && info->rate == s->rate && info->channels == s->channels) return true;
    if (s->converter) SDL_FreeAudioStream(s->converter);
    s->rate = static_cast<int>(info->rate);
    s->channels = info->channels;
    s->converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(std::min(s->channels, 255)), s->rate,
                                      AUDIO_S16SYS, device_channels, device_rate);
    return s->converter != nullptr;
}

// Decodes until the converter holds `bytes` of device samples or the file ends.
void decode_ahead(SoundStream* s, int bytes) {
    while (!s->finished && SDL_AudioStreamAvailable(s->converter) < bytes) {
        int section = 0;
        long got = ov_read(&s->vorbis, reinterpret_cast<char*>(decode_scratch), sizeof decode_scratch,
                           SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: play on after it
        if (got <= 0) {
            s->finished = true;
            if (s->converter) SDL_AudioStreamFlush(s->converter);
            break;
        }
        if (section != s->section) {
            if (s->converter) SDL_AudioStreamFlush(s->converter);
            if (!ensure_converter(s, section)) {
                s->finished = true;
                break;
            }
            s->section = section;
        }
        if (SDL_AudioStreamPut(s->converter, decode_scratch, static_cast<int>(got)) != 0) s->finished = true;
    }
}

// Adds one stream's next `samples` device samples into out, saturating.
void mix_stream(SoundStream* s, int16_t* out, int samples) {
    if (!s->opened) return;
    int bytes = samples * static_cast<int>(sizeof(int16_t));
    decode_ahead(s, bytes);
    if (!s->converter) return;
    int got = SDL_AudioStreamGet(s->converter, mix_scratch, bytes);
    for (int i = 0; i < got / 2; ++i) out[i] = static_cast<int16_t>(std::clamp(out[i] + mix_scratch[i], -32768, 32767));
}

void SDLCALL audio_callback(void*, Uint8* stream, int len) {
    std::memset(stream, 0, static_cast<size_t>(len));
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int samples = len / 2;
    constexpr int chunk = static_cast<int>(sizeof mix_scratch / sizeof mix_scratch[0]);
    for (int done = 0; done < samples; done += chunk) {
        int n = std::min(chunk, samples - done);
        for (int c = 0; c < channel_count; ++c)
            if (channels[c]) mix_stream(channels[c], out + done, n);
    }
}

int32_t clock_ms(const SoundStream* s) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - s->start).count();
    return static_cast<int32_t>(std::clamp<long long>(elapsed, 0, INT32_MAX));
}

}  // namespace

// SDL chooses the system's output itself; the output type has nothing to select.
void snd_set_output(int32_t) {}

bool snd_init(int32_t mix_rate, int32_t channel_total, uint32_t) {
    if (device) return true;
    if (!audio_inited) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        audio_inited = true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = mix_rate;
    want.format = AUDIO_S16SYS;
    want.channels = device_channels;
    want.samples = 1024;
    want.callback = audio_callback;
    device_rate = mix_rate;
    channel_count = std::clamp(channel_total, 1, max_channels);
    SDL_AudioSpec have;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Playing streams keep their clocks; they only fall silent.
void snd_close() {
    if (device) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    channels.fill(nullptr);
    if (audio_inited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_inited = false;
    }
}

SoundStream* snd_stream_open_file(const std::string& name, uint32_t, int32_t) {
    SoundStream* s = new SoundStream;
    std::memset(&s->vorbis, 0, sizeof s->vorbis);
    s->opened = ov_fopen(path_resolve(name).c_str(), &s->vorbis) == 0;
    s->next = all_streams;
    all_streams = s;
    return s;
}

// A stream already playing goes on as it is, so its clock never jumps back.
void snd_stream_play(int32_t channel, SoundStream* stream) {
    if (!stream || stream->started) return;
    stream->started = true;
    stream->start = SteadyClock::now();
    if (!device) return;
    SDL_LockAudioDevice(device);
    if (channel < 0 || channel >= channel_count || channels[channel]) {
        auto free_slot = std::find(channels.begin(), channels.begin() + channel_count, nullptr);
        channel = free_slot == channels.begin() + channel_count ? -1 : static_cast<int32_t>(free_slot - channels.begin());
    }
    if (channel >= 0) channels[channel] = stream;
    SDL_UnlockAudioDevice(device);
}

int32_t snd_stream_get_time(SoundStream* stream) {
    if (fixed_time_set) return fixed_time;
    if (!stream || !stream->started) return 0;
    return clock_ms(stream);
}

void snd_set_fixed_time(std::optional<int32_t> time) {
    fixed_time_set = time.has_value();
    fixed_time = time.value_or(0);
}
