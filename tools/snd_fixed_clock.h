// The sound library as the frame tools and some tests link it in place of the
// real one: no audio device, no decoding, and a music clock the program sets.
#pragma once

#include <cstdint>

// Every clock read, of any stream or none, returns this time from now on (0
// until the first call).
void snd_fixed_clock_set(int32_t time);
