// Researchers' own documents: every character, coding and structure read as their writers meant.
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"

#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

using namespace corvanel;
using rttest::visible;

namespace
{

// Joins header and text directly inside the outer group, so any space needed to end a control word
// must be part of the strings passed in.
QByteArray body(const char *header, const char *text)
{
    // For example, body("", "a") gives "{\rtf1a}".
    return QByteArray("{\\rtf1") + header + text + "}";
}

int marksNamed(const BookmarkDoc &d, const QString &name)
{
    // Counts every mark that carries this name, start or end, so a bookmark whose start is written
    // several times counts more than two.
    int n = 0;
    for (const RtfMark &m : d.scan().marks)
        n += m.name == name;
    return n;
}

} // namespace

// ---- code pages

TEST(RtfFidelityTest, BytesAreDecodedByTheFontCharsetAndTheDocumentCodePage)
{
    struct Case {
        const char *label;
        const char *header;
        const char *text;
        const char *expected;
    };
    // Each case pairs a header that sets the document code page, font charset or default font with
    // body text, and gives the decoded text it must yield; a lone lead byte must decode as U+FFFD.
    const Case cases[] = {
        {"Cyrillic font", R"(\ansi\ansicpg1251\deff0{\fonttbl{\f0\fswiss\fcharset204 Arial;}})",
         R"(\f0 \'cf\'f0\'e8\'e2\'e5\'f2)", "Привет"},
        {"document code page without charset", R"(\ansi\ansicpg1250{\fonttbl{\f0 Arial;}})",
         R"(\f0 Za\'bf\'f3\'b3\'e6)", "Zażółć"},
        {"charset 0 is cp1252 in a cp1251 document",
         R"(\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial;}})",
         R"(\f0 caf\'e9 \f1\'e4\'e0)", "café да"},
        {"Greek", R"(\ansi{\fonttbl{\f0\fcharset161 Arial;}})", R"(\f0\'e1\'e2\'e3)", "αβγ"},
        {"Czech, raw bytes", "\\ansi{\\fonttbl{\\f0\\fcharset238 Arial;}}", "\\f0 \xe8\x61j", "čaj"},
        {"Thai", R"(\ansi\ansicpg874{\fonttbl{\f0\fcharset222 Tahoma;}})", R"(\f0\'ca\'c7\'d1\'ca)", "สวัส"},
        {"Chinese double bytes as escapes", R"(\ansi\ansicpg936{\fonttbl{\f0\fcharset134 SimSun;}})",
         R"(\f0\'d6\'d0\'ce\'c4 ok)", "中文 ok"},
        {"Japanese double bytes raw", "\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}",
         "\\f0 \x93\xfa\x8c\xea", "日語"},
        {"unicode with double-byte fallback", R"(\ansi\ansicpg936{\fonttbl{\f0\fcharset134 SimSun;}})",
         R"(\f0\uc2\u20013\'d6\'d0!)", "中!"},
        {"default font's charset", R"(\ansi\deff1{\fonttbl{\f1\fcharset204 Arial;}})", R"(\'e4\'e0)", "да"},
        {"a lone lead byte", R"(\ansi\ansicpg936{\fonttbl{\f0\fcharset134 SimSun;}})", R"({\f0\'d6}x)",
         "\uFFFDx"},
        {"a lead byte before a symbol", R"(\ansi\ansicpg936{\fonttbl{\f0\fcharset134 SimSun;}})",
         R"(\f0\'d6\~x)", "\uFFFD\u00A0x"},
    };
    for (const Case &c : cases) {
        // Offsets mode fills itemBegin and itemEnd for each position.
        const RtfScan s = RtfScanner::scan(body(c.header, c.text), RtfScanner::Offsets);
        EXPECT_EQ(visible(s.text), QString::fromUtf8(c.expected)) << c.label;
        // There must be one byte range per position, and the loop below checks that successive
        // ranges never overlap.
        ASSERT_EQ(int(s.itemBegin.size()), s.length()) << c.label;
        for (int i = 1; i < s.length(); ++i)
            EXPECT_GE(s.itemBegin[i], s.itemEnd[i - 1]) << c.label << " at " << i;
    }
}

