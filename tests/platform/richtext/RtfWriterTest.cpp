// The writer's escaping, which copies plain text many characters at a time: every character in
// every place of short and long texts escapes as it does alone.
#include "platform/richtext/RtfWriter.h"

#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace corvanel;

namespace
{

// One character escaped on its own, character by character: the plain reading of the rules.
QByteArray escapedAlone(char16_t c)
{
    switch (c) {
    case u'\\':
    case u'{':
    case u'}':
        return QByteArray("\\") + char(c);
    case u'\t':
        return "\\tab ";
    case RtfScanner::LineBreak:
        return "\\line ";
    case RtfScanner::ParagraphEnd:
        return "\\par ";
    default:
        break;
    }
    if (c < 0x20)
        return {};
    if (c < 0x80)
        return QByteArray(1, char(c));
    QByteArray out = "\\u" + QByteArray::number(c >= 0x8000 ? int(c) - 65536 : int(c));
    unsigned char b = 0;
    if (cp1252::fromUnicode(c, b) && b >= 0x80)
        out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
    else
        out += '?';
    return out;
}

QByteArray escapedOneByOne(QStringView text)
{
    QByteArray out;
    for (QChar c : text)
        out += escapedAlone(c.unicode());
    return out;
}

} // namespace

TEST(RtfWriterTest, CharactersEscapeAsTheRulesSay)
{
    const struct {
        QString text;
        QByteArray rtf;
    } cases[] = {
        {QStringLiteral("plain words"), "plain words"},
        {QStringLiteral("a\\b{c}d"), "a\\\\b\\{c\\}d"},
        {QStringLiteral("caf\u00e9 \u0153uvre"), "caf\\u233\\'e9 \\u339\\'9cuvre"},
        {QStringLiteral("\u4e2d\uffff\u00a0"), "\\u20013?\\u-1?\\u160\\'a0"},
        {QStringLiteral("t\tl\u2028p\u2029"), "t\\tab l\\line p\\par "},
        {QStringLiteral("bell\u0007\u007f"), "bell\x7f"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RtfWriter::escapeText(c.text), c.rtf) << c.text.toStdString();
        EXPECT_EQ(escapedOneByOne(c.text), c.rtf) << c.text.toStdString();
    }
}

TEST(RtfWriterTest, EveryCharacterEscapesAsItDoesAlone)
{
    // Every UTF-16 unit, in order and then each between plain letters.
    QString all, spaced;
    for (int c = 0; c <= 0xffff; ++c) {
        all += QChar(char16_t(c));
        spaced += QChar(char16_t(c));
        spaced += QLatin1Char('x');
    }
    EXPECT_EQ(RtfWriter::escapeText(all), escapedOneByOne(all));
    EXPECT_EQ(RtfWriter::escapeText(spaced), escapedOneByOne(spaced));
}

TEST(RtfWriterTest, EveryCharacterKindInEveryPlaceOfShortAndLongTexts)
{
    // One character that is not plain ASCII among plain letters, at every place of texts around
    // the sizes the writer works in (blocks of sixteen, slices of 4,096), and runs of them.
    const std::vector<char16_t> kinds{u'\\', u'{',  u'}',   u'\t',  0x01,   0x1f,   0x7f,   0x80, 0xe9,
                                      0xff,  0x100, 0x2028, 0x2029, 0x8000, 0xfffc, 0xffff, u' ', u'~'};
    for (const int size : {1, 2, 15, 16, 17, 31, 32, 33, 47, 100, 4095, 4096, 4097, 8193}) {
        QString base(size, QLatin1Char('a'));
        for (int i = 0; i < size; ++i)
            base[i] = QChar(u'a' + i % 26);
        std::vector<int> places;
        for (int p = 0; p < size; ++p)
            if (size <= 100 || p < 40 || p > size - 40 || (p > 4050 && p < 4140))
                places.push_back(p);
        for (const char16_t kind : kinds) {
            for (const int p : places) {
                QString text = base;
                text[p] = QChar(kind);
                ASSERT_EQ(RtfWriter::escapeText(text), escapedOneByOne(text))
                    << "size " << size << ", character " << int(kind) << " at " << p;
            }
            const QString all(size, QChar(kind));
            ASSERT_EQ(RtfWriter::escapeText(all), escapedOneByOne(all))
                << "size " << size << ", all " << int(kind);
        }
    }
}

