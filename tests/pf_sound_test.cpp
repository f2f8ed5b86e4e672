// Tests of the sound library: the music clock with and without an audio
// device, and the soundtrack actually reaching the output through SDL's disk
// audio driver, which writes what it plays to a file.
#include "platform/pf_sound.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/test_support.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

long long ms_since(SteadyClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

// A sine tone as an Ogg Vorbis stream, the same on every channel; a chained
// file is such streams one after the other, each with its own serial number.
// Audio pages end after about page_bytes (a pure tone packs into few pages).
std::vector<uint8_t> encode_sine(int rate, double frequency, double amplitude, double seconds, int channels = 1,
                                 int serial = 1, int page_bytes = 4096) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    std::vector<uint8_t> out;
    auto append_page = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) append_page(og);

    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout_fill(&os, &og, page_bytes)) append_page(og);
            }
        }
    };
    int total = static_cast<int>(rate * seconds);
    for (int done = 0; done < total;) {
        int n = std::min(1024, total - done);
        float** buffer = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * (done + i) / rate));
        vorbis_analysis_wrote(&vd, n);
        done += n;
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) append_page(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// The Ogg pages of a stream, each as its bytes.
std::vector<std::vector<uint8_t>> split_pages(const std::vector<uint8_t>& ogg) {
    std::vector<std::vector<uint8_t>> pages;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        if (std::memcmp(&ogg[at], "OggS", 4) != 0) throw std::runtime_error("not at a page");
        size_t segments = ogg[at + 26], size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += ogg[at + 27 + i];
        pages.emplace_back(ogg.begin() + at, ogg.begin() + at + size);
        at += size;
    }
    return pages;
}

// Sets an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// Over a wait of `ms`, the clock advances by the real time between its reads.
void expect_follows_real_time(SoundStream* stream, int ms) {
    SteadyClock::time_point before_first = SteadyClock::now();
    int32_t first = snd_stream_get_time(stream);
    SteadyClock::time_point after_first = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    long long least = ms_since(after_first);
    int32_t second = snd_stream_get_time(stream);
    long long most = ms_since(before_first);
    EXPECT_GE(second - first, least - 2);
    EXPECT_LE(second - first, most + 2);
}

class SoundTest : public ::testing::Test {
protected:
    SoundTest() : chdir_(dir_.path()) {}
    ScopedTempDir dir_;
    ScopedChdir chdir_;
};

// No device was opened in this test: the stream of a missing file plays
// silently and its clock is the monotonic clock since the play call.
TEST_F(SoundTest, ClockStartsAtPlayAndFollowsRealTime) {
    SoundStream* stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(snd_stream_get_time(stream), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(snd_stream_get_time(stream), 0) << "the clock runs only from the play call";

    SteadyClock::time_point before_play = SteadyClock::now();
    snd_stream_play(0, stream);
    SteadyClock::time_point after_play = SteadyClock::now();
    EXPECT_LE(snd_stream_get_time(stream), ms_since(before_play));

    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    long long low = ms_since(after_play);
    int32_t t = snd_stream_get_time(stream);
    long long high = ms_since(before_play);
    EXPECT_GE(t, low);
    EXPECT_LE(t, high);
}

TEST_F(SoundTest, ClockNeverGoesBackAndMovesInMilliseconds) {
    SoundStream* stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    snd_stream_play(0, stream);
    int32_t previous = snd_stream_get_time(stream);
    int32_t smallest_step = INT32_MAX;
    SteadyClock::time_point start = SteadyClock::now();
    while (ms_since(start) < 200) {
        int32_t t = snd_stream_get_time(stream);
        ASSERT_GE(t, previous);
        if (t != previous) smallest_step = std::min(smallest_step, t - previous);
        previous = t;
    }
    // An audio-buffer clock would step by about 23 ms; a busy machine may
    // starve this loop, but while it runs it sees the clock move by one.
    EXPECT_EQ(smallest_step, 1);
    // A second play call does not restart the clock: it neither goes back nor
    // stands still until real time catches up with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    snd_stream_play(0, stream);
    EXPECT_GE(snd_stream_get_time(stream), previous);
    expect_follows_real_time(stream, 100);
}

TEST_F(SoundTest, UnplayedAndNullStreamsReadZero) {
    EXPECT_EQ(snd_stream_get_time(nullptr), 0);
    snd_stream_play(0, nullptr);  // must not crash
    EXPECT_EQ(snd_stream_get_time(snd_stream_open_file("missing.ogg", 0x20000, 0)), 0);
}

TEST_F(SoundTest, FailedInitReportsFalseAndClockRunsAfterClose) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    snd_set_output(1);
    EXPECT_FALSE(snd_init(44100, 4, 0));
    snd_close();
    SoundStream* stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    snd_stream_play(0, stream);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_GE(snd_stream_get_time(stream), 40);
}

