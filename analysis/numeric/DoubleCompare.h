#pragma once
// Exact comparisons of two doubles (no tolerance). The sorts of the row matrices use them so
// that the order of equal keys is decided in one place.

namespace corvanel
{

inline bool DoubleGreater(double a, double b)
{
    return a > b;
}
inline bool DoubleLess(double a, double b)
{
    return a < b;
}
inline bool DoubleEqual(double a, double b)
{
    return a == b;
}
inline bool DoubleNotEqual(double a, double b)
{
    return a != b;
}

} // namespace corvanel
