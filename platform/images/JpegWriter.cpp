/*
 * Encodes a QImage as JPEG bytes through libjpeg's in-memory destination and writes them to a file
 * with ReplaceFileAtomically. EncodeJpeg checks the picture, converts it to packed 24-bit RGB,
 * clamps the quality and passes raw rows to encode. encode turns libjpeg's fatal errors into a
 * false return through setjmp and longjmp. SaveJpeg only adds the file step, and every failure
 * ends in an ImageError with a translated message.
 */
#include "platform/images/JpegWriter.h"

#include "platform/images/ImageError.h"
#include "platform/text/AtomicFile.h"

#include <QCoreApplication>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace corvanel
{

namespace
{

// The jpeg_error_mgr comes first, so the error pointer libjpeg holds can be cast back to the whole
// struct in onError to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which would end the process; the jump returns control to
// the setjmp in encode with the value 1.
void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void onMessage(j_common_ptr) {}

// Plain C data only between setjmp and the last libjpeg call. On success *out holds the
// encoded bytes (malloc'ed by libjpeg) and the function returns true.
bool encode(const unsigned char *pixels, int width, int height, int stride, int quality, bool progressive,
            unsigned char **out, unsigned long *outSize)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    // Reached a second time, with a nonzero value, after onError; the compress struct is destroyed
    // there so its memory is released before failure is reported.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // stride steps over the row padding of QImage: at width 5 a row holds 15 bytes of pixels
        // but bytesPerLine is 16.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(info.next_scanline) * std::size_t(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage &picture, const JpegOptions &options)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw ImageError(QCoreApplication::translate("JpegWriter", "The picture is empty."));
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // The quality is clamped to 1..100 first, so 0 becomes 1 and 150 becomes 100.
    const bool ok = encode(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()),
                           qBound(1, options.quality, 100), options.progressive, &buffer, &size);
    QByteArray bytes;
    if (ok && buffer)
        bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    // Freed after a failure as well, since libjpeg may have allocated the buffer before the error;
    // free of a null pointer does nothing.
    std::free(buffer);
    if (!ok)
        throw ImageError(QCoreApplication::translate("JpegWriter", "Error writing the JPEG picture."));
    return bytes;
}

void SaveJpeg(const QString &fileName, const QImage &picture, const JpegOptions &options)
{
    const QByteArray bytes = EncodeJpeg(picture, options);
    if (!ReplaceFileAtomically(fileName, bytes))
        throw ImageError(
            QCoreApplication::translate("JpegWriter", "Cannot write the file %1.").arg(fileName));
}

} // namespace corvanel
