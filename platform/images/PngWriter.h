#pragma once
// PNG pictures written through libpng: 8 bits a sample, RGB, or RGBA when a transparent
// colour is given (alpha 0 for pixels of exactly that colour, 255 for all others); no
// interlace; rows top to bottom. The file is replaced atomically: a failed write leaves the
// old file as it was and raises ImageError.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace corvanel
{

// The transparent-colour value that means "none": the picture is written as RGB.
inline constexpr std::uint32_t NoTransparentColor = 0x1FFFFFFF;

// The pixel rows libpng is given: height rows of width * bytesPerPixel bytes each, without
// padding, top row first, red-green-blue(-alpha). transparentColor's low 24 bits are an RGB
// colour (0xRRGGBB) unless it is NoTransparentColor.
struct PngPixels {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;
    QByteArray bytes;
};
PngPixels ToPngPixels(const QImage &bitmap, std::uint32_t transparentColor);

// Writes the bitmap as a PNG file. compressionLevel -1 keeps libpng's default (0..9 otherwise).
// Failures raise ImageError: "Error Opening File <name>!" when the file cannot be created,
// "Error Writing PNG File!" when libpng or the disk fails after that.
void SaveBitmapToPng(const QString &fileName, const QImage &bitmap,
                     std::uint32_t transparentColor = NoTransparentColor, int compressionLevel = -1);

} // namespace corvanel
