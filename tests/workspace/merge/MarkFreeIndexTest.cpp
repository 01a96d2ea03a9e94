// The mark-free index that the placing of codings searches, against the document model's own plain
// search (BookmarkDoc::find and positions counted one by one) on awkward documents: a passage met
// twice, passages at the very start and end, codings that overlap or lie inside each other, text
// beyond the code page, paragraph ends, and marks of other codings inside the passage.

#include "platform/richtext/RtfWriter.h"
#include "store/base/TextHelpers.h"
#include "workspace/merge/ProjectMerge.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace corvanel;

namespace
{

// An RTF document of a text: "\n" becomes a paragraph end, characters beyond ASCII \uN escapes.
QByteArray rtfOf(const QString &text)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n')
            out += "\\par ";
        else if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u < 128)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out + "}";
}

// The position of the occurrence-th (from 0) occurrence of a text in a document's units, marks
// skipped ("\n" matching a paragraph end); -1 when missing.
int positionOfText(const BookmarkDoc &doc, const QString &text, int occurrence)
{
    FindOptions cs;
    cs.caseSensitive = true;
    int from = 0;
    for (;;) {
        const FindMatch m = doc.find(text, from, cs);
        if (!m.found())
            return -1;
        if (occurrence-- == 0)
            return m.start;
        from = m.start + 1;
    }
}

struct Coding {
    QString name, text;
    int occurrence = 0;
};

// Codings are added one at a time, each found in the document as it then is.
BookmarkDoc makeDocument(const QString &text, const std::vector<Coding> &codings)
{
    BookmarkDoc doc(rtfOf(text));
    for (const Coding &c : codings) {
        const int at = positionOfText(doc, c.text, c.occurrence);
        EXPECT_GE(at, 0) << c.text.toStdString();
        const FindMatch m = doc.find(c.text, at, FindOptions{true, false});
        doc.addBookmark(c.name, m.start, m.length);
    }
    return doc;
}

int freeCount(const BookmarkDoc &doc, int pos)
{
    int n = 0;
    for (int p = 0; p < pos; ++p)
        n += !doc.isMark(p);
    return n;
}

// The exact-text step done with the document model's plain search: the text without its leading
// non-letters, taken at the first match within 30 (or its own length) of its old place.
struct PlainPlacing {
    FindMatch placed;
    std::vector<int> farStarts; // positions of the matches too far away, in order
};

PlainPlacing plainPlacing(const BookmarkDoc &source, const QString &name, const BookmarkDoc &target)
{
    PlainPlacing out;
    const auto r = source.bookmark(name);
    QString s;
    for (int p = r->innerStart(); p < r->end; ++p)
        if (!source.isMark(p))
            s += source.positionText()[p];
    const int oldPlace = freeCount(source, r->innerStart());
    QString needle = WithoutLeadingNonLetters(s);
    needle.replace(QChar(RtfScanner::ParagraphEnd), QLatin1Char('\n'));
    if (needle.isEmpty())
        return out;
    for (int from = 0;;) {
        const FindMatch m = target.find(needle, from, FindOptions{true, false});
        if (!m.found())
            return out;
        const int d = std::abs(freeCount(target, m.start) - oldPlace);
        if (d < s.size() || d < 30) {
            out.placed = m;
            return out;
        }
        out.farStarts.push_back(m.start);
        from = m.start + 1;
    }
}

} // namespace

