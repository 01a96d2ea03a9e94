/*
 * Checks the cp1252 helpers: whole byte strings decode to one character per byte and encode back,
 * single bytes map through toUnicode and fromUnicode, and encode writes '?' for a character with
 * no byte while canEncode reports that case.
 */
#include "platform/text/Cp1252.h"
#include <QSet>

#include <gtest/gtest.h>

using namespace corvanel;

TEST(Cp1252, AllBytesRoundTrip)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QString text = cp1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::encode(text), all);
    // Each byte gives a distinct character.
    QSet<QChar> seen(text.begin(), text.end());
    EXPECT_EQ(seen.size(), 256);
}

TEST(Cp1252, KnownCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t ch;
    } cases[] = {
        {0x41, u'A'},      {0x80, u'\u20AC'}, {0x86, u'\u2020'}, {0x92, u'\u2019'}, {0x9F, u'\u0178'},
        {0xA6, u'\u00A6'}, {0xE9, u'\u00E9'}, {0x81, u'\u0081'}, {0x9D, u'\u009D'},
    };
    // 0x81 and 0x9D map to code points of the same number, so even bytes outside the named
    // characters still round-trip.
    for (const auto &c : cases) {
        EXPECT_EQ(cp1252::toUnicode(c.byte), c.ch) << int(c.byte);
        unsigned char back = 0;
        ASSERT_TRUE(cp1252::fromUnicode(c.ch, back));
        EXPECT_EQ(back, c.byte);
    }
    // The line-break and comment-separator constants must stay consistent with the byte mapping.
    EXPECT_EQ(LineBreakChar, cp1252::toUnicode(LineBreakByte));
    EXPECT_EQ(CommentSepChar, cp1252::toUnicode(CommentSepByte));
}

TEST(Cp1252, UnmappableBecomesQuestionMark)
{
    const QString text = QStringLiteral("a\u4E2Db\u0100");
    EXPECT_EQ(cp1252::encode(text), QByteArray("a?b?"));
    EXPECT_FALSE(cp1252::canEncode(text));
    EXPECT_TRUE(cp1252::canEncode(QStringLiteral("caf\u00E9 \u20AC")));
}
