#pragma once
// The Windows-1252 (ANSI) text codec of the project files.
//
// Every byte 0..255 maps to one character and back, the five bytes that
// cp1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) included: they map to
// the C1 control characters of the same number, as Windows does. Characters
// with no cp1252 byte encode as '?'.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace corvanel
{

// Character 134 of the ANSI set: stands for a line break in one-line texts.
inline constexpr char16_t LineBreakChar = u'\u2020';
inline constexpr unsigned char LineBreakByte = 0x86;
// Character 166 of the ANSI set: separates a coding's name from its comment.
inline constexpr char16_t CommentSepChar = u'\u00A6';
inline constexpr unsigned char CommentSepByte = 0xA6;

namespace cp1252
{

// Unicode character of one ANSI byte.
char16_t toUnicode(unsigned char byte);

// ANSI byte of one character; false when the character has none.
bool fromUnicode(char16_t ch, unsigned char &byte);

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// True when every character of the text has an ANSI byte.
bool canEncode(QStringView text);
// The distinct characters of text that cp1252 cannot hold, in order of first appearance,
// separated by blanks ('' when it can hold every one).
QString unencodableCharacters(QStringView text);

// The ANSI character of a code 0..255 (Chr of the old code), as a QChar.
inline QChar ansiChar(int code)
{
    return QChar(toUnicode(static_cast<unsigned char>(code)));
}

} // namespace cp1252
} // namespace corvanel