TEST(RtfWriterTest, TwoCharacterKindsInEveryPairOfPlacesNearTheEnd)
{
    // The last characters of a text, fewer than a block, go with the block that ends the text:
    // every pair of escapes among them, and plain ASCII around them.
    const std::vector<char16_t> kinds{u'{', u'\t', 0x01, 0xe9, 0x153, 0x2122, 0x2123, 0x4e2d, 0x2029};
    for (const int size : {16, 17, 24, 31, 33, 40, 4096, 4097, 4111}) {
        QString base(size, QLatin1Char('a'));
        for (int i = 0; i < size; ++i)
            base[i] = QChar(u'a' + i % 26);
        for (const char16_t first : kinds) {
            for (const char16_t second : kinds) {
                for (int p = std::max(0, size - 20); p < size; ++p) {
                    for (int q = p + 1; q < size; ++q) {
                        QString text = base;
                        text[p] = QChar(first);
                        text[q] = QChar(second);
                        ASSERT_EQ(RtfWriter::escapeText(text), escapedOneByOne(text))
                            << "size " << size << ": " << int(first) << " at " << p << ", " << int(second)
                            << " at " << q;
                    }
                }
            }
        }
    }
}

TEST(RtfWriterTest, BodyTextLeavesObjectCharactersOut)
{
    // An object character in the body stands for an object written by its own call (or none):
    // text() leaves it out, escapeText keeps it.
    const QString text = QStringLiteral("ab\ufffccd") + QString(40, QLatin1Char('x')) + QChar(0xfffc);
    RtfWriter w;
    w.paragraph({});
    w.text(text);
    const QByteArray rtf = w.finish();
    EXPECT_TRUE(rtf.contains("abcd" + QByteArray(40, 'x') + "}")) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains("\\u-4"));
    EXPECT_EQ(RtfWriter::escapeText(text), escapedOneByOne(text));
    EXPECT_TRUE(RtfWriter::escapeText(text).contains("\\u-4?"));
}

TEST(RtfWriterTest, CharacterFormatsWriteTheSameWordsByFormatAndByNumber)
{
    RtfCharFormat a;
    a.font = 0;
    RtfCharFormat b;
    b.bold = true;
    b.underline = 2;
    b.color = 1;
    RtfCharFormat c;
    c.font = 0;
    c.halfPoints = 16;
    c.vertical = 1;
    const std::vector<std::pair<RtfCharFormat, const char16_t *>> runs{
        {a, u"a"}, {a, u"b"}, {b, u"c"}, {c, u"d"}, {a, u"e"}, {c, u"f"}, {c, u"g"}, {b, u"h"}};
    const QByteArray body =
        "\\pard \\plain\\f0\\fs24 ab\\plain\\fs24\\b\\uldb\\cf1 c{\\plain\\f0\\fs16\\super d}"
        "\\plain\\f0\\fs24 e{\\plain\\f0\\fs16\\super fg}\\plain\\fs24\\b\\uldb\\cf1 h\\par\n";
    RtfWriter byFormat;
    byFormat.paragraph({});
    for (const auto &[format, text] : runs) {
        byFormat.charFormat(format);
        byFormat.text(QStringView(text));
    }
    byFormat.paragraphEnd();
    const QByteArray expected = byFormat.finish();
    EXPECT_TRUE(expected.contains(body)) << expected.toStdString();

    // Numbers taken in another order than the formats are written.
    RtfWriter byNumber;
    const int idC = byNumber.charFormatId(c), idA = byNumber.charFormatId(a), idB = byNumber.charFormatId(b);
    EXPECT_EQ(byNumber.charFormatId(a), idA);
    EXPECT_NE(idA, idB);
    EXPECT_NE(idA, idC);
    byNumber.paragraph({});
    for (const auto &[format, text] : runs) {
        byNumber.charFormat(format == a ? idA : format == b ? idB : idC);
        byNumber.text(QStringView(text));
    }
    byNumber.paragraphEnd();
    EXPECT_EQ(byNumber.finish(), expected);
}

TEST(RtfWriterTest, BookmarkGroupsStateTheirUnicodeCountWhenTheyUseUnicode)
{
    const QString longName = QString(1000, QLatin1Char('n')) + QChar(0xe9);
    const struct {
        QString name;
        bool start;
        QByteArray group;
    } cases[] = {
        {QStringLiteral("Work:45000&Ann%12"), true, "{\\*\\bkmkstart Work:45000&Ann%12}"},
        {QStringLiteral("Work:45000&Ann%12\u00a6note"), false,
         "{\\*\\bkmkend \\uc1 Work:45000&Ann%12\\u166\\'a6note}"},
        // A backslash before a "u" reads as a unicode word too.
        {QStringLiteral("a\\u"), true, "{\\*\\bkmkstart \\uc1 a\\\\u}"},
        {QStringLiteral("a\\tb"), true, "{\\*\\bkmkstart a\\\\tb}"},
        {longName, true, "{\\*\\bkmkstart \\uc1 " + QByteArray(1000, 'n') + "\\u233\\'e9}"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RtfWriter::bookmarkGroup(c.name, c.start), c.group) << c.name.left(40).toStdString();
        // The same group inside a document's body.
        RtfWriter w;
        w.paragraph({});
        w.text(u"x");
        w.mark(c.name, c.start);
        EXPECT_TRUE(w.finish().contains("x" + c.group)) << c.name.left(40).toStdString();
    }
}