// Reads the disk driver's output: interleaved signed 16-bit stereo.
std::vector<int16_t> read_samples(const std::string& path) {
    std::vector<uint8_t> bytes = read_bytes(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// A 22050 Hz mono file must reach the 44100 Hz stereo device converted: the
// same pitch, the same level, on both sides.
TEST_F(SoundTest, SoundtrackPlaysThroughTheDevice) {
    write_bytes(dir_.file("Data/SoundTrack.ogg"), encode_sine(22050, 441.0, 0.5, 2.0));
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", dir_.file("out.raw"));
    snd_set_output(1);
    ASSERT_TRUE(snd_init(44100, 4, 0));
    // The mixer writes native 16-bit samples; a device opened in another
    // format would play them as noise (the disk driver takes any format as is).
    EXPECT_TRUE(snd_device_takes_native_16_bit());
    // The device plays a while before the stream: that is exact silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SoundStream* stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    snd_stream_play(0, stream);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    snd_close();

    std::vector<int16_t> samples = read_samples(dir_.file("out.raw"));
    const size_t silent = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }) - samples.begin();
    EXPECT_GE(silent, 2048u) << "a buffer of silence before the stream";
    size_t first = 0;
    while (first < samples.size() && std::abs(samples[first]) < 2000) ++first;
    first &= ~size_t(1);
    const size_t frames = 8820;  // 0.2 s after the tone begins
    ASSERT_GE(samples.size(), first + 2 * (frames + 4410)) << "too little output";
    int crossings = 0, peak = 0, side_difference = 0;
    for (size_t f = 4410; f < 4410 + frames; ++f) {
        int left = samples[first + 2 * f], right = samples[first + 2 * f + 1];
        int next = samples[first + 2 * (f + 1)];
        if ((left < 0) != (next < 0)) ++crossings;
        peak = std::max(peak, std::abs(left));
        side_difference = std::max(side_difference, std::abs(left - right));
    }
    EXPECT_NEAR(crossings / 2.0 / 0.2, 441.0, 15.0);
    EXPECT_NEAR(peak, 0.5 * 32767, 0.1 * 32767);
    EXPECT_LE(side_difference, 1);
}

// The disk driver writes each buffer as the callback hands it over, so the
// bytes in its file are what the device was given; the listener hears that
// less the one buffer the device holds (1024 frames of 4 bytes each).
struct DiskRate {
    int rate;
    double bytes_per_ms() const { return rate * 4 / 1000.0; }
    double buffer_ms() const { return 1024 * 1000.0 / rate; }
};
constexpr DiskRate rate_asked{44100};

