/*
 * Writes a QImage as an 8-bit RGB or RGBA PNG through libpng into a QSaveFile, so the target is
 * replaced only after the whole file was written. ToPngPixels converts the picture into unpadded
 * rows and, when a transparent colour is given, adds an alpha byte to each pixel. SaveBitmapToPng
 * builds libpng's row-pointer array into those bytes and calls writeRows, which sends libpng's
 * output to the QIODevice through writeData. Errors in libpng and short writes both long-jump back
 * into writeRows and become a false return, after which the save is cancelled and an ImageError
 * raised.
 */
#include "platform/images/PngWriter.h"

#include "platform/images/ImageError.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <png.h>

#include <csetjmp>
#include <vector>

namespace corvanel
{

namespace
{

// libpng's write callback: a short write is turned into png_error, which ends in onError and the
// long jump back to writeRows.
void writeData(png_structp png, png_bytep data, size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void flushData(png_structp) {}

// libpng reports errors by a long jump back to the set-up point; warnings are ignored.
void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Everything between setjmp and the last libpng call lives in plain C data, so the long jump
// of an error skips no destructor. Returns false when libpng failed.
bool writeRows(QIODevice *device, const PngPixels *pixels, png_bytep *rows, int compressionLevel)
{
    // Both structs are made before setjmp is armed, so an allocation failure here returns false
    // without any jump.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, device, writeData, flushData);
    // A negative level leaves libpng's own zlib level untouched; 0..9 is passed on as given.
    if (compressionLevel >= 0)
        png_set_compression_level(png, compressionLevel);
    // The colour type follows the row layout from ToPngPixels: four bytes a pixel mean RGBA, three
    // mean RGB.
    png_set_IHDR(png, info, png_uint_32(pixels->width), png_uint_32(pixels->height), 8,
                 pixels->bytesPerPixel == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_write_flush(png);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

PngPixels ToPngPixels(const QImage &bitmap, std::uint32_t transparentColor)
{
    PngPixels p;
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
    p.width = rgb.width();
    p.height = rgb.height();
    // Any value other than NoTransparentColor adds alpha, even one with bits set above the low 24;
    // only those low 24 bits take part in the comparison.
    const bool alpha = transparentColor != NoTransparentColor;
    p.bytesPerPixel = alpha ? 4 : 3;
    // height rows of width * bytesPerPixel bytes without padding: a 10 by 4 picture with alpha
    // takes 160 bytes.
    p.bytes.resize(qsizetype(p.width) * p.height * p.bytesPerPixel);
    const std::uint32_t key = transparentColor & 0xFFFFFF;
    auto *out = reinterpret_cast<unsigned char *>(p.bytes.data());
    for (int y = 0; y < p.height; ++y) {
        const uchar *in = rgb.constScanLine(y); // rows of QImage are padded to 4 bytes
        for (int x = 0; x < p.width; ++x) {
            const uchar r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
            *out++ = r;
            *out++ = g;
            *out++ = b;
            // Opaque unless the pixel equals the key exactly: with key 0xFF00FF the pixel (255, 0,
            // 255) gets alpha 0 and (255, 0, 254) gets 255.
            if (alpha)
                *out++ = ((std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b) == key ? 0 : 255;
        }
    }
    return p;
}

void SaveBitmapToPng(const QString &fileName, const QImage &bitmap, std::uint32_t transparentColor,
                     int compressionLevel)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        throw ImageError(QCoreApplication::translate("PngWriter", "Error Writing PNG File!"));
    const PngPixels pixels = ToPngPixels(bitmap, transparentColor);
    std::vector<png_bytep> rows(size_t(pixels.height));
    const qsizetype stride = qsizetype(pixels.width) * pixels.bytesPerPixel;
    // libpng takes rows as non-const pointers; each row starts stride bytes after the one before,
    // since ToPngPixels leaves no padding.
    auto *base = reinterpret_cast<png_bytep>(const_cast<char *>(pixels.bytes.constData()));
    for (int i = 0; i < pixels.height; ++i)
        rows[size_t(i)] = base + i * stride;

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ImageError(QCoreApplication::translate("PngWriter", "Error Opening File ") + fileName +
                         QStringLiteral("!"));
    // commit is reached only when libpng succeeded; on either failure the temporary file is
    // dropped and the old file stays as it was.
    if (!writeRows(&file, &pixels, rows.data(), compressionLevel) || !file.commit()) {
        file.cancelWriting();
        throw ImageError(QCoreApplication::translate("PngWriter", "Error Writing PNG File!"));
    }
}

} // namespace corvanel
