#pragma once
// The code pages of xBase tables: a table names its character set by a mark in header byte 29.
// Tables this program writes are Windows ANSI (cp1252, mark 0x03); tables made elsewhere may be
// Cyrillic (cp1251), Central European (cp1250), Chinese (cp936/GBK), DOS (cp437, cp850) and so
// on. Single-byte code pages decode through a table of their 256 characters built once with the
// C library's iconv; multi-byte ones (cp932, cp936, cp949, cp950) go through iconv per text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

namespace corvanel
{

class CodePage
{
  public:
    // The code page of a table's mark; the ANSI code page for 0 (no mark) and for marks no
    // converter here knows.
    static const CodePage &forMark(unsigned char mark);
    static const CodePage &ansi(); // cp1252
    // True when the mark names a code page a converter here knows (0 counts as ANSI).
    static bool knownMark(unsigned char mark);

    QString name() const { return m_name; } // "cp1251"
    unsigned char mark() const { return m_mark; }
    bool isAnsi() const { return m_ansi; }
    bool singleByte() const { return m_singleByte; }

    QString decode(QByteArrayView bytes) const;
    // The bytes of a text; false when a character has none in this code page (bad then holds the
    // first such character). Nothing is ever replaced by "?".
    bool encode(QStringView text, QByteArray &out, QChar *bad = nullptr) const;

    ~CodePage();
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;

  private:
    struct Tables;
    CodePage(unsigned char mark, const char *name, const char *iconvName, bool singleByte);
    unsigned char m_mark;
    QString m_name;
    QByteArray m_iconvName;
    bool m_ansi;
    bool m_singleByte;
    std::unique_ptr<Tables> m_tables; // single-byte: the 256 characters and their reverse map
};

} // namespace corvanel
