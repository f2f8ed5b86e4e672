// The sound library over SDL2 audio and libvorbisfile: streams decode in SDL's
// audio callback, which also moves each stream's play position on.
#include "platform/pf_sound.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/pf_files.h"

using SteadyClock = std::chrono::steady_clock;

namespace {

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

constexpr int64_t uncapped = INT64_MAX;

// Where a stream's clock stands: position_us at the moment at_ns, from which it
// follows the monotonic clock for at most cap_us. A seqlock: one writer at a
// time (the main thread while the audio thread cannot see the stream: before
// it is put on a channel under the device lock, when it gets none, and after
// the device closed; the audio callback in between), any number of readers,
// which retry while a write is under way. Every field is atomic, so nothing
// here is a data race.
class PlayAnchor {
public:
    struct Value {
        int64_t position_us = 0;
        int64_t at_ns = 0;
        int64_t cap_us = 0;
    };

    void store(const Value& v) {
        uint32_t version = version_.load(std::memory_order_relaxed);
        version_.store(version + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        position_us_.store(v.position_us, std::memory_order_relaxed);
        at_ns_.store(v.at_ns, std::memory_order_relaxed);
        cap_us_.store(v.cap_us, std::memory_order_relaxed);
        version_.store(version + 2, std::memory_order_release);
    }

    Value load() const {
        for (;;) {
            uint32_t before = version_.load(std::memory_order_acquire);
            Value v{position_us_.load(std::memory_order_relaxed), at_ns_.load(std::memory_order_relaxed),
                    cap_us_.load(std::memory_order_relaxed)};
            std::atomic_thread_fence(std::memory_order_acquire);
            if (!(before & 1) && version_.load(std::memory_order_relaxed) == before) return v;
        }
    }

private:
    std::atomic<uint32_t> version_{0};
    std::atomic<int64_t> position_us_{0};
    std::atomic<int64_t> at_ns_{0};
    std::atomic<int64_t> cap_us_{0};
};

}  // namespace

struct SoundStream {
    OggVorbis_File vorbis;
    bool opened = false;     // false: the file did not open; the stream plays silence
    bool finished = false;   // audio thread: decoding reached the end or failed
    int section = -1;        // audio thread: the logical bitstream being decoded
    int rate = 0;            // audio thread: format fed to the converter
    int channels = 0;
    SDL_AudioStream* converter = nullptr;  // audio thread: file format to device format
    int64_t handed = 0;      // audio thread: device frames of this stream handed to the device
    bool ended = false;      // audio thread: the clock no longer follows the callbacks
    bool started = false;    // main thread: the play call was made
    int32_t last_read = 0;   // main thread: the clock never reads less than this
    PlayAnchor anchor;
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
// What SDL opened the device with: the rate the callback's frames play at, the
// sample format, and the buffer the device holds after a callback.
int device_rate = 0;
uint16_t device_format = 0;
int device_buffer_frames = 0;
int channel_count = 0;
std::array<SoundStream*, max_channels> channels = {};  // written under the device lock
int16_t mix_scratch[4096];
uint8_t decode_scratch[4096];

// Every stream ever opened; they are never freed (the program never closes
// one), and this list keeps them reachable for the leak checker.
SoundStream* all_streams = nullptr;

std::string init_error;  // why the last snd_init failed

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
// Returns the number of samples the stream gave.
int mix_stream(SoundStream* s, int16_t* out, int samples) {
    int bytes = samples * static_cast<int>(sizeof(int16_t));
    decode_ahead(s, bytes);
    if (!s->converter) return 0;
    int got = std::max(SDL_AudioStreamGet(s->converter, mix_scratch, bytes), 0) / 2;
    for (int i = 0; i < got; ++i) out[i] = static_cast<int16_t>(std::clamp(out[i] + mix_scratch[i], -32768, 32767));
    return got;
}

int64_t frames_to_us(int64_t frames) { return frames * 1000000 / device_rate; }

// The device holds the buffer just handed and plays it from now on, so what
// the listener hears now is the stream's first frame of this buffer. Until the
// next callback the clock may run on by one buffer period; a stream that ran
// out runs on with the monotonic clock.
void advance_clock(SoundStream* s, int64_t callback_ns, int frames, int requested) {
    if (s->ended) return;
    int64_t position = frames_to_us(s->handed);
    s->handed += frames;
    s->ended = frames < requested;
    s->anchor.store({position, callback_ns, s->ended ? uncapped : frames_to_us(device_buffer_frames)});
}

void SDLCALL audio_callback(void*, Uint8* stream, int len) {
    int64_t callback_ns = now_ns();
    std::memset(stream, 0, static_cast<size_t>(len));
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int samples = len / 2;
    constexpr int chunk = static_cast<int>(sizeof mix_scratch / sizeof mix_scratch[0]);
    std::array<int, max_channels> given = {};
    for (int done = 0; done < samples; done += chunk) {
        int n = std::min(chunk, samples - done);
        for (int c = 0; c < channel_count; ++c)
            if (channels[c]) given[c] += mix_stream(channels[c], out + done, n);
    }
    for (int c = 0; c < channel_count; ++c)
        if (channels[c]) advance_clock(channels[c], callback_ns, given[c] / device_channels, samples / device_channels);
}

// Reads a stream's clock on the main thread: never less than an earlier read.
int32_t clock_ms(SoundStream* s) {
    PlayAnchor::Value a = s->anchor.load();
    int64_t elapsed_us = std::clamp<int64_t>((now_ns() - a.at_ns) / 1000, 0, a.cap_us);
    int64_t ms = (a.position_us + elapsed_us) / 1000;
    s->last_read = static_cast<int32_t>(std::clamp<int64_t>(ms, s->last_read, INT32_MAX));
    return s->last_read;
}

// ov_fopen gives -1 when the file did not open, and a Vorbis error after.
std::string open_failure(int result) {
    switch (result) {
    case -1: return std::strerror(errno);
    case OV_ENOTVORBIS: return "not an Ogg Vorbis stream";
    case OV_EBADHEADER: return "bad Vorbis header";
    case OV_EVERSION: return "unsupported Vorbis version";
    default: return "cannot read the Vorbis stream";
    }
}

// From now on the stream's clock follows the monotonic clock from where it stands.
void run_free(SoundStream* s) { s->anchor.store({int64_t(clock_ms(s)) * 1000, now_ns(), uncapped}); }

}  // namespace

// SDL chooses the system's output itself; the output type has nothing to select.
void snd_set_output(int32_t) {}

bool snd_init(int32_t mix_rate, int32_t channel_total, uint32_t) {
    if (device) return true;
    if (!audio_inited) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            init_error = SDL_GetError();
            return false;
        }
        audio_inited = true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = mix_rate;
    want.format = AUDIO_S16SYS;
    want.channels = device_channels;
    want.samples = 1024;
    want.callback = audio_callback;
    channel_count = std::clamp(channel_total, 1, max_channels);
    SDL_AudioSpec have;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        init_error = SDL_GetError();
        return false;
    }
    // No changes allowed: SDL converts to the hardware itself, and the callback
    // always fills one whole obtained buffer. The rate is the one asked for,
    // or SDL's default when none was asked.
    device_rate = have.freq;
    device_format = have.format;
    device_buffer_frames = have.samples;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Playing streams keep their clocks; they only fall silent.
