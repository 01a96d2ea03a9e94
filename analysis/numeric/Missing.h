#pragma once
// The number that stands for "no value": a statistic that cannot be computed, an empty double
// field. The store and the numeric library share this one definition.

namespace corvanel
{

inline constexpr double MissingDouble = -1.66e308;

} // namespace corvanel