// The audio device the sound library opened and plays: SDL numbers the devices
// it opens, and only one plays here.
SDL_AudioDeviceID playing_device() {
    for (SDL_AudioDeviceID id = 1; id < 64; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

// Holds the device's audio thread out of its callback, as a stalled system
// would, for the scope.
class StalledAudioThread {
public:
    StalledAudioThread() : device_(playing_device()) {
        EXPECT_NE(device_, 0u) << "no device plays";
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~StalledAudioThread() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }

private:
    SDL_AudioDeviceID device_;
};

class DiskDeviceTest : public SoundTest {
protected:
    DiskDeviceTest() : driver_("SDL_AUDIODRIVER", "disk"), out_("SDL_DISKAUDIOFILE", dir_.file("out.raw")) {}
    ~DiskDeviceTest() override { snd_close(); }

    void start_device(int32_t mix_rate = rate_asked.rate) {
        snd_set_output(1);
        ASSERT_TRUE(snd_init(mix_rate, 4, 0));
    }
    double written_ms(const DiskRate& disk = rate_asked) const {
        std::error_code error;
        auto bytes = std::filesystem::file_size(dir_.file("out.raw"), error);
        return error ? 0 : bytes / disk.bytes_per_ms();
    }

private:
    ScopedEnv driver_, out_;
};

// One clock read between two looks at the driver's file.
struct Reading {
    const char* when;
    double written_before_ms;
    int32_t clock;
    double written_after_ms;
    SteadyClock::time_point at;
};

// Where the stream's sound begins in the driver's file, in ms: its first
// buffer with sound (the device writes whole buffers of 4096 bytes).
double stream_start_ms(const std::vector<int16_t>& samples, const DiskRate& disk) {
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    return static_cast<double>(first * 2 / 4096 * 4096) / disk.bytes_per_ms();
}

// The readings of a stream played from start_ms of the driver's file against
// what the driver wrote around each.
void expect_clock_follows_the_sound(const std::vector<Reading>& readings, double start_ms, const DiskRate& disk) {
    // The listener hears what was written less the buffer the device holds.
    // The file's stdio buffer may keep the newest buffer back, and the clock
    // may run one buffer past the last callback: so a read lies at most two
    // buffers ahead of the bytes seen after it, and never behind those before.
    int32_t previous = 0;
    for (const Reading& r : readings) {
        SCOPED_TRACE(testing::Message() << r.when << ": clock " << r.clock << ", written " << r.written_before_ms
                                        << " to " << r.written_after_ms << " ms, the stream from " << start_ms);
        EXPECT_GE(r.clock, previous) << "the clock went back";
        EXPECT_GE(r.clock, r.written_before_ms - start_ms - disk.buffer_ms() - 5);
        EXPECT_LE(r.clock, r.written_after_ms - start_ms + disk.buffer_ms() + 4);
        previous = r.clock;
    }
    EXPECT_GE(previous, 500) << "the stream played on";

    // While it plays the clock keeps the pace of real time: a device that
    // plays faster than the rate asked for runs it ahead. A starved audio
    // thread only slows it; one buffer of run-on between callbacks is allowed.
    const Reading* first_sound = nullptr;
    const Reading* last_playing = nullptr;
    for (const Reading& r : readings) {
        if (std::strcmp(r.when, "playing") != 0) continue;
        if (!first_sound && r.clock > 0) first_sound = &r;
        last_playing = &r;
    }
    ASSERT_NE(first_sound, nullptr);
    const double real_ms =
        std::chrono::duration<double, std::milli>(last_playing->at - first_sound->at).count();
    EXPECT_LE(last_playing->clock - first_sound->clock, real_ms * 1.02 + disk.buffer_ms());

    // Between callbacks the clock moves on in milliseconds: while the audio
    // thread runs, reads fall between the positions callbacks give (a clock
    // that only steps at callbacks gives none; on a loaded machine a late
    // callback holds many reads at the cap, which is a callback's position).
    auto at_a_callback = [&disk](int32_t ms) {
        int64_t n = int64_t(ms) * disk.rate / 1024000;
        for (int64_t k = n; k <= n + 1; ++k)
            if (k * 1024 * 1000 / disk.rate == ms) return true;
        return false;
    };
    int between = 0;
    for (const Reading& r : readings) between += std::strcmp(r.when, "audio thread held") != 0 && !at_a_callback(r.clock);
    EXPECT_GE(between, 5);
}

// At the rate asked for, and at SDL's default rate when the library asks for
// none: the clock counts the frames at the rate the device plays them.
TEST_F(DiskDeviceTest, ClockIsThePositionOfTheSoundHeard) {
    struct Case {
        const char* name;
        int32_t mix_rate;
        DiskRate disk;
    };
    const Case cases[] = {{"44100 asked", 44100, {44100}}, {"SDL's default of 32000", 0, {32000}}};
    ScopedEnv default_rate("SDL_AUDIO_FREQUENCY", "32000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_.file("out.raw"));
        write_bytes(dir_.file("data/soundtrack.ogg"), encode_sine(44100, 300.0, 0.3, 4.0));
        start_device(c.mix_rate);
        ASSERT_EQ(snd_device_rate(), c.disk.rate);
        SoundStream* stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
        // The clock holds 0 until the device has been handed the stream's first buffer.
        {
            StalledAudioThread stalled;
            snd_stream_play(0, stream);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(snd_stream_get_time(stream), 0);
        }

        std::vector<Reading> readings;
        auto read_for = [&](int ms, const char* when) {
            SteadyClock::time_point start = SteadyClock::now();
            while (ms_since(start) < ms) {
                double before = written_ms(c.disk);
                int32_t t = snd_stream_get_time(stream);
                readings.push_back({when, before, t, written_ms(c.disk), SteadyClock::now()});
                std::this_thread::sleep_for(std::chrono::milliseconds(7));
            }
        };
        read_for(1000, "playing");
        // A stalled audio thread holds the clock where the sound stands.
        {
            StalledAudioThread stalled;
            read_for(1000, "audio thread held");
        }
        read_for(400, "after the hold");
        snd_close();
        expect_clock_follows_the_sound(readings, stream_start_ms(read_samples(dir_.file("out.raw")), c.disk), c.disk);
    }
}

std::vector<uint8_t> first_half(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Streams that will not be heard to the end go on with the monotonic clock
// while the device plays: from 0 when nothing can be played, from the end of
// the sound when the stream runs out; only a missing or foreign file warns.
TEST_F(DiskDeviceTest, StreamsNotHeardRunOnRealTime) {
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> file;
        int32_t least_ms;  // the clock 600 ms after the play call; -1: the real time since then
        const char* warning;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, -1,
         "Sound warning: cannot open \"data\\soundtrack.ogg\" (data/soundtrack.ogg): No such file or directory; "
         "it plays silently\n"},
        {"not Ogg Vorbis", std::vector<uint8_t>(5000, 0x5A), -1,
         "Sound warning: cannot open \"data\\soundtrack.ogg\" (data/soundtrack.ogg): not an Ogg Vorbis stream; "
         "it plays silently\n"},
        // 0.3 s of sound, the last part-buffer of it counted from its start, then
        // the monotonic clock; a busy machine may play it slower than real time.
        {"shorter than the wait", encode_sine(44100, 300.0, 0.3, 0.3), 275, ""},
        // Damaged files as a broken copy leaves them: empty, and cut in the
        // middle (what is left of its 3 s is heard, still playing at 600 ms).
        {"empty file", std::vector<uint8_t>{}, -1,
         "Sound warning: cannot open \"data\\soundtrack.ogg\" (data/soundtrack.ogg): not an Ogg Vorbis stream; "
         "it plays silently\n"},
        {"cut to half", first_half(encode_sine(44100, 300.0, 0.3, 3.0)), 275, ""},
    };
    start_device();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_.file("data"));
        if (c.file) write_bytes(dir_.file("data/soundtrack.ogg"), *c.file);
        testing::internal::CaptureStderr();
        SoundStream* stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
        SteadyClock::time_point before_play = SteadyClock::now();
        snd_stream_play(-1, stream);
        SteadyClock::time_point after_play = SteadyClock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        long long low = ms_since(after_play);
        int32_t t = snd_stream_get_time(stream);
        long long high = ms_since(before_play);
        EXPECT_GE(t, c.least_ms < 0 ? low - 2 : c.least_ms);
        EXPECT_LE(t, high + 10);

        expect_follows_real_time(stream, 300);
    }
}