TEST(RtfFidelityTest, BookmarkNamesAreDecodedLikeTheirText)
{
    const QByteArray bytes = body(R"(\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 Arial;}}\f0 )",
                                  R"(a{\*\bkmkstart \'ca\'ee\'e4\'a6}b{\*\bkmkend \'ca\'ee\'e4\'a6})");
    // The bookmark name's escaped bytes are decoded through the font charset in effect, as the
    // text is.
    BookmarkDoc d(bytes);
    EXPECT_EQ(d.bookmarkNames(), QStringList{QString::fromUtf8("Код¦")});
}

// ---- groups

TEST(RtfFidelityTest, OnlyAStarOpeningItsGroupSkipsTheGroup)
{
    // A star after \b inside the group does not skip the group, so "Hello world" stays; a star
    // right after the brace skips "b".
    EXPECT_EQ(visible(RtfScanner::scan(R"({\rtf1 {\b\*\cs7 Hello world}})").text), "Hello world");
    EXPECT_EQ(visible(RtfScanner::scan(R"({\rtf1 a{\*\cs7 b}c})").text), "ac");
}

TEST(RtfFidelityTest, CellTextBeforeIntblIsInTheCell)
{
    struct Case {
        const char *body;
        const char *expected;
    };
    // Cell text before \intbl, or with no \intbl at all, still follows the cell start "["; in the
    // third case the mark written before \intbl stays before "[".
    const Case cases[] = {
        {R"(x\par\trowd\cellx1000\cellx2000\pard a\intbl\cell b\intbl\cell\row\pard c\par)", "x|[a[b]c|"},
        {R"(\trowd\cellx1000\pard {\*\bkmkstart k}a{\*\bkmkend k}\cell\row\pard c)", "[@a@]c"},
        {R"(x\par\pard {\*\bkmkstart k}\intbl a{\*\bkmkend k}\cell\row)", "x|@[a@]"},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = body("", c.body);
        const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Offsets | RtfScanner::Formatting);
        EXPECT_EQ(visible(s.text), QString::fromUtf8(c.expected)) << c.body;
        ASSERT_EQ(s.tables.size(), 1u) << c.body;
        // The table's recorded start position holds the cell start unit.
        EXPECT_EQ(s.text[s.tables[0].startPos], QChar(RtfScanner::CellStart));
        ASSERT_EQ(s.paragraphs.size(), s.paragraphStarts.size());
        // Every mark occupies an object position in the text.
        for (const RtfMark &m : s.marks)
            EXPECT_EQ(s.text[m.pos], QChar(RtfScanner::ObjectChar));
        // Byte ranges of successive positions must not overlap, even around cell starts.
        for (int i = 1; i < s.length(); ++i)
            ASSERT_GE(s.itemBegin[i], s.itemEnd[i - 1]) << c.body << " at " << i;
        // A bookmark added around the cell text lands around it.
        BookmarkDoc d(bytes);
        const int a = int(d.positionText().indexOf(QLatin1Char('a')));
        d.addBookmark("new", a, 1);
        EXPECT_EQ(d.bookmarkText("new"), "a");
    }
}

TEST(RtfFidelityTest, ListLabelsTakeNoPositionAndListsAreKept)
{
    const QByteArray bytes = body(
        "",
        R"(\pard{\listtext \'b7\tab}\ls2\ilvl1\li720 one\par\pard{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec}two\par)");
    const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Formatting);
    // Neither the list label groups nor the tabs inside them take a position.
    EXPECT_EQ(visible(s.text), "one|two|");
    ASSERT_GE(s.paragraphs.size(), 2u);
    // The \ls and \ilvl values are kept on the first paragraph's format.
    EXPECT_EQ(s.paragraphs[0].listOverride, 2);
    EXPECT_EQ(s.paragraphs[0].listLevel, 1);
    // The older numbering group is kept as a byte range of the source and must match the input
    // verbatim.
    const auto [b, e] = s.paragraphs[1].oldListBytes;
    EXPECT_EQ(bytes.mid(b, e - b), R"({\*\pn\pnlvlbody\pndec})");
}

