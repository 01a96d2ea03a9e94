#pragma once
// The program's fixed palette of 20 cluster colours (dendrograms, scaling maps).

#include <QColor>

namespace corvanel
{

// The colour of the whole part of x (towards zero) modulo 20; a negative remainder gives the
// first colour.
QColor PaletteColor(double x);

} // namespace corvanel