// Four channels: a fifth stream is not heard and keeps real time.
TEST_F(DiskDeviceTest, StreamWithoutAChannelRunsOnRealTime) {
    write_bytes(dir_.file("data/soundtrack.ogg"), encode_sine(44100, 300.0, 0.3, 3.0));
    start_device();
    for (int32_t channel = 0; channel < 4; ++channel)
        snd_stream_play(channel, snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0));
    // Asked for a taken channel or for one past the last, it finds none free.
    SoundStream* fifth = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    SoundStream* sixth = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    StalledAudioThread stalled;  // a stalled audio thread holds only the streams it plays
    snd_stream_play(0, fifth);
    snd_stream_play(4, sixth);
    expect_follows_real_time(fifth, 200);
    expect_follows_real_time(sixth, 100);
}

// Closing the library silences a playing stream; its clock runs on from
// where it stood.
TEST_F(DiskDeviceTest, ClosedDeviceLeavesTheClockRunning) {
    write_bytes(dir_.file("data/soundtrack.ogg"), encode_sine(44100, 300.0, 0.3, 3.0));
    start_device();
    SoundStream* stream = snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0);
    snd_stream_play(0, stream);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    snd_close();
    EXPECT_GE(snd_stream_get_time(stream), 150);
    expect_follows_real_time(stream, 300);
}

