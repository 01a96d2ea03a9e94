// Code pages of xBase tables, checked against Python's codecs (the bytes below come from
// "text".encode("cp1251") and so on).

#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

TEST(CodePage, MarksDecodeAndEncodeTheirTexts)
{
    // Each case names the page its mark selects, its bytes and the same text in UTF-8. Decoding
    // and then encoding must give the bytes back exactly.
    const struct {
        unsigned char mark;
        const char *name;
        QByteArray bytes;
        const char *text; // UTF-8
    } cases[] = {
        {0xC9, "cp1251", QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 \xb8\xa8"),
         "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd1\x91\xd0\x81"},
        {0xC8, "cp1250", QByteArray("\xa3\xf3\xdf\x9e"), "\xc5\x81\xc3\xb3\xc3\x9f\xc5\xbe"},
        {0x01, "cp437", QByteArray("\x81\xc9\xab"), "\xc3\xbc\xe2\x95\x94\xc2\xbd"},
        {0x02, "cp850", QByteArray("\x9d\xe1"), "\xc3\x98\xc3\x9f"},
        {0x65, "cp866", QByteArray("\x8f\xe0"), "\xd0\x9f\xd1\x80"},
        {0x7A, "cp936", QByteArray("\xb1\xb1\xbe\xa9 ab"), "\xe5\x8c\x97\xe4\xba\xac ab"},
        {0x03, "cp1252", QByteArray("\x80\xe9\x86"), "\xe2\x82\xac\xc3\xa9\xe2\x80\xa0"},
    };
    for (const auto &c : cases) {
        const CodePage &page = CodePage::forMark(c.mark);
        EXPECT_EQ(page.name(), QString::fromLatin1(c.name));
        EXPECT_EQ(page.decode(c.bytes), QString::fromUtf8(c.text)) << c.name;
        QByteArray out;
        EXPECT_TRUE(page.encode(QString::fromUtf8(c.text), out)) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
        // A Thai letter is in none of them: refused and named, never "?".
        QChar bad;
        // The failing encode reports the character it could not write through the optional QChar
        // pointer.
        EXPECT_FALSE(page.encode(QString::fromUtf8("a\xe0\xb8\x81"), out, &bad)) << c.name;
        EXPECT_EQ(bad, QChar(0x0E01)) << c.name;
        // out still held the previous case's bytes, so this shows that a refused encode leaves the
        // output empty rather than stale or partial.
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(CodePage, EveryByteOfASingleBytePageRoundTrips)
{
    // Only single-byte marks are listed. For these, all 256 bytes must decode to characters that
    // encode back to the same bytes, so no byte may be lost or merged.
    for (unsigned char mark : {0x01, 0x02, 0x03, 0x64, 0x65, 0xC8, 0xC9, 0xCA, 0xCB}) {
        const CodePage &page = CodePage::forMark(mark);
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        QByteArray back;
        ASSERT_TRUE(page.encode(page.decode(all), back)) << page.name().toStdString();
        EXPECT_EQ(back, all) << page.name().toStdString();
    }
}

TEST(CodePage, NoMarkAndUnknownMarksAreAnsi)
{
    EXPECT_TRUE(CodePage::forMark(0).isAnsi());
    // Mark 0 counts as known and reads as ANSI, while an unknown mark like 0xEE also falls back to
    // ANSI but is reported as unknown.
    EXPECT_TRUE(CodePage::knownMark(0));
    EXPECT_FALSE(CodePage::knownMark(0xEE));
    EXPECT_TRUE(CodePage::forMark(0xEE).isAnsi());
    // Bytes that do not read in a multi-byte page stand for U+FFFD, the rest still reads.
    EXPECT_EQ(CodePage::forMark(0x7A).decode(QByteArray("a\xff"
                                                        "b")),
              QString::fromUtf8("a\xef\xbf\xbd"
                                "b"));
}

} // namespace
