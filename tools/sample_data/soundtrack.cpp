// Additive synthesis of the soundtrack and its Vorbis encoding (libvorbisenc).
#include "soundtrack.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

#include "rng.h"

namespace {

// The same rate drives both the synthesis clock and the encoder settings, so the two stay in step.
constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;
constexpr double beat = 0.566;
// A part is exactly 32 beats: 0.566 × 32 = 18.112 seconds.
constexpr double part = 18.112;

// Chord roots (semitones above A2) and qualities, one chord per part.
struct Chord {
    int root;
    bool minor;
};
// Indexed by part_index % 8, so the progression repeats every eight parts.
const Chord chords[] = {{0, true}, {-4, false}, {3, false}, {-2, false}, {5, true}, {7, true}, {-4, false}, {-5, false}};

// Tuned from A at 110 Hz: +12 semitones gives 220 Hz.
double note_hz(int semitones) { return 110.0 * std::pow(2.0, semitones / 12.0); }

double kick(double t) {
    // The kick lasts only 0.35 s; by then its envelope e^(-9t) has dropped to about 0.043.
    if (t < 0 || t > 0.35) return 0;
    // The pitch falls from 120 Hz to 45 Hz; the phase is its integral.
    double phase = 2 * pi * (45 * t + 75 * (1 - std::exp(-t * 30)) / 30);
    return std::sin(phase) * std::exp(-t * 9);
}

// The pad of one part: three voices and the root an octave down, with a slow
// swell at the start of the part and a short fade at its end.
double pad(double t, int part_index, double part_t) {
    const Chord& c = chords[part_index % 8];
    int third = c.minor ? 3 : 4;
    // The swell reaches full level after 1.5 s (0.5 at part_t = 0.75), and the last 0.3 s of the
    // part ramps down to 0.
    double env = std::min(1.0, part_t / 1.5) * std::min(1.0, (part - part_t) / 0.3);
    double s = 0;
    for (int semis : {c.root, c.root + third, c.root + 7, c.root - 12}) {
        // Every voice is raised an octave, so a root of 0 sounds at 220 Hz and the "octave down"
        // note at 110 Hz; the 2.003 factor slightly detunes the added second harmonic.
        double f = note_hz(semis + 12);
        s += std::sin(2 * pi * f * t) + 0.3 * std::sin(2 * pi * f * 2.003 * t);
    }
    return s * env * 0.06;
}

}  // namespace

std::vector<int16_t> synthesize_track(double seconds) {
    size_t frames = size_t(seconds * rate);
    // Samples are interleaved as left, right, so each frame takes two entries.
    std::vector<int16_t> out(frames * 2);
    // A fixed seed makes the noise, and so the whole track, the same on every run.
    Rng rng(99);
    double hat_noise = 0, lp = 0;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / rate;
        int part_index = int(t / part);
        double part_t = t - part_index * part;
        double beat_t = std::fmod(t, beat);
        double half_t = std::fmod(t, beat / 2);
        // Noise through a one-pole high pass makes the hat.
        double white = rng.unit() * 2 - 1;
        lp += (white - lp) * 0.3;
        // lp is a one-pole low pass of the white noise; subtracting it from the noise leaves the
        // high-passed part.
        hat_noise = white - lp;
        // Drums start with the second part, at 18.112 s, and stop at 304 s, while the crash keeps
        // sounding on every part start from part 1 onward.
        bool drums = part_index >= 1 && t < 304;
        double k = drums ? 0.55 * kick(beat_t) : 0;
        double h = drums ? 0.12 * hat_noise * std::exp(-half_t * 60) : 0;
        double crash = part_index >= 1 ? 0.15 * white * std::exp(-part_t * 3) : 0;
        double p = pad(t, part_index, part_t);
        // A linear fade over the last 4 seconds: two seconds before the end the gain is 0.5.
        double fade = std::min(1.0, (seconds - t) / 4.0);
        // The hat is panned to the right (0.7 left, 1.3 right), and the pad is slightly quieter on
        // the right.
        double left = (k + h * 0.7 + crash + p) * fade, right = (k + h * 1.3 + crash + p * 0.9) * fade;
        // Clamping to ±1 and scaling by 30000 keeps every sample inside the int16 range.
        out[2 * i] = int16_t(std::lround(std::clamp(left, -1.0, 1.0) * 30000));
        out[2 * i + 1] = int16_t(std::lround(std::clamp(right, -1.0, 1.0) * 30000));
    }
    return out;
}

namespace {

void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> encode_vorbis(const std::vector<int16_t>& stereo, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality)) throw std::runtime_error("vorbis encoder refused its settings");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "soundtrack");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x746d766c);  // fixed serial: the same bytes every run

    std::vector<uint8_t> out;
    ogg_packet header, comments, codebooks;
    // Flushing right after queueing the three header packets puts them on pages ahead of any audio
    // page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) append_page(out, page);

    const size_t frames = stereo.size() / 2, chunk = 4096;
    for (size_t pos = 0;; pos += chunk) {
        // Once pos passes the last frame, n becomes 0, so the loop always makes one extra pass;
        // with empty input that pass is also the first one.
        size_t n = pos < frames ? std::min(chunk, frames - pos) : 0;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) {
                // Dividing by 32768 maps int16 samples into [-1, 1).
                buf[0][i] = stereo[2 * (pos + i)] / 32768.0f;
                buf[1][i] = stereo[2 * (pos + i) + 1] / 32768.0f;
            }
        }
        vorbis_analysis_wrote(&vd, int(n));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) append_page(out, page);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page)) append_page(out, page);

    // The structures are released in the reverse order of their initialisation.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