// Pitch and level of the left side of a stretch of the device output (stereo
// frames from `from`), and how far the right side strays from it.
struct Tone {
    double frequency;
    int peak, side_difference;
};
Tone tone_at(const std::vector<int16_t>& samples, size_t from, size_t frames) {
    if (samples.size() < 2 * (from + frames + 1)) throw std::runtime_error("too little output");
    int crossings = 0, peak = 0, side_difference = 0;
    for (size_t f = from; f < from + frames; ++f) {
        int left = samples[2 * f], right = samples[2 * f + 1], next = samples[2 * (f + 1)];
        if ((left < 0) != (next < 0)) ++crossings;
        peak = std::max(peak, std::abs(left));
        side_difference = std::max(side_difference, std::abs(left - right));
    }
    return {crossings / 2.0 * 44100 / frames, peak, side_difference};
}

// Stereo frames of the output from the first to the last loud one, and the
// longest run of quiet frames between them.
struct Sounding {
    size_t first, last, longest_quiet;
};
Sounding sounding(const std::vector<int16_t>& samples) {
    Sounding s{0, 0, 0};
    bool found = false;
    size_t quiet = 0;
    for (size_t f = 0; f < samples.size() / 2; ++f) {
        bool loud = std::abs(samples[2 * f]) >= 2000;
        if (!found && !loud) continue;
        if (!found) s.first = f;
        found = true;
        if (loud) {
            s.longest_quiet = std::max(s.longest_quiet, quiet);
            s.last = f;
            quiet = 0;
        } else if (std::abs(samples[2 * f]) < 200) {
            ++quiet;
        } else {
            quiet = 0;
        }
    }
    if (!found) throw std::runtime_error("no sound in the output");
    return s;
}

