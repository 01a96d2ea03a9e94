/*
 * Tests the PNG writer by reading the IHDR of each written file with the header reader and by
 * decoding the file again with QImage. The pixel conversion ToPngPixels is checked directly for
 * how it packs rows and for its choice between 3-byte RGB and 4-byte RGBA. That choice depends on
 * whether a transparent colour is given. Error cases check the exact ImageError messages, and
 * check that a failure inside libpng leaves the previous file and no extra file behind.
 */
#include "platform/images/PngWriter.h"
#include "ImageTestUtil.h"
#include "platform/images/ImageError.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Builds a deterministic picture whose channels change with both x and y, so a swapped, shifted or
// mirrored row changes the pixels read back.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 53 + y * 7) % 256, (y * 91) % 256, (x * 17 + 200) % 256));
    return image;
}

} // namespace

TEST(PngWriter, OnePixelIsAValidRgbPng)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("one.png");
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(10, 20, 30));
    SaveBitmapToPng(path, image);

    const QByteArray bytes = testutil::readBytes(path);
    const imagetest::PngHeader h = imagetest::readPngHeader(bytes);
    ASSERT_TRUE(h.valid);
    EXPECT_EQ(h.width, 1u);
    EXPECT_EQ(h.height, 1u);
    EXPECT_EQ(h.bitDepth, 8);
    // In the PNG standard colour type 2 is truecolour RGB and interlace 0 means none; with no
    // transparent colour, no alpha channel is written.
    EXPECT_EQ(h.colourType, 2);
    EXPECT_EQ(h.interlace, 0);
    QImage back;
    ASSERT_TRUE(back.load(path, "PNG"));
    EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));
}

TEST(PngWriter, RowsOfOddWidthAreWrittenWithoutPaddingTopRowFirst)
{
    // 5 pixels x 3 bytes = 15: the picture's rows are padded to 16 bytes in memory.
    const QImage image = pattern(5, 3);
    const PngPixels pixels = ToPngPixels(image, NoTransparentColor);
    ASSERT_EQ(pixels.bytes.size(), 5 * 3 * 3);
    EXPECT_EQ(std::uint8_t(pixels.bytes[0]), qRed(image.pixel(0, 0)));
    // Rows are 15 bytes with no padding, so offset 15 is the first byte of the second row, and +2
    // is its blue byte, which shows the order R, G, B.
    EXPECT_EQ(std::uint8_t(pixels.bytes[15 + 2]), qBlue(image.pixel(0, 1)));

    QTemporaryDir dir;
    const QString path = dir.filePath("odd.png");
    SaveBitmapToPng(path, image);
    QImage back;
    ASSERT_TRUE(back.load(path, "PNG"));
    ASSERT_EQ(back.size(), image.size());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;
}

TEST(PngWriter, TransparentColourGetsAlphaZeroOnlyOnExactMatches)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 1)); // one step away: stays opaque
    image.setPixel(2, 0, qRgb(0, 0, 0));
    QTemporaryDir dir;
    const QString path = dir.filePath("alpha.png");
    SaveBitmapToPng(path, image, 0xFF0000);

    const imagetest::PngHeader h = imagetest::readPngHeader(testutil::readBytes(path));
    ASSERT_TRUE(h.valid);
    // Colour type 6 is RGBA: giving a transparent colour makes the writer store an alpha byte for
    // each pixel.
    EXPECT_EQ(h.colourType, 6);
    QImage back;
    ASSERT_TRUE(back.load(path, "PNG"));
    back = back.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(back.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(back.pixel(2, 0)), 255);
    EXPECT_EQ(qRgb(qRed(back.pixel(1, 0)), qGreen(back.pixel(1, 0)), qBlue(back.pixel(1, 0))),
              qRgb(255, 0, 1));
}

TEST(PngWriter, NoTransparentColourIsNotWhite)
{
    // The "none" value's low 24 bits are white; white pixels must stay opaque RGB.
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    // With the none value a white pixel stays 3 bytes, while asking for white as the key gives 4
    // bytes with alpha 0 in byte 3.
    EXPECT_EQ(ToPngPixels(image, NoTransparentColor).bytesPerPixel, 3);
    const PngPixels keyed = ToPngPixels(image, 0xFFFFFF);
    ASSERT_EQ(keyed.bytesPerPixel, 4);
    EXPECT_EQ(std::uint8_t(keyed.bytes[3]), 0);
}

TEST(PngWriter, FileThatCannotBeCreatedIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/folder/x.png");
    try {
        SaveBitmapToPng(path, pattern(2, 2));
        FAIL() << "no error";
    } catch (const ImageError &e) {
        // The message carries the full path exactly as it was passed in.
        EXPECT_EQ(e.message(), "Error Opening File " + path + "!");
    }
}

TEST(PngWriter, LibpngFailureIsRecoveredReportedAndKeepsTheOldFile)
{
    // libpng refuses pictures wider than a million pixels with its error handler: the long jump
    // must come back to us as an error, not end the program, and the old file must stay.
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(testutil::writeBytes(path, "old"));
    // Format_RGB888 keeps this 1000001-pixel row to about 3 MB of memory.
    QImage wide(1000001, 1, QImage::Format_RGB888);
    wide.fill(Qt::blue);
    try {
        SaveBitmapToPng(path, wide);
        FAIL() << "no error";
    } catch (const ImageError &e) {
        EXPECT_EQ(e.message(), "Error Writing PNG File!");
    }
    EXPECT_EQ(testutil::readBytes(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left
}
