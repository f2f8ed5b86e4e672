// The judgement of rendered frames: statistics of the picture band between the
// letterbox bars, the search for frames that turn one flat colour or one hue
// while the frames around them do not (a camera inside a mesh), and the
// contrast of a caption against what lies behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 640x480 RGB frame as the GL reads it back: rows bottom-up, 3 bytes a pixel.
struct FramePixels {
    int width = 640;
    int height = 480;
    std::vector<uint8_t> rgb;
};

// The letterbox leaves rows 60 to 419 (either way up) to the picture.
inline constexpr int band_top = 60;
inline constexpr int band_bottom = 420;

struct BandStats {
    float hue_share = 0;   // largest share of the band within one 30-degree hue window
    float flat_share = 0;  // share of the band's middle near its median colour
    float luma_low = 0;    // 5th percentile of the band's luma, 0 to 1
    float luma_high = 0;   // 95th percentile
    float white_share = 0; // share of the band's middle at full white
};

// `kept` is the share of the picture that a designed fade to black or white
// leaves in the frame: differences of colour shrink with it, so the flat
// colour is judged with a tolerance shrunk alike.
BandStats band_stats(const FramePixels& frame, float kept = 1);

// The look a frame's band turns to when it is one thing: above 90 % one hue
// or one flat colour.
bool one_colour(const BandStats& s);
// Clearly varied: what a frame must be to count as "not one colour" beside a
// suspect one, so that a picture hovering at the limit is not flagged.
bool varied(const BandStats& s);

// Scenes that fade to black or to white by design.
enum class Fade { none, black, white };
// Below this share kept, a frame is the fade itself and is not judged; nor is
// a frame of a fade to white whose middle the glow has burnt to white.
inline constexpr float deep_fade = 0.15f;

// One rendered frame of the sweep. Frames of one scene or sub-scene are put in
// `order` (music time for a scene, sub-time for a sub-scene); two of them are
// neighbours when their orders are at most `gap` apart.
struct SweptFrame {
    int32_t t = 0;
    int32_t slot = 0;
    int32_t sub = -1;  // -1 for a scene that is not a container
    int32_t order = 0;
    int32_t gap = 0;
    Fade fade = Fade::none;
    float kept = 1;  // the share of the picture the scene's fade keeps
    BandStats stats;
};

struct FrameFault {
    int32_t t;          // the one-colour frame
    int32_t beside_t;   // a varied neighbour it stands out from
};

// Whether a frame is judged at all, or is its scene's designed fade.
bool judged(const SweptFrame& f);
// Every frame that is one colour in a run of such frames next to a varied
// frame of the same scene or sub-scene, except the designed fades.
std::vector<FrameFault> find_faults(std::vector<SweptFrame> frames);

// Relative luminance of an 8-bit sRGB colour, 0 to 1.
double relative_luminance(const uint8_t* rgb);

// Contrast of a caption: `with` and `without` are the same frame drawn with
// and without the caption; rows are top-down screen rows [row0, row1). The
// caption's pixels are those it changes; its colour is the median over the
// half it changes most, the background the worst of what lies behind the
// caption's box (its 90th percentile of luminance behind a light caption,
// its 10th behind a dark one). 0 when the caption changes nothing there.
double caption_contrast(const FramePixels& with, const FramePixels& without, int row0, int row1);

std::string describe(const BandStats& s);
