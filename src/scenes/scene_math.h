// Arithmetic the scenes share, in extended precision as their formulas are computed.
#pragma once

#include <cmath>
#include "scenes/scene_math.h"

inline constexpr long double pi = 3.14159265358979323846264338327950288L;

// x - trunc(x): the fraction keeps the sign of x.
inline long double frac(long double x) { return x - std::trunc(x); }
