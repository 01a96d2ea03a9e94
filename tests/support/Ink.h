#pragma once
// Reading drawn text back from a picture. Text is anti-aliased: a glyph's pixels mix its colour
// with the paper under it, by how much of each pixel the glyph covers, and that depends on the
// font and its rendering. So a test asks for pixels that are a mix of the two with at least
// `coverage` of the ink, never for one pixel of the exact colour.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cmath>

namespace testutil
{

// Whether the pixel is the ink laid over the paper, at least `coverage` of it: it lies near the
// line from the paper's colour to the ink's (a little off it for rounding and gamma), at least
// `coverage` of the way along.
inline bool isInk(QRgb pixel, const QColor &ink, const QColor &paper, double coverage = 0.4)
{
    const double d[3] = {double(ink.red() - paper.red()), double(ink.green() - paper.green()),
                         double(ink.blue() - paper.blue())};
    const double p[3] = {double(qRed(pixel) - paper.red()), double(qGreen(pixel) - paper.green()),
                         double(qBlue(pixel) - paper.blue())};
    const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (length2 == 0)
        return false;
    const double along = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length2;
    double off2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double o = p[i] - along * d[i];
        off2 += o * o;
    }
    const double tolerance = 0.2 * std::sqrt(length2) + 8;
    return along >= coverage && along <= 1.05 && off2 <= tolerance * tolerance;
}

// The pixels of the rectangle (clipped to the picture) that are the ink over the paper.
inline int inkCount(const QImage &image, const QRect &rect, const QColor &ink,
                    const QColor &paper = Qt::white, double coverage = 0.4)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += isInk(image.pixel(x, y), ink, paper, coverage) ? 1 : 0;
    return n;
}

} // namespace testutil
