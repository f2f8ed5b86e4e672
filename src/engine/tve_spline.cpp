// Cubic Hermite interpolation of one camera path field.
#include "engine/tve_spline.h"

float spline_hermite(float p0, float p1, float p2, float t) {
    // Every term in extended precision; the sum is rounded to float only once.
    const long double s = t;
    const long double s2 = s * s;
    const long double s3 = s2 * s;
    const long double h00 = 2 * s3 - 3 * s2 + 1;
    const long double h10 = s3 - 2 * s2 + s;
    const long double h01 = -2 * s3 + 3 * s2;
    const long double h11 = s3 - s2;
    const long double a = p0;
    const long double b = p1;
    const long double c = p2;
    return static_cast<float>(h00 * a + h10 * (b - a) + h01 * b + h11 * (c - b));
}
