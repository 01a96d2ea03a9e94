#pragma once
// Reading back the headers of written pictures without our own writers' code.

#include <QByteArray>

#include <cstdint>

namespace imagetest
{

struct PngHeader {
    bool valid = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = -1, interlace = -1;
};

// The PNG signature and the IHDR chunk, which must come first.
inline PngHeader readPngHeader(const QByteArray &b)
{
    PngHeader h;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 33 || QByteArray(reinterpret_cast<const char *>(signature), 8) != b.left(8))
        return h;
    const auto u32 = [&b](int at) {
        return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
    };
    if (u32(8) != 13 || b.mid(12, 4) != "IHDR")
        return h;
    h.valid = true;
    h.width = u32(16);
    h.height = u32(20);
    h.bitDepth = std::uint8_t(b[24]);
    h.colourType = std::uint8_t(b[25]);
    h.interlace = std::uint8_t(b[28]);
    return h;
}

// The start-of-frame marker of a JPEG (0xC0 baseline, 0xC2 progressive); -1 when none.
inline int jpegFrameMarker(const QByteArray &b)
{
    if (b.size() < 4 || std::uint8_t(b[0]) != 0xFF || std::uint8_t(b[1]) != 0xD8)
        return -1;
    int at = 2;
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF)
            return -1;
        const int marker = std::uint8_t(b[at + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        const int length = (std::uint8_t(b[at + 2]) << 8) | std::uint8_t(b[at + 3]);
        at += 2 + length;
    }
    return -1;
}

} // namespace imagetest
