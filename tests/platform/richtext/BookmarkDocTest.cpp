/*
 * Tests BookmarkDoc, which reads RTF or plain text bytes into a position model of text units and
 * changes bookmarks by patching those bytes. In that model each bookmark start and end takes up
 * one object unit. Most tests run over the fixture corpus: reading must leave the bytes and the
 * modified flag unchanged, adding then deleting must give the same bytes back, and unknown groups
 * and paragraph borders must survive edits. Others check positions, paragraphs, selection, find,
 * word counts and problem reports on small RTF strings. Fast helpers such as MarkRuns and
 * countWords are compared with plain loops on random input, and RtfWriter's import of plain text
 * is checked too.
 */
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/MarkRuns.h"
#include "platform/richtext/RtfWriter.h"

#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace corvanel;
using rttest::visible;

namespace
{

// The position text with one object unit inserted at each given position (ascending).
QString withMarks(QString text, std::initializer_list<int> positions)
{
    // Each insert shifts later text by one unit, so each later position must already count the
    // marks inserted before it.
    for (int p : positions)
        text.insert(p, QChar(RtfScanner::ObjectChar));
    return text;
}

} // namespace

TEST(BookmarkDocTest, ReadingLeavesEveryDocumentUnchanged)
{
    for (const QString &name : rttest::corpus()) {
        const QByteArray bytes = rttest::fixture(name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        BookmarkDoc d(bytes);
        // Every reading call is made on every bookmark, so a read that touched the bytes or the
        // modified flag shows up in the checks below.
        for (const QString &b : d.bookmarkNames()) {
            ASSERT_TRUE(d.selectBookmark(b));
            (void)d.bookmarkText(b);
            (void)d.bookmarkParagraphs(b);
        }
        (void)d.wordCount();
        EXPECT_FALSE(d.isModified()) << name.toStdString();
        EXPECT_EQ(d.bytes(), bytes) << name.toStdString();
        // No corpus file may report any problem.
        EXPECT_TRUE(d.problems().isEmpty()) << name.toStdString() << d.problems().join("; ").toStdString();
    }
}

TEST(BookmarkDocTest, BookmarksOfTheCorpus)
{
    struct Case {
        const char *file;
        const char *name;
        int start, end;
        const char *text;
        int firstPara, lastPara;
    };
    // Start and end are the positions of the two mark units and the text lies between them; for
    // example, cell at 44..51 holds 51-44-1 = 6 units, Québec.
    const Case cases[] = {
        {"basic.rtf", "intro", 52, 63, "paragraphe", 1, 1},
        {"unicode.rtf", "outer", 31, 47, "Un deux trois", 1, 1},
        {"unicode.rtf", "inner", 35, 40, "deux", 1, 1},
        {"unicode.rtf", "a", 52, 65, "quatre cinq", 1, 1},
        {"unicode.rtf", "b", 60, 70, "cinq six", 1, 1},
        {"table.rtf", "across", 6, 42, "le tableau.\r\n\r\nNom\r\nVille\r\nAndré\r\nsecond", 0, 5},
        {"table.rtf", "cell", 44, 51, "Québec", 6, 6},
        {"picture.rtf", "pic", 6, 10, ": ", 0, 0},
        {"hidden_field.rtf", "hid", 45, 55, "un (note)", 1, 1},
        {"coded.rtf", "Conflit:45123&Marie%4711\u00A6", 3, 10, "marché", 0, 0},
        {"coded.rtf", "Famille:45124&Jean%9\u00A6Note \\ {1}\u2020ligne 2", 15, 25, "la maison", 0, 0},
        // Codings of a whole paragraph with its end: the end marks open the next paragraph, but
        // the coded text ends in paragraph 1.
        {"whole_paragraphs.rtf", "Reponse:45200&Ann%12\u00A6", 13, 33, "Oui, tout à fait.\r\n", 1, 1},
        {"whole_paragraphs.rtf", "Ton:45200&Ann%13\u00A6", 14, 34, "Oui, tout à fait.\r\n", 1, 1},
        {"whole_paragraphs.rtf", "vide", 47, 48, "", 2, 2},
    };
    for (const Case &c : cases) {
        BookmarkDoc d(rttest::fixture(c.file));
        const QString name = QString::fromUtf8(c.name);
        const auto r = d.bookmark(name);
        ASSERT_TRUE(r.has_value()) << c.file << " " << c.name;
        EXPECT_EQ(*r, (BookmarkRange{c.start, c.end})) << c.name;
        EXPECT_TRUE(d.isMark(c.start) && d.isMark(c.end)) << c.name;
        EXPECT_EQ(d.bookmarkText(name), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(d.bookmarkParagraphs(name), std::make_pair(c.firstPara, c.lastPara)) << c.name;
        ASSERT_TRUE(d.selectBookmark(name));
        // Selecting takes the units strictly inside the marks: intro at 52..63 selects from 53
        // with length 10, the length of paragraphe.
        EXPECT_EQ(d.selectionStart(), c.start + 1);
        EXPECT_EQ(d.selectionLength(), c.end - c.start - 1);
    }
    BookmarkDoc u(rttest::fixture("unicode.rtf"));
    // Names come as outer, inner, a, b, the order of their start positions, not alphabetical
    // order.
    EXPECT_EQ(u.bookmarkNames(), (QStringList{"outer", "inner", "a", "b"}));
}

TEST(BookmarkDocTest, SelectingAnUnknownNameReportsNotFound)
{
    BookmarkDoc d(rttest::fixture("basic.rtf"));
    // A failed select also clears the earlier selection to start 0 and length 0.
    d.setSelection(10, 5);
    EXPECT_FALSE(d.selectBookmark("missing"));
    EXPECT_EQ(d.selectionStart(), 0);
    EXPECT_EQ(d.selectionLength(), 0);
    EXPECT_FALSE(d.renameBookmark("missing", "x"));
    EXPECT_FALSE(d.deleteBookmark("missing"));
    // None of the refused calls marks the document as modified.
    EXPECT_FALSE(d.isModified());
}

TEST(BookmarkDocTest, AddThenDeleteRestoresTheBytesAtEveryPosition)
{
    // Around every range of up to three positions of every document: the new marks take the
    // expected positions, nothing else moves, and deleting the bookmark gives back the bytes.
    for (const QString &file : rttest::corpus()) {
        const QByteArray original = rttest::fixture(file);
        BookmarkDoc base(original);
        // Plain text is skipped because adding a bookmark turns it into RTF, as a later test
        // shows, so the bytes after deleting would be RTF bytes.
        if (!base.isRtf())
            continue;
        const QString text = base.positionText();
        // start goes up to length() inclusive, so empty ranges at the very end are tried too.
        for (int start = 0; start <= base.length(); ++start) {
            for (int len = 0; len <= 3 && start + len <= base.length(); ++len) {
                BookmarkDoc d(original);
                d.addBookmark("new", start, len);
                // The end mark comes after the start mark and the len units: for start 4 and len
                // 2, the marks sit at 4 and 7.
                ASSERT_EQ(d.bookmark("new"), (BookmarkRange{start, start + len + 1}))
                    << file.toStdString() << " " << start << "+" << len;
                ASSERT_EQ(d.positionText(), withMarks(text, {start, start + len + 1}));
                EXPECT_EQ(d.bookmarkNames().size(), base.bookmarkNames().size() + 1);
                ASSERT_TRUE(d.deleteBookmark("new"));
                ASSERT_EQ(d.bytes(), original) << file.toStdString() << " " << start << "+" << len;
            }
        }
    }
}

TEST(BookmarkDocTest, ManyBookmarksInOnePatchAsOneByOne)
{
    // Bookmarks given together (meeting, nested, empty, at the ends) take the same texts as when
    // added one by one; a refused one leaves the document as it was.
    for (const QString &file : rttest::corpus()) {
        const QByteArray original = rttest::fixture(file);
        BookmarkDoc base(original);
        const int n = base.length();
        // Short documents are skipped so that the fixed ranges near the start and the one at n-2
        // do not cover the same units.
        if (n < 6)
            continue;
        const std::vector<BookmarkDoc::NewBookmark> adds = {{"added a", 0, 2},     {"added b", 2, 2},
                                                            {"added c", 1, 3},     {"added d", 3, 0},
                                                            {"added e", n - 2, 2}, {"added f", 0, n}};
        BookmarkDoc together(original);
        together.addBookmarks(adds);
        for (const auto &b : adds)
            EXPECT_EQ(together.bookmarkText(b.name), base.plainText(b.start, b.length))
                << file.toStdString() << " " << b.name.toStdString();
        EXPECT_EQ(together.bookmarkNames().size(), base.bookmarkNames().size() + adds.size());
        BookmarkDoc refused(original);
        // A repeated name, or a start at n, makes the whole batch throw, and neither batch adds
        // anything.
        EXPECT_ANY_THROW(refused.addBookmarks({{"added x", 0, 1}, {"added x", 1, 1}}));
        EXPECT_ANY_THROW(refused.addBookmarks({{"added y", 0, 1}, {"added z", n, 1}}));
        EXPECT_EQ(refused.bytes(), original);
    }
}

TEST(BookmarkDocTest, EditsKeepUnknownGroupsByteForByte)
{
    const QByteArray original = rttest::fixture("hidden_field.rtf");
    BookmarkDoc d(original);
    // The coded name holds a non-ASCII character that must be written into the RTF and read back
    // the same.
    d.addBookmark(QString::fromUtf16(u"Code:45000&Ann%7\u00A6"), 0, 7);
    ASSERT_TRUE(d.renameBookmark("hid", "renamed"));
    // The bookmark code does not handle these groups, so each must appear in the new bytes exactly
    // as in the fixture.
    for (const char *kept : {"{\\*\\themedata 504b0304abcdef}", "{\\*\\mymarkup keep me \\{safe\\}}",
                             "{\\*\\fldinst {HYPERLINK \"http://example.org/a\"}}", "\\'01\\u-3913 ?;"})
        EXPECT_TRUE(d.bytes().contains(kept)) << kept;
    // The bookmark added at position 0 is listed before the renamed one.
    EXPECT_EQ(d.bookmarkNames(), (QStringList{QString::fromUtf16(u"Code:45000&Ann%7\u00A6"), "renamed"}));
    EXPECT_EQ(d.bookmarkText("renamed"), "un (note)");
    EXPECT_EQ(d.bookmarkText(QString::fromUtf16(u"Code:45000&Ann%7\u00A6")), "Visible");
    EXPECT_TRUE(d.isModified());
}

TEST(BookmarkDocTest, RenameKeepsPositionsAndDeleteAllKeepsText)
{
    BookmarkDoc d(rttest::fixture("unicode.rtf"));
    const QString before = d.positionText();
    const QString odd = QString::fromUtf16(u"Code:1&Zoé%2\u00A6a {b} \\c\u2020d");
    // The new name holds braces, a backslash and non-ASCII units, which RTF needs as escapes;
    // renaming moves no unit.
    ASSERT_TRUE(d.renameBookmark("inner", odd));
    EXPECT_EQ(d.positionText(), before);
    EXPECT_EQ(d.bookmark(odd), (BookmarkRange{35, 40}));
    EXPECT_FALSE(d.hasBookmark("inner"));
    // Renaming to a name that is already taken throws RtfError instead of returning false.
    EXPECT_THROW(d.renameBookmark("a", "outer"), RtfError);

    // Reading the written bytes again gives the same names, so the escaped name parses back.
    BookmarkDoc again(d.bytes());
    EXPECT_EQ(again.bookmarkNames(), d.bookmarkNames());

    // deleteAllBookmarks returns the number removed; the position text then equals the old one
    // with its object units taken out.
    EXPECT_EQ(d.deleteAllBookmarks(), 4);
    EXPECT_TRUE(d.bookmarkNames().isEmpty());
    QString stripped = before;
    stripped.remove(QChar(RtfScanner::ObjectChar));
    EXPECT_EQ(d.positionText(), stripped);
}

TEST(BookmarkDocTest, AddRejectsBadArguments)
{
    BookmarkDoc d(rttest::fixture("basic.rtf"));
    const QByteArray before = d.bytes();
    // An empty name, a taken name, a negative start and a start at length() are each refused.
    EXPECT_THROW(d.addBookmark("", 0, 1), RtfError);
    EXPECT_THROW(d.addBookmark("intro", 0, 1), RtfError);
    EXPECT_THROW(d.addBookmark("x", -1, 1), RtfError);
    EXPECT_THROW(d.addBookmark("x", d.length(), 1), RtfError);
    // The refusals happen before any byte changes.
    EXPECT_EQ(d.bytes(), before);
    EXPECT_FALSE(d.isModified());
}

TEST(BookmarkDocTest, PlainTextBecomesRtfWithTheSamePositions)
{
    BookmarkDoc d(rttest::fixture("plain.txt"));
    ASSERT_FALSE(d.isRtf());
    const QString text = d.positionText();
    // The end mark goes at 15+8+1 = 24, as withMarks below expects.
    d.addBookmark("b", 15, 8); // "Deuxième"
    EXPECT_TRUE(d.isRtf());
    EXPECT_EQ(d.positionText(), withMarks(text, {15, 24}));
    EXPECT_EQ(d.bookmarkText("b"), QString::fromUtf8("Deuxième"));
}

TEST(BookmarkDocTest, ParagraphsAndPlainText)
{
    BookmarkDoc d(rttest::fixture("table.rtf"));
    struct Case {
        int pos, para;
    };
    // A position belongs to the paragraph it lies in; positions 18, 19 and 20 fall in paragraphs
    // 0, 1 and 2, so paragraph 1 covers only position 19 here.
    for (const Case c :
         {Case{0, 0}, Case{18, 0}, Case{19, 1}, Case{20, 2}, Case{43, 5}, Case{44, 6}, Case{60, 8}})
        EXPECT_EQ(d.paragraphAt(c.pos), c.para) << c.pos;
    EXPECT_EQ(d.paragraphCount(), 9);
    EXPECT_EQ(d.paragraphText(0), "Avant le tableau.");
    EXPECT_EQ(d.paragraphText(6), QString::fromUtf8("Québec"));
    EXPECT_EQ(d.paragraphText(7), QString::fromUtf8("Après."));
    d.selectParagraphAt(22);
    // selectParagraphAt selects the paragraph's text without its end, here the cell text Nom.
    EXPECT_EQ(d.selectedText(), "Nom");

    BookmarkDoc b(rttest::fixture("basic.rtf"));
    // Within one paragraph a tab stays a tab and a line break reads back as a line feed.
    EXPECT_EQ(b.paragraphText(2), "Troisième\tligne\nsuite.");
}

TEST(BookmarkDocTest, WordCountFollowsTheEditorsRule)
{
    struct Case {
        const char *body;
        int words;
    };
    // A word is a run of units 65 and above that are not special units, so paragraph, line, tab
    // and cell marks split words.
    const Case cases[] = {
        {"", 0},
        {"Don't stop", 3},                             // the apostrophe (39) splits a word
        {"$5 fee 12 ans", 2},                          // digits and "$" are below 65
        {"\\'e9t\\'e9 \\u8364?", 2},                   // accented letters count, so does the euro sign
        {"wo{\\*\\bkmkstart m}rd{\\*\\bkmkend m}", 1}, // marks do not split a word
        {"one\\par two\\line three\\tab four", 4},
        {"\\intbl a\\cell b\\cell\\row", 2},
    };
    for (const Case &c : cases) {
        BookmarkDoc d(QByteArray("{\\rtf1 ") + c.body + "}");
        EXPECT_EQ(d.wordCount(), c.words) << c.body;
    }
}

// Long stretches are counted eight units at a time: the count must be the unit by unit one for
// any mix of letters, units below 65, the position model's own units and marks, at every length
// and every offset of a word's start or end.
TEST(BookmarkDocTest, WordCountOfLongStretchesIsTheUnitByUnitCount)
{
    // The alphabet mixes letters, units below 65, non-ASCII letters, the model's special units and
    // edge values, so each kind of unit the count treats differently gets drawn.
    const char16_t alphabet[] = {u'a',      u'Z',      u'@',      u'A',      u'0',      u' ',
                                 u'\u00e9', u'\u20ac', u'\t',     u'\u2029', u'\u2028', u'\ufffc',
                                 u'\ufdd0', u'\ufdd1', u'\uffff', u'\u8000'};
    // This is the reference rule: a unit belongs to a word when it is 65 or above and is none of
    // the five special units.
    const auto isWordUnit = [](char16_t c) {
        return c >= 65 && c != RtfScanner::ObjectChar && c != RtfScanner::ParagraphEnd &&
               c != RtfScanner::LineBreak && c != RtfScanner::CellStart && c != RtfScanner::TableEnd;
    };
    std::uint32_t seed = 12345;
    // A linear congruential step from a fixed seed makes each run draw the same input; the low 8
    // bits are dropped before the modulo.
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 2000; ++round) {
        // Lengths from 0 to 69 give stretches both shorter and longer than eight units.
        const int length = int(next(70));
        QString units;
        std::vector<int> marks;
        for (int i = 0; i < length; ++i) {
            // Mostly letters and blanks, so that words of every length start at every offset.
            const std::uint32_t r = next(10);
            units.append(QChar(r < 5 ? u'a' : r < 7 ? u' ' : alphabet[next(std::size(alphabet))]));
            // Only object units can be marks, and about half of them are made marks.
            if (units.back() == QChar(RtfScanner::ObjectChar) && next(2) == 0)
                marks.push_back(i);
        }
        // The expected count: marks do not split a word, every other unit is looked at alone.
        int expected = 0;
        bool inWord = false;
        for (int i = 0; i < length; ++i) {
            // A mark is skipped without resetting inWord, so a word goes on across it.
            if (std::find(marks.begin(), marks.end(), i) != marks.end())
                continue;
            const bool w = isWordUnit(units[i].unicode());
            expected += w && !inWord;
            inWord = w;
        }
        ASSERT_EQ(BookmarkDoc::countWords(units, marks), expected) << units.toStdString();
    }
}

TEST(BookmarkDocTest, FindWithAndWithoutCaseAndWholeWords)
{
    BookmarkDoc d(QByteArray("{\\rtf1 Le chat, le CHAT{\\*\\bkmkstart m}ons et cha{\\*\\bkmkend m}t.\\par "
                             "un\\line deux\\tab trois}"));
    // In this expected string, @ shows a mark, | the paragraph end, / the line break and ~ the
    // tab, matching the RTF above.
    ASSERT_EQ(visible(d.positionText()), "Le chat, le CHAT@ons et cha@t.|un/deux~trois");
    struct Case {
        const char *needle;
        int from;
        bool caseSensitive, wholeWord;
        int start, length;
    };
    // Positions count the marks: the mark after CHAT is at 16, so chatons matches CHAT@ons at 12
    // with length 8.
    const Case cases[] = {
        {"chat", 0, false, false, 3, 4},
        {"CHAT", 0, true, false, 12, 4},
        {"chat", 4, false, false, 12, 4},
        {"chatons", 0, false, false, 12, 8}, // across a mark: the mark is inside the match
        {"chat", 8, false, true, 24, 5},     // "cha@t" as a whole word, "CHAT@ons" is not
        {"chat", 25, false, false, -1, 0},
        {"le", 0, true, true, 9, 2},
        {"", 0, false, false, -1, 0},
        {"t.\nun", 0, false, false, 28, 5},     // a line feed matches a paragraph end
        {"un\r\ndeux", 0, false, false, 31, 7}, // CR LF too, and a line break
        {"x\tt", 0, false, false, 37, 3},
    };
    for (const Case &c : cases) {
        const FindMatch m = d.find(c.needle, c.from, {c.caseSensitive, c.wholeWord});
        EXPECT_EQ(m.start, c.start) << c.needle << " from " << c.from;
        // The length is checked only when a match is expected.
        if (c.start >= 0) {
            EXPECT_EQ(m.length, c.length) << c.needle;
        }
    }
}

TEST(BookmarkDocTest, BrokenBookmarksAreReportedNotFatal)
{
    struct Case {
        const char *label;
        const char *body;
        const char *names;
    };
    // Each broken pair must be reported in problems, and any name still listed must stay
    // selectable and deletable.
    const Case cases[] = {
        {"end without start", "a{\\*\\bkmkend x}b", ""},
        {"start without end", "a{\\*\\bkmkstart x}bc", "x"},
        {"end before start", "{\\*\\bkmkend x}a{\\*\\bkmkstart x}b{\\*\\bkmkend x}", "x"},
        {"start twice", "{\\*\\bkmkstart x}a{\\*\\bkmkstart x}b{\\*\\bkmkend x}", "x"},
    };
    for (const Case &c : cases) {
        BookmarkDoc d(QByteArray("{\\rtf1 ") + c.body + "}");
        EXPECT_EQ(d.bookmarkNames().join(','), c.names) << c.label;
        EXPECT_FALSE(d.problems().isEmpty()) << c.label;
        for (const QString &n : d.bookmarkNames()) {
            EXPECT_TRUE(d.selectBookmark(n));
            EXPECT_TRUE(d.deleteBookmark(n));
        }
    }
    BookmarkDoc open(QByteArray("{\\rtf1 a{\\*\\bkmkstart x}bc}"));
    // An unclosed start runs to the end of the document: in a@bc the end is 4, just past the last
    // unit, and the text is bc.
    EXPECT_EQ(open.bookmark("x"), (BookmarkRange{1, 4}));
    EXPECT_EQ(open.bookmarkText("x"), "bc");
}

TEST(RtfWriterTest, PlainAndImportedTextRoundTrip)
{
    struct Case {
        QString input;
        const char *visibleText;
    };
    // In imported text, /p/ with spaces around it becomes a paragraph break; without the spaces it
    // stays as written.
    const Case cases[] = {
        {QStringLiteral("one /p/ two /p/ three"), "one|two|three"},
        {QStringLiteral("no/p/break"), "no/p/break"},
        {QString::fromUtf16(u"{braces} \\ back\tslash é € \u4E2D \u2020\u00A6"),
         "{braces} \\ back~slash é € \u4E2D \u2020\u00A6"},
        {QStringLiteral(""), ""},
    };
    for (const Case &c : cases) {
        const QByteArray rtf = RtfWriter::fromImportedText(c.input);
        BookmarkDoc d(rtf);
        EXPECT_TRUE(d.isRtf());
        EXPECT_EQ(visible(d.positionText()), QString::fromUtf8(c.visibleText)) << c.input.toStdString();
        EXPECT_TRUE(d.problems().isEmpty());
        // Every byte must be below 128, so characters such as é, € and the CJK one must be written
        // as RTF escapes.
        for (char b : rtf)
            ASSERT_LT(static_cast<unsigned char>(b), 128u) << "RTF output is 7-bit";
    }
}

// The end paragraph found through the runs of marks is the one the mark-by-mark walk finds, on
// random rows of marks, paragraph ends and letters and random ranges over them.
TEST(BookmarkDoc, EndParagraphByRunsAgreesWithTheWalk)
{
    // A fixed seed makes the 2000 rounds the same on every run.
    std::mt19937 random(46);
    for (int round = 0; round < 2000; ++round) {
        const int n = 1 + int(random() % 40);
        std::vector<char16_t> units(static_cast<std::size_t>(n));
        std::vector<int> marks;
        for (int p = 0; p < n; ++p) {
            const unsigned kind = random() % 4;
            // About a quarter of the units are paragraph ends, a quarter are letters and half are
            // object units, each of which becomes a mark.
            units[std::size_t(p)] = kind == 0   ? RtfScanner::ParagraphEnd
                                    : kind == 1 ? u'a'
                                                : RtfScanner::ObjectChar;
            if (kind >= 2)
                marks.push_back(p);
        }
        const MarkRuns runs(marks);
        const auto unitAt = [&](int p) { return units[std::size_t(p)]; };
        const auto isMark = [&](int p) { return std::binary_search(marks.begin(), marks.end(), p); };
        // MarkRuns must answer isMark like a binary search over the sorted marks before any ranges
        // are compared.
        for (int p = 0; p < n; ++p)
            ASSERT_EQ(runs.isMark(p), isMark(p));
        for (int k = 0; k < 10; ++k) {
            BookmarkRange r;
            r.start = int(random() % unsigned(n));
            // end is drawn from start to n and then cut to n-1, so start <= end < n always holds.
            r.end = r.start + int(random() % unsigned(n - r.start + 1));
            if (r.end >= n)
                r.end = n - 1;
            ASSERT_EQ(EndParagraphPositionByRuns(r, unitAt, runs),
                      BookmarkDoc::endParagraphPosition(r, unitAt, isMark))
                << "round " << round << " range " << r.start << ".." << r.end;
        }
    }
}

// Adding, renaming and deleting bookmarks in a document with paragraph borders leaves the border
// words as they were.
TEST(BookmarkDocTest, PatchesKeepParagraphBorders)
{
    const QByteArray original = rttest::fixture("lo_borders.rtf");
    // Scans with formatting and lists each paragraph's border set in order, so the two lists match
    // only if no paragraph lost or changed its borders.
    const auto borders = [](const QByteArray &bytes) {
        const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Formatting);
        std::vector<RtfBorders> out;
        for (const RtfParaFormat &p : s.paragraphs)
            out.push_back(s.borderSets[std::size_t(p.borders)]);
        return out;
    };
    BookmarkDoc d(original);
    const int boxed = int(d.positionText().indexOf(QLatin1String("Boxed")));
    d.addBookmark(QStringLiteral("around"), boxed, 5);
    // A 30-unit bookmark starting inside Boxed reaches past that word; its marks are removed again
    // below.
    d.addBookmark(QStringLiteral("over"), boxed + 2, 30);
    ASSERT_TRUE(d.renameBookmark(QStringLiteral("Inside"), QStringLiteral("Renamed")));
    ASSERT_TRUE(d.deleteBookmark(QStringLiteral("over")));
    EXPECT_EQ(d.bookmarkText(QStringLiteral("around")), QStringLiteral("Boxed"));
    EXPECT_EQ(d.bookmarkText(QStringLiteral("Renamed")), QStringLiteral("coded words"));
    EXPECT_EQ(borders(d.bytes()), borders(original));
    // The border control words must stay in the bytes as written, not only parse to the same
    // borders.
    for (const char *word :
         {"\\box\\brdrs\\brdrw10\\brdrcf6\\brsp57", "\\brdrt\\brdrdb\\brdrw10\\brdrcf2\\brsp113"})
        EXPECT_TRUE(d.bytes().contains(word)) << word;
}
