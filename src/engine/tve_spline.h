// Cubic Hermite interpolation, the only interpolation of camera paths.
#pragma once

// The segment from p0 to p1 with tangents p1 - p0 and p2 - p1, in extended
// precision, rounded once to float.
float spline_hermite(float p0, float p1, float p2, float t);
