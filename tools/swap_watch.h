// Sees every frame the window layer presents, in a program that links this
// module: it takes the place of SDL's buffer swap and hands each call on.
#pragma once

#include <cstdint>

// Called right after each buffer swap while set; nullptr stops it.
void swap_watch_set(void (*after_swap)());
// The buffer swaps presented so far, which SDL does not count.
uint32_t swap_watch_presented();
