/*
 * Gives each number a colour from a fixed table of twenty by its whole part, so equal cluster
 * numbers share a colour.
 */
#include "platform/charts/Palette.h"

#include <cmath>

namespace corvanel
{

QColor PaletteColor(double x)
{
    static const QRgb colours[20] = {
        qRgb(0, 183, 183), qRgb(255, 0, 0),    qRgb(0, 0, 255),     qRgb(0, 128, 0),     qRgb(255, 0, 255),
        qRgb(0, 255, 0),   qRgb(128, 0, 0),    qRgb(249, 210, 0),   qRgb(128, 0, 128),   qRgb(0, 0, 128),
        qRgb(128, 128, 0), qRgb(0, 128, 128),  qRgb(128, 128, 128), qRgb(0, 255, 255),   qRgb(245, 105, 75),
        qRgb(189, 2, 72),  qRgb(159, 88, 180), qRgb(255, 179, 102), qRgb(255, 128, 255), qRgb(0, 0, 0)};
    if (!std::isfinite(x))
        return QColor(colours[0]);
    // fmod keeps the value under 1e15 so the cast cannot overflow; 23.7 gives 23, index 3, and
    // -3.2 gives -3, index 0.
    const long long whole = static_cast<long long>(std::trunc(std::fmod(x, 1e15)));
    const long long number = whole % 20;
    return QColor(colours[number < 0 ? 0 : number]);
}

} // namespace corvanel
