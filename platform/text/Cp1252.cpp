/*
 * Maps bytes to characters and back in Windows-1252. Bytes 0x00-0x7F and 0xA0-0xFF stand for the
 * character of the same number, and the 32 bytes 0x80-0x9F go through kHigh. toUnicode and
 * fromUnicode handle one unit, and the functions on texts apply them along a string. Only encode
 * puts '?' where a character has no byte.
 */
#include "platform/text/Cp1252.h"

#include <QStringList>

#include <array>

namespace corvanel::cp1252
{

namespace
{

// Index i holds the character of byte 0x80 + i; fromUnicode searches it in the other direction.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

char16_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

// A character between U+0080 and U+009F has a byte only where kHigh lists it, so U+0080 gives
// false.
bool fromUnicode(char16_t ch, unsigned char &byte)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        byte = static_cast<unsigned char>(ch);
        return true;
    }
    // A linear search of 32 entries: the entry found at index i gives byte 0x80 + i.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = toUnicode(src[i]);
    return out;
}

QByteArray encode(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const char16_t *src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b;
        dst[i] = fromUnicode(src[i], b) ? static_cast<char>(b) : '?';
    }
    return out;
}

QString unencodableCharacters(QStringView text)
{
    QStringList found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one pair of surrogates.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n).toString();
        // A surrogate pair is tested and listed as one two-unit string. A lone high surrogate at
        // the end is tested on its own, and a repeat is not listed twice.
        if (!canEncode(c) && !found.contains(c))
            found.append(c);
        i += n - 1;
    }
    return found.join(QLatin1Char(' '));
}

bool canEncode(QStringView text)
{
    unsigned char b;
    for (QChar c : text)
        if (!fromUnicode(c.unicode(), b))
            return false;
    return true;
}

} // namespace corvanel::cp1252