TEST(RtfFidelityTest, FieldsAndUnshownGroupsAreReported)
{
    const QByteArray bytes =
        body("", R"(See {\field{\*\fldinst HYPERLINK "https://x.org/"}{\fldrslt the site}}.)"
                 R"(Note{\super\chftn{\*\footnote \pard footnote text}} end.)");
    const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Formatting);
    // The field result text takes positions, while the field instruction and the footnote group
    // take none.
    EXPECT_EQ(visible(s.text), "See the site.Note end.");
    ASSERT_EQ(s.fields.size(), 1u);
    EXPECT_EQ(s.text.mid(s.fields[0].begin, s.fields[0].end - s.fields[0].begin), "the site");
    EXPECT_EQ(s.fields[0].instruction, R"({\*\fldinst HYPERLINK "https://x.org/"})");
    ASSERT_EQ(s.opaques.size(), 1u);
    // The footnote group is kept as opaque bytes at position 17, which is the length of "See the
    // site.Note".
    EXPECT_EQ(s.opaques[0].pos, 17);
    EXPECT_EQ(s.opaques[0].bytes, R"({\*\footnote \pard footnote text})");
    // A field left open by a truncated document, in a table that starts after its text.
    const RtfScan open =
        RtfScanner::scan(R"({\rtf1 x\par {\field{\*\fldinst X}{\fldrslt a\intbl b)", RtfScanner::Formatting);
    // The field is never closed, so it runs to the document end, and its text joins a table opened
    // by \intbl.
    EXPECT_EQ(visible(open.text), "x|[ab]");
    ASSERT_EQ(open.fields.size(), 1u);
    // Even when unclosed, the field's range stays ordered and within the document length.
    EXPECT_LE(open.fields[0].begin, open.fields[0].end);
    EXPECT_LE(open.fields[0].end, open.length());
}

// ---- size

TEST(RtfFidelityTest, TabStopsStayLinear)
{
    // Tab stops that add up paragraph after paragraph (no \pard): a paragraph holds a bounded list.
    QByteArray text;
    // In 3000 paragraphs without \pard, each paragraph adds two more stops to those it inherits.
    for (int i = 0; i < 3000; ++i)
        text += "\\tx720\\tx1440 line\\par\n";
    const RtfScan s = RtfScanner::scan(body("", text.constData()), RtfScanner::Formatting);
    std::size_t stops = 0;
    for (const auto &list : s.tabLists)
        stops += list.size();
    // Total stops grow at most linearly, at most 64 per list and no more than 6001 lists.
    EXPECT_LE(stops, 64u * 3000u);
    EXPECT_LE(s.tabLists.size(), 6001u);
    for (const RtfParaFormat &p : s.paragraphs)
        EXPECT_LE(s.tabLists[std::size_t(p.tabs)].size(), 64u);
    // One paragraph's words build one list.
    const RtfScan one =
        RtfScanner::scan(body("", R"(\pard\tx100\tx200\tqr\tx300 a\par)"), RtfScanner::Formatting);
    // Only two lists exist in all, and \tqr applies to the following \tx, so 300 is right-aligned
    // while 100 and 200 stay left-aligned.
    EXPECT_EQ(one.tabLists.size(), 2u);
    EXPECT_EQ(one.tabLists[std::size_t(one.paragraphs[0].tabs)],
              (std::vector<RtfTabStop>{{100, 'l'}, {200, 'l'}, {300, 'r'}}));
    // Tab stops set inside a group do not leak into the enclosing one.
    const RtfScan grouped =
        RtfScanner::scan(body("", R"(\pard\tx100{\tx200 a\par}b\par)"), RtfScanner::Formatting);
    // The \tx200 inside the group is dropped when the group closes, so paragraph 1 keeps only the
    // stop at 100.
    EXPECT_EQ(grouped.tabLists[std::size_t(grouped.paragraphs[1].tabs)],
              (std::vector<RtfTabStop>{{100, 'l'}}));
}

// ---- malformed input

TEST(RtfFidelityTest, APictureRootAfterAHeaderGroupKeepsTheOffsetsAfterTheHeader)
{
    // A truncated document with an empty group in the header followed by \pict; the offset of
    // every position must still lie at or after headerEnd.
    const QByteArray bytes("{\\rtf{}\\pict");
    const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Offsets | RtfScanner::Formatting);
    ASSERT_EQ(int(s.itemBegin.size()), s.length());
    for (int i = 0; i < s.length(); ++i)
        EXPECT_GE(s.itemBegin[i], s.headerEnd);
}

// ---- LibreOffice's repeated starts