void snd_close() {
    if (device) {
        SDL_CloseAudioDevice(device);  // the audio thread has ended when this returns
        device = 0;
        device_rate = 0;
        device_format = 0;
    }
    for (SoundStream*& s : channels) {
        if (s) run_free(s);
        s = nullptr;
    }
    if (audio_inited) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_inited = false;
    }
}

std::string snd_init_error() { return init_error; }

SoundStream* snd_stream_open_file(const std::string& name, uint32_t, int32_t) {
    SoundStream* s = new SoundStream;
    std::memset(&s->vorbis, 0, sizeof s->vorbis);
    const std::string path = path_resolve(name);
    int result = ov_fopen(path.c_str(), &s->vorbis);
    s->opened = result == 0;
    if (!s->opened) {
        // The stream still plays, silently, so the show keeps its time; say why.
        std::fprintf(stderr, "Sound warning: cannot open \"%s\" (%s): %s; it plays silently\n", name.c_str(),
                     path.c_str(), open_failure(result).c_str());
        std::fflush(stderr);
    }
    s->next = all_streams;
    all_streams = s;
    return s;
}

// A stream already playing goes on as it is, so its clock never jumps back.
// One that will not be heard (no device, no file, no free channel) runs on the
// monotonic clock from 0; one that will be heard holds 0 until the first
// callback hands it to the device.
void snd_stream_play(int32_t channel, SoundStream* stream) {
    if (!stream || stream->started) return;
    stream->started = true;
    if (!device || !stream->opened) {
        stream->anchor.store({0, now_ns(), uncapped});
        return;
    }
    stream->anchor.store({0, now_ns(), 0});  // before the audio thread can see the stream
    SDL_LockAudioDevice(device);
    if (channel < 0 || channel >= channel_count || channels[channel]) {
        auto free_slot = std::find(channels.begin(), channels.begin() + channel_count, nullptr);
        channel = free_slot == channels.begin() + channel_count ? -1 : static_cast<int32_t>(free_slot - channels.begin());
    }
    if (channel >= 0) channels[channel] = stream;
    SDL_UnlockAudioDevice(device);
    if (channel < 0) stream->anchor.store({0, now_ns(), uncapped});
}

int32_t snd_stream_get_time(SoundStream* stream) {
    if (!stream || !stream->started) return 0;
    return clock_ms(stream);
}

int32_t snd_device_rate() { return device_rate; }

bool snd_device_takes_native_16_bit() { return device_format == AUDIO_S16SYS; }