TEST(MarkFreeIndex, AgreesWithThePlainSearchOnAwkwardDocuments)
{
    const QString filler = QString("Some words that lead up to the passage here. ").repeated(2);
    struct Case {
        const char *what;
        QString source;
        std::vector<Coding> sourceCodings;
        QString target;
        std::vector<Coding> targetCodings; // codings of this project, already in the document
    };
    const std::vector<Case> cases = {
        {"a passage met twice: the near one is taken, the far one noted",
         "The red house. " + filler + "The red house.",
         {{"Code:1&A%1", "The red house.", 1}},
         "The red house. " + filler + "The red house.",
         {}},
        {"passages at the very start and the very end",
         "Opening words " + filler + "closing words",
         {{"Code:1&A%1", "Opening words"}, {"Code:2&A%2", "closing words"}},
         "Opening words " + filler + "closing words",
         {}},
        {"overlapping codings",
         "Intro. alpha beta gamma delta epsilon. Outro.",
         {{"Code:1&A%1", "alpha beta gamma"}, {"Code:2&A%2", "gamma delta epsilon"}},
         "Intro. alpha beta gamma delta epsilon. Outro.",
         {}},
        {"codings inside each other",
         "Intro. alpha beta gamma delta epsilon. Outro.",
         {{"Code:1&A%1", "alpha beta gamma delta epsilon"}, {"Code:2&A%2", "gamma"}},
         "Intro. alpha beta gamma delta epsilon. Outro.",
         {}},
        {"text beyond the code page and accents",
         QString::fromUtf8("Début. Ça a été très « différent » — αβγ δέλτα ωμέγα. Fin."),
         {{"Code:1&A%1", QString::fromUtf8("très « différent » — αβγ δέλτα")}},
         QString::fromUtf8("Début. Ça a été très « différent » — αβγ δέλτα ωμέγα. Fin."),
         {}},
        {"paragraph ends inside the passage",
         "First line.\nSecond line of it.\nThird.",
         {{"Code:1&A%1", "line.\nSecond line"}},
         "First line.\nSecond line of it.\nThird.",
         {}},
        {"marks of other codings inside and before the passage",
         filler + "alpha beta gamma delta.",
         {{"Code:1&A%1", "alpha beta gamma delta"}},
         filler + "alpha beta gamma delta.",
         {{"Mine:1&B%1", "Some words"},
          {"Mine:2&B%2", "beta"},
          {"Mine:3&B%3", "gamma delta."},
          {"Mine:4&B%4", "lead up", 1}}},
        {"leading punctuation and a passage met only far away",
         filler + "-- (alpha beta) here.",
         {{"Code:1&A%1", "-- (alpha beta)"}},
         "(alpha beta) first. " + filler,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const BookmarkDoc source = makeDocument(c.source, c.sourceCodings);
        const BookmarkDoc target = makeDocument(c.target, c.targetCodings);
        ASSERT_TRUE(source.problems().isEmpty());
        const MarkFreeIndex index(target);
        const MarkFreeIndex sourcePositions(source, MarkFreeIndex::PositionsOnly);

        // The index position by position.
        QString letters;
        for (int p = 0; p <= target.length(); ++p) {
            ASSERT_EQ(index.freeAt(p), freeCount(target, p)) << p;
            ASSERT_EQ(index.lettersBefore(p), letters.size()) << p;
            if (p < target.length() && !target.isMark(p)) {
                ASSERT_EQ(index.positionOf(index.freeAt(p)), p);
                letters += LettersOnly(QString(target.positionText()[p]));
            }
        }
        EXPECT_EQ(index.letters(), letters);
        EXPECT_EQ(index.positionOf(freeCount(target, target.length())), target.length());
        EXPECT_EQ(index.positionOf(-1), 0);
        for (int p = 0; p <= source.length(); ++p)
            ASSERT_EQ(sourcePositions.freeAt(p), freeCount(source, p)) << p;

        // Every coding placed as the plain search places it, with the same far matches.
        // The source indexed whole (its text then gives the codings' texts) places them alike.
        const MarkFreeIndex sourceWhole(source);
        for (const Coding &coding : c.sourceCodings) {
            SCOPED_TRACE(coding.name.toStdString());
            const Placement p = PlaceCoding(source, sourcePositions, coding.name, target, index);
            const Placement q = PlaceCoding(source, sourceWhole, coding.name, target, index);
            EXPECT_EQ(q.step, p.step);
            EXPECT_EQ(q.start, p.start);
            EXPECT_EQ(q.length, p.length);
            EXPECT_EQ(q.notSure, p.notSure);
            const PlainPlacing plain = plainPlacing(source, coding.name, target);
            ASSERT_EQ(p.notSure.size(), plain.farStarts.size());
            for (std::size_t k = 0; k < p.notSure.size(); ++k)
                EXPECT_EQ(index.positionOf(p.notSure[k].first), plain.farStarts[k]);
            if (plain.placed.found()) {
                EXPECT_EQ(p.step, PlacementStep::ExactText);
                EXPECT_EQ(p.start, plain.placed.start);
                EXPECT_EQ(p.length, plain.placed.length);
            } else {
                EXPECT_NE(p.step, PlacementStep::ExactText);
            }
            if (p.placed()) {
                BookmarkDoc placed = target;
                placed.addBookmark(coding.name, p.start, p.length);
                EXPECT_EQ(LettersOnly(placed.bookmarkText(coding.name)),
                          LettersOnly(source.bookmarkText(coding.name)));
            }
        }
    }
}

// The text of a result row: the document model's plain text with line breaks and control
// characters blanked and the ends trimmed, as the word counter cleans it.
TEST(MarkFreeIndex, GridTextIsThePlainTextCleaned)
{
    const QChar par(RtfScanner::ParagraphEnd), line(RtfScanner::LineBreak), mark(RtfScanner::ObjectChar),
        cell(RtfScanner::CellStart), tableEnd(RtfScanner::TableEnd);
    const std::vector<QString> cases = {
        QString(),
        QStringLiteral("plain words"),
        QStringLiteral("  blanks at both ends  "),
        QString(par) + "after a paragraph end" + par,
        QStringLiteral("a") + line + "b" + par + par + "c",
        QStringLiteral("raw\r\ncr lf, raw\rcr and\nlf, \t tab \x01 and \x1f"),
        QStringLiteral("cr before a line break\r") + line + "x",
        QStringLiteral("cr before a paragraph end\r") + par + "x",
        QStringLiteral("cr, mark, lf\r") + mark + "\nx",
        QString(mark) + " marks " + mark + mark + " around " + mark,
        QString(cell) + "cells" + cell + "two" + tableEnd,
        QString::fromUtf8("accents é à and €, ") + QChar(0x2020) + " dagger",
        QStringLiteral("trailing cr\r"),
        QString(par),
    };
    for (const QString &units : cases) {
        QString clean;
        CountWords(BookmarkDoc::plainTextOf(units), &clean);
        EXPECT_EQ(GridText(units), clean) << units.toStdString();
    }
    // And every short sequence of awkward units.
    const QString alphabet = QStringLiteral(" a\r\n\t") + par + line + mark + cell;
    for (int code = 0; code < 9 * 9 * 9 * 9; ++code) {
        QString units;
        for (int k = 0, c = code; k < 4; ++k, c /= 9)
            units += alphabet[c % 9];
        QString clean;
        CountWords(BookmarkDoc::plainTextOf(units), &clean);
        ASSERT_EQ(GridText(units), clean) << code;
    }
}

// The groups of the bookmarks the merge adds are the writer's, byte for byte: every character
// alone, and names of coders, codes, comments and characters beyond the code page.
TEST(MarkFreeIndex, BookmarkGroupsAreTheWritersOwn)
{
    for (int u = 0; u < 0x10000; ++u) {
        const QString name(QChar{char16_t(u)});
        ASSERT_EQ(BookmarkGroup(name, true), RtfWriter::bookmarkGroup(name, true)) << u;
        ASSERT_EQ(BookmarkGroup(name, false), RtfWriter::bookmarkGroup(name, false)) << u;
    }
    const std::vector<QString> names = {
        QStringLiteral("Travail:45012&Marie%00017\u00a6"),
        QString::fromUtf8("Santé:45899&Zoé%12345¦à revoir†second line"),
        QStringLiteral("Back\\slash {braces} and\ttab"),
        QStringLiteral("\\u8364 looks like an escape"),
        QString::fromUtf8("Ελληνικά € 中文 \U0001F600"),
        QString(),
        // Runs of characters that stand for themselves, of every length around eight, broken by
        // the backslash, braces, DEL, control and wider characters.
        QStringLiteral(
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz|~"),
        QStringLiteral("abcdefg\\abcdefgh{abcdefghi}abcdefghijklmno\x7f") + QChar(0x80) +
            QStringLiteral("abcdefghijklmnop\x1f") + QChar(0x20AC) + QStringLiteral("abcdefghijklmnopq"),
        QStringLiteral("abcdefgh"),
        QStringLiteral("abcdefghijklmnop"),
    };
    for (const QString &name : names) {
        EXPECT_EQ(BookmarkGroup(name, true), RtfWriter::bookmarkGroup(name, true)) << name.toStdString();
        EXPECT_EQ(BookmarkGroup(name, false), RtfWriter::bookmarkGroup(name, false)) << name.toStdString();
    }
    // Random names over an alphabet of every kind of character.
    const QString alphabet = QString::fromUtf8("aZ09 \\{}\t\r\n\x01~éÿ€¦†—中\U0001F600");
    std::uint32_t state = 7;
    for (int k = 0; k < 2000; ++k) {
        QString name;
        for (int i = 0, n = int((state = state * 1664525u + 1013904223u) >> 27); i < n; ++i)
            name += alphabet[int((state = state * 1664525u + 1013904223u) >> 8) % alphabet.size()];
        ASSERT_EQ(BookmarkGroup(name, true), RtfWriter::bookmarkGroup(name, true)) << k;
    }
}

TEST(MarkFreeIndex, EachNeedleIsFoundWhereThePlainSearchFindsIt)
{
    // Texts whose words recur (many matches, overlapping ones, needles that share their first
    // units and part later), with paragraph ends and marks of codings among the words.
    const QString words = QString("le la les une des et mais travail famille ");
    struct Case {
        const char *what;
        QString text;
        std::vector<Coding> codings;
    };
    const std::vector<Case> cases = {
        {"recurring words", words.repeated(6) + "fin.", {}},
        {"one letter over and over",
         QString(70, QLatin1Char('a')) + " b " + QString(9, QLatin1Char('a')),
         {}},
        {"paragraph ends and marks",
         words + "\n" + words + "\nla famille et le travail\n" + words,
         {{"A:1&X%1", "les une des", 1}, {"A:2&X%2", "mais"}, {"A:3&X%3", "famille et le"}}},
        {"a text shorter than the needles", "court", {}},
        // Matches at the first and last places of texts of every length modulo four, needles
        // that repeat their own first units at every offset.
        {"a needle's length", "abcdefgh", {}},
        {"one past it", "aaaaaaaaa", {}},
        {"two past it", "abababababababababa", {}},
        {"three past it", "abcabcabcabcabcabcabcab", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const BookmarkDoc doc = makeDocument(c.text, c.codings);
        const MarkFreeIndex index(doc);
        std::vector<QString> texts;
        for (const int length : {1, 4, 7, 8, 9, 13, 31, 64})
            for (int start = 0; start + length <= c.text.size(); start += 5)
                texts.push_back(c.text.mid(start, length));
        for (const int length : {8, 9, 10, 11, 12, 13})
            if (length <= c.text.size()) {
                texts.push_back(c.text.left(length));
                texts.push_back(c.text.right(length));
                texts.push_back(c.text.mid(1, length));
            }
        texts.push_back(QStringLiteral("absent from every text"));
        texts.push_back(c.text + QStringLiteral(" and beyond"));
        std::vector<QStringView> needles(texts.begin(), texts.end());
        std::vector<std::vector<int>> starts;
        const bool any = index.findEach(needles, starts);
        EXPECT_EQ(any, std::any_of(texts.begin(), texts.end(), [](const QString &t) {
                      return t.size() >= MarkFreeIndex::MinFindEachLength;
                  }));
        ASSERT_EQ(starts.size(), texts.size());
        for (std::size_t k = 0; k < texts.size(); ++k) {
            std::vector<int> expected;
            if (texts[k].size() >= MarkFreeIndex::MinFindEachLength)
                for (int from = 0;;) {
                    const FindMatch m = doc.find(texts[k], from, FindOptions{true, false});
                    if (!m.found())
                        break;
                    expected.push_back(freeCount(doc, m.start));
                    from = m.start + 1;
                }
            ASSERT_EQ(starts[k], expected) << texts[k].toStdString();
        }
    }
}

TEST(MarkFreeIndex, FindGivesThePlainSearchsFirstMatch)
{
    // Texts of few letters (matches everywhere, first and last units alike in many places), of
    // lengths around eight units, needles from one unit to longer than the text.
    const QString alphabet = QString::fromUtf8("aab ba\u00e9\u4e2d");
    std::uint32_t state = 11;
    const auto draw = [&state](int below) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(below));
    };
    for (int round = 0; round < 60; ++round) {
        QString text;
        for (int k = 0, n = 1 + draw(40); k < n; ++k)
            text += alphabet[draw(int(alphabet.size()))];
        const BookmarkDoc doc = makeDocument(text, {});
        const MarkFreeIndex index(doc);
        ASSERT_EQ(index.text(), text);
        std::vector<QString> needles;
        for (int length = 1; length <= 18; ++length) {
            QString other;
            for (int k = 0; k < length; ++k)
                other += alphabet[draw(int(alphabet.size()))];
            needles.push_back(other);
            if (length <= text.size())
                needles.push_back(text.mid(draw(int(text.size()) - length + 1), length));
        }
        needles.push_back(text + "a");
        for (const QString &needle : needles)
            for (int from = 0; from <= text.size() + 1; ++from) {
                const qsizetype expected = text.indexOf(needle, from);
                const FindMatch m = index.find(needle, from);
                ASSERT_EQ(m.found() ? qsizetype(m.start) : -1, expected)
                    << text.toStdString() << " / " << needle.toStdString() << " from " << from;
                if (m.found()) {
                    ASSERT_EQ(m.length, needle.size());
                }
            }
    }
}

// The index's text is the position text without its marks, block ends and line breaks as line
// feeds, whatever the runs between the marks (none, shorter or longer than a block of eight, at
// the very start or end).
TEST(MarkFreeIndex, TextIsThePositionsWithoutTheirMarks)
{
    const QString words = QStringLiteral("abcdefghijklmnopqrstuvwxyz") + QChar(RtfScanner::ParagraphEnd) +
                          QChar(RtfScanner::LineBreak) + QChar(RtfScanner::CellStart) +
                          QChar(RtfScanner::TableEnd) + QStringLiteral("0123456789");
    const QList<std::vector<int>> runs = {
        {},        {0},        {1, 1, 1},         {0, 0, 3},
        {7, 8, 9}, {5, 0, 17}, {16, 2, 0, 1, 12}, {3, 4, 5, 6, 7, 8, 9, 10, 11},
    };
    for (const std::vector<int> &lengths : runs)
        for (int tail : {0, 1, 7, 8, 9, 20}) {
            QString units, expected;
            std::vector<RtfMark> marks;
            int w = 0;
            const auto text = [&](int length) {
                for (int k = 0; k < length; ++k, ++w) {
                    const QChar c = words[w % words.size()];
                    units += c;
                    const char16_t u = c.unicode();
                    expected += RtfScanner::endsBlock(u) || u == RtfScanner::LineBreak ? QChar(u'\n') : c;
                }
            };
            for (const int length : lengths) {
                text(length);
                RtfMark m;
                m.name = QStringLiteral("m%1").arg(marks.size());
                m.pos = int(units.size());
                marks.push_back(m);
                units += QChar(RtfScanner::ObjectChar);
            }
            text(tail);
            MarkFreeIndex index;
            index.build(units, marks);
            EXPECT_EQ(index.text().toString(), expected) << lengths.size() << " marks, tail " << tail;
            for (int f = 0; f <= int(expected.size()); ++f)
                EXPECT_EQ(index.freeAt(index.positionOf(f)), f);
            // Built from where the paragraphs and lines end, in a text without cells.
            QString plain = units;
            plain.replace(QChar(RtfScanner::CellStart), QLatin1Char('c'));
            plain.replace(QChar(RtfScanner::TableEnd), QLatin1Char('t'));
            QString plainExpected = expected;
            for (qsizetype k = 0, f = 0; k < units.size(); ++k) {
                if (units[k].unicode() == RtfScanner::ObjectChar)
                    continue;
                if (plain[k] != units[k])
                    plainExpected[f] = plain[k];
                ++f;
            }
            std::vector<int> paragraphStarts{0}, lineBreaks;
            for (int k = 0; k < int(plain.size()); ++k) {
                if (plain[k].unicode() == RtfScanner::ParagraphEnd)
                    paragraphStarts.push_back(k + 1);
                if (plain[k].unicode() == RtfScanner::LineBreak)
                    lineBreaks.push_back(k);
            }
            MarkFreeIndex known;
            known.build(plain, marks, paragraphStarts, lineBreaks);
            EXPECT_EQ(known.text().toString(), plainExpected) << lengths.size() << " marks, tail " << tail;
            MarkFreeIndex scanned;
            scanned.build(plain, marks);
            EXPECT_EQ(scanned.text().toString(), plainExpected) << lengths.size() << " marks, tail " << tail;
        }
}