// Waits until the driver has written `ms` of output to path (a loaded machine
// may play slower than real time), for 10 s at most.
void wait_for_output(const std::string& path, double ms) {
    SteadyClock::time_point start = SteadyClock::now();
    std::error_code error;
    while (ms_since(start) < 10000) {
        auto bytes = std::filesystem::file_size(path, error);
        if (!error && bytes / rate_asked.bytes_per_ms() >= ms) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A page lost from the middle of the file is a gap in the data: the sound
// goes on right after it, with no silence where the page was.
TEST_F(DiskDeviceTest, LostPageIsSkippedWithoutSilence) {
    std::vector<std::vector<uint8_t>> pages = split_pages(encode_sine(44100, 441.0, 0.5, 2.0, 1, 1, 256));
    ASSERT_GE(pages.size(), 8u);
    std::vector<uint8_t> holed;
    for (size_t i = 0; i < pages.size(); ++i)
        if (i != pages.size() / 2) holed.insert(holed.end(), pages[i].begin(), pages[i].end());
    write_bytes(dir_.file("data/soundtrack.ogg"), holed);
    start_device();
    snd_stream_play(0, snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0));
    wait_for_output(dir_.file("out.raw"), 2400);
    snd_close();

    std::vector<int16_t> samples = read_samples(dir_.file("out.raw"));
    Sounding s = sounding(samples);
    EXPECT_LE(s.longest_quiet, 8u) << "silence inside the stream";
    // The lost page's sound is gone, the rest plays in full.
    EXPECT_LT(s.last - s.first, 2 * 44100u - 1000);
    EXPECT_GT(s.last - s.first, 2 * 44100u - 44100 / 2);
    EXPECT_NEAR(tone_at(samples, s.last - 8820, 4410).frequency, 441.0, 15.0);
}

// A chained file whose second stream has another rate or channel count: each
// stream is converted from its own format, so both play at their own pitch
// and length, on both sides.
TEST_F(DiskDeviceTest, ChainedStreamsPlayEachInItsOwnFormat) {
    struct Link {
        int rate, channels;
    };
    struct Case {
        const char* name;
        Link first, second;
    };
    const Case cases[] = {
        {"rate 22050 then 44100", {22050, 1}, {44100, 1}},
        {"rate 44100 then 22050", {44100, 2}, {22050, 2}},
        {"mono then stereo", {22050, 1}, {22050, 2}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> chained = encode_sine(c.first.rate, 441.0, 0.5, 1.0, c.first.channels, 1, 256);
        std::vector<uint8_t> second = encode_sine(c.second.rate, 882.0, 0.3, 1.0, c.second.channels, 2, 256);
        chained.insert(chained.end(), second.begin(), second.end());
        write_bytes(dir_.file("data/soundtrack.ogg"), chained);
        const std::string out = dir_.file("chain" + std::to_string(run++) + ".raw");
        ScopedEnv out_file("SDL_DISKAUDIOFILE", out);
        start_device();
        snd_stream_play(0, snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0));
        wait_for_output(out, 2400);
        snd_close();

        std::vector<int16_t> samples = read_samples(out);
        Sounding s = sounding(samples);
        EXPECT_NEAR(double(s.last - s.first), 2 * 44100.0, 44100 * 0.05) << "the two streams' length";
        Tone first = tone_at(samples, s.first + 4410, 8820);
        Tone later = tone_at(samples, s.first + 44100 + 4410, 8820);
        EXPECT_NEAR(first.frequency, 441.0, 15.0);
        EXPECT_NEAR(first.peak, 0.5 * 32767, 0.1 * 32767);
        EXPECT_NEAR(later.frequency, 882.0, 15.0);
        EXPECT_NEAR(later.peak, 0.3 * 32767, 0.1 * 32767);
        EXPECT_LE(first.side_difference, 1);
        EXPECT_LE(later.side_difference, 1);
    }
}

// The program never closes the library: leaving with the device running and
// the stream playing must end cleanly (no crash, no leak report).
TEST_F(SoundTest, ExitWithTheDeviceRunningIsClean) {
    write_bytes(dir_.file("data/soundtrack.ogg"), encode_sine(44100, 300.0, 0.3, 1.0));
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", dir_.file("exit.raw").c_str(), 1);
            if (!snd_init(44100, 4, 0)) std::exit(3);
            snd_stream_play(0, snd_stream_open_file("data\\soundtrack.ogg", 0x20000, 0));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            std::filesystem::remove_all(dir_.path());  // exit skips the fixture's clean-up
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
