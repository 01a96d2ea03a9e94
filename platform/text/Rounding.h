#pragma once
// Rounding as the program does it everywhere: to the nearest whole number, halves to
// the even neighbour; truncation goes towards zero.

#include <cmath>
#include <cstdint>

namespace corvanel
{

// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline std::int64_t Round(double x)
{
    const double r = std::nearbyint(x); // the default rounding mode is to nearest, ties to even
    return static_cast<std::int64_t>(r);
}

// Whole part, towards zero.
inline std::int64_t Trunc(double x)
{
    return static_cast<std::int64_t>(std::trunc(x));
}

} // namespace corvanel
