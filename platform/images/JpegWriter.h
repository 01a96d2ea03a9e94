#pragma once
// JPEG pictures written through libjpeg (baseline or progressive, a quality of 1..100). The
// file is replaced atomically; a failure raises ImageError and leaves the old file as it was.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace corvanel
{

struct JpegOptions {
    int quality = 75;         // libjpeg's own default
    bool progressive = false; // progressive encoding (and display)
};

// The picture's JFIF bytes.
QByteArray EncodeJpeg(const QImage &picture, const JpegOptions &options);
// Writes the picture as a JPEG file.
void SaveJpeg(const QString &fileName, const QImage &picture, const JpegOptions &options);

} // namespace corvanel
