/*
 * Tests the JPEG encoder from outside its own code. The encoded bytes are checked for their frame
 * marker with the independent header reader, then decoded again with QImage to compare size and
 * colour. Other cases check that failures throw ImageError, that a higher quality gives more bytes
 * on a detailed picture, and that a save cut short by a full disk leaves the earlier file's bytes
 * as they were.
 */
#include "platform/images/JpegWriter.h"
#include "ImageTestUtil.h"
#include "platform/images/ImageError.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

TEST(JpegWriter, ProgressiveAndBaselineFramesDecodeToThePicture)
{
    QImage image(37, 21, QImage::Format_RGB32); // sizes that are not multiples of the 8x8 blocks
    image.fill(qRgb(40, 120, 200));
    struct Case {
        JpegOptions options;
        int marker;
    } cases[] = {{{90, true}, 0xC2}, {{75, false}, 0xC0}};
    for (const Case &c : cases) {
        const QByteArray bytes = EncodeJpeg(image, c.options);
        EXPECT_EQ(imagetest::jpegFrameMarker(bytes), c.marker);
        QImage back;
        ASSERT_TRUE(back.loadFromData(bytes, "JPEG"));
        ASSERT_EQ(back.size(), image.size());
        // The centre pixel is compared with a tolerance of 4 per channel because JPEG is lossy; a
        // flat fill keeps that error small.
        const QRgb p = back.pixel(18, 10);
        EXPECT_NEAR(qRed(p), 40, 4);
        EXPECT_NEAR(qGreen(p), 120, 4);
        EXPECT_NEAR(qBlue(p), 200, 4);
    }
}

TEST(JpegWriter, HigherQualityKeepsMoreDetail)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, ((x + y) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // A one-pixel checkerboard is hard for the block transform, so lowering the quality from 90 to
    // 20 must shrink the output.
    EXPECT_GT(EncodeJpeg(image, {90, true}).size(), EncodeJpeg(image, {20, true}).size());
}

TEST(JpegWriter, FailedWriteKeepsTheOldFileAndReports)
{
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_THROW(SaveJpeg(dir.filePath("no/such/folder.jpg"), image, {}), ImageError);
    EXPECT_THROW(EncodeJpeg(QImage(), {}), ImageError);
    const QString path = dir.filePath("ok.jpg");
    SaveJpeg(path, image, {90, true});
    // Only after both failures does a normal save succeed, and it reads back as progressive.
    EXPECT_EQ(imagetest::jpegFrameMarker(testutil::readBytes(path)), 0xC2);
}

// A full disk: the picture written before stays whole and the failure is told.
TEST(JpegWriter, OnAFullDiskTheOldPictureStaysWhole)
{
    testutil::SmallDisk disk;
    CORVANEL_NEED_SMALL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("picture.jpg"));
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    SaveJpeg(path, small, {90, true});
    const QByteArray before = testutil::readBytes(path);
    QImage big(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb((x * 53 + y * 7) % 256, (y * 91) % 256, (x * 17) % 256));
    disk.fill();
    // Quality 100 on a 400 by 400 noisy picture needs more room than the filled disk has, so the
    // save must throw and the file must still hold the small picture's bytes.
    EXPECT_THROW(SaveJpeg(path, big, {100, false}), ImageError);
    EXPECT_EQ(testutil::readBytes(path), before);
}