TEST(RtfFidelityTest, DeleteAndRenamePatchEveryMarkOfTheName)
{
    // LibreOffice writes the start of a bookmark over table cells or list items once per cell or item.
    const QByteArray lo = rttest::fixture("lo_spans.rtf");
    BookmarkDoc d(lo);
    EXPECT_EQ(d.bookmarkNames(), (QStringList{"Cells", "Items", QString::fromUtf8("Мир")}));
    // Three marks named "Cells" means the start was written more than once for the same bookmark.
    EXPECT_EQ(marksNamed(d, "Cells"), 3);
    // bookmarkText joins the text of the two cells with "\r\n".
    EXPECT_EQ(d.bookmarkText("Cells"), "cell one\r\ncell two");
    EXPECT_EQ(d.bookmarkText("Items"), "item one\r\nitem two");

    // Deleting must remove every mark of the name, the repeated starts included.
    ASSERT_TRUE(d.deleteBookmark("Cells"));
    EXPECT_EQ(marksNamed(d, "Cells"), 0);
    EXPECT_FALSE(d.hasBookmark("Cells"));
    ASSERT_TRUE(d.renameBookmark("Items", "Points"));
    EXPECT_EQ(marksNamed(d, "Items"), 0);
    EXPECT_EQ(marksNamed(d, "Points"), 3);
    EXPECT_EQ(d.bookmarkText("Points"), "item one\r\nitem two");
    // After the rename, no byte sequence of the old name remains anywhere in the document.
    EXPECT_FALSE(d.bytes().contains("Items"));
}

TEST(RtfFidelityTest, NamesWithControlCharactersAreRefused)
{
    BookmarkDoc d(QByteArray("{\\rtf1 abc}"));
    // A tab, a newline, a control byte and the paragraph-end unit are each refused by addBookmark
    // with RtfError.
    for (const QString &bad : {QStringLiteral("a\tb"), QStringLiteral("a\nb"), QStringLiteral("a\x01"),
                               QString(QChar(RtfScanner::ParagraphEnd))}) {
        EXPECT_THROW(d.addBookmark(bad, 0, 1), RtfError);
    }
    d.addBookmark("ok", 0, 1);
    // A rename to a name containing a carriage return is refused too, and the existing name is
    // kept.
    EXPECT_THROW(d.renameBookmark("ok", "o\rk"), RtfError);
    EXPECT_EQ(d.bookmarkNames(), QStringList{"ok"});
}

// ---- writing

TEST(RtfFidelityTest, NonAsciiIsWrittenAsUnicodeWithAnAnsiFallback)
{
    EXPECT_EQ(RtfWriter::escapeText(QString::fromUtf8("é€Ж¦")), R"(\u233\'e9\u8364\'80\u1046?\u166\'a6)");
    EXPECT_EQ(RtfWriter::bookmarkGroup(QString::fromUtf8("Код¦"), true),
              R"({\*\bkmkstart \uc1 \u1050?\u1086?\u1076?\u166\'a6})");
    EXPECT_EQ(RtfWriter::bookmarkGroup("plain", false), R"({\*\bkmkend plain})");
}

TEST(RtfFidelityTest, CodingsWithAnyNameCanBeAddedToAnyDocument)
{
    // The name mixes Cyrillic letters, separators, the broken bar and a Latin accented letter, so
    // it needs Unicode escapes in any code page.
    const QString name = QString::fromUtf8("Код:1&Анна%2¦é");
    const QByteArray docs[] = {
        QByteArray(R"({\rtf1\ansi\uc0 abc\u8364 def})"),
        QByteArray(R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 Arial;}}\f0 \'e4\'e0 abc})"),
        QByteArray(R"({\rtf1\ansi\ansicpg936{\fonttbl{\f0\fcharset134 SimSun;}}\f0\'d6\'d0 abc})"),
    };
    for (const QByteArray &bytes : docs) {
        BookmarkDoc d(bytes);
        ASSERT_NO_THROW(d.addBookmark(name, 1, 2)) << bytes.constData();
        EXPECT_EQ(d.bookmarkNames(), QStringList{name});
        // Any code page reads the same name.
        BookmarkDoc again(d.bytes());
        EXPECT_EQ(again.bookmarkNames(), QStringList{name});
        ASSERT_TRUE(d.deleteBookmark(name));
        // Deleting the only bookmark restores the original bytes exactly.
        EXPECT_EQ(d.bytes(), bytes);
    }
}
