// The editor's document: codings survive edits they do not cut, every change is reported, and
// saving keeps what the editor does not show.
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/DocumentPrint.h"
#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfWriter.h"

#include "RichTextTestUtil.h"
#include "support/GrabUtil.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace corvanel;
using rttest::visible;

namespace
{

QStringList reported(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &args : spy)
        names += args.at(0).toStringList();
    return names;
}

} // namespace

// The bookmark names are those of the text after codings are added, after an edit block that
// removed one, after its undo, and after a coding is renamed and deleted.
TEST(RichDocumentTest, BookmarkNamesFollowEveryChangeOfTheMarks)
{
    RichDocument d;
    d.loadRtf(RtfWriter::fromPlainText(QStringLiteral("one two three four five six")));
    EXPECT_TRUE(d.bookmarkNames().isEmpty());
    d.addBookmark(QStringLiteral("b"), 8, 5);
    d.addBookmark(QStringLiteral("a"), 0, 3);
    d.addBookmark(QStringLiteral("c"), 12, 1);
    const QStringList all{"a", "b", "c"};
    ASSERT_EQ(d.bookmarkNames(), all);
    const auto c = d.bookmark(QStringLiteral("c"));
    ASSERT_TRUE(c.has_value());
    QTextCursor k(d.textDocument());
    k.beginEditBlock();
    k.setPosition(c->start);
    k.setPosition(c->end + 1, QTextCursor::KeepAnchor);
    k.removeSelectedText();
    k.insertText(QStringLiteral("x"));
    k.endEditBlock();
    EXPECT_EQ(d.bookmarkNames(), (QStringList{"a", "b"}));
    EXPECT_EQ(BookmarkDoc(d.saveRtf()).bookmarkNames(), (QStringList{"a", "b"}));
    d.textDocument()->undo();
    EXPECT_EQ(d.bookmarkNames(), all) << "after the undo";
    EXPECT_EQ(BookmarkDoc(d.saveRtf()).bookmarkNames(), all);
    ASSERT_TRUE(d.renameBookmark(QStringLiteral("a"), QStringLiteral("z")));
    EXPECT_EQ(d.bookmarkNames(), (QStringList{"z", "b", "c"}));
    ASSERT_TRUE(d.deleteBookmark(QStringLiteral("b")));
    EXPECT_EQ(d.bookmarkNames(), (QStringList{"z", "c"}));
    EXPECT_EQ(BookmarkDoc(d.saveRtf()).bookmarkNames(), (QStringList{"z", "c"}));
}

// Saving again never touches a document saved before that its reader still holds, and a document
// saved into the memory of one let go has the bytes of a save into fresh memory.
TEST(RichDocumentTest, SavingAgainLeavesEarlierSavesWhole)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Paragraph %1 with \u00e9t\u00e9 and {braces}.\n").arg(i);
    RichDocument d;
    d.loadRtf(RtfWriter::fromPlainText(text));
    struct Case {
        int start, length; // the coding added before the save; length -1 deletes it again
    };
    const Case cases[] = {{10, 30}, {500, 4}, {500, -1}, {10, -1}, {2000, 100}};
    std::vector<std::pair<QByteArray, QByteArray>> held; // a save and a deep copy of it
    int n = 0;
    for (const Case c : cases) {
        const QString name = QStringLiteral("c%1").arg(c.start);
        if (c.length >= 0)
            d.addBookmark(name, c.start, c.length);
        else
            ASSERT_TRUE(d.deleteBookmark(name));
        QByteArray saved = d.saveRtf();
        const QByteArray copy(saved.constData(), saved.size());
        // Every other save is let go at once, so that the next one may be written into its memory.
        if (n++ % 2 == 0)
            held.emplace_back(std::move(saved), copy);
        else
            saved = QByteArray();
        RichDocument again;
        again.loadRtf(copy);
        EXPECT_EQ(again.positionText(), d.positionText()) << n;
        EXPECT_EQ(again.bookmarkNames(), d.bookmarkNames()) << n;
        EXPECT_EQ(again.saveRtf(), copy) << n;
    }
    for (const auto &[saved, copy] : held)
        EXPECT_EQ(saved, copy);
    // Two saves of the same document, the second into the memory of the first.
    QByteArray first = d.saveRtf();
    const QByteArray expected(first.constData(), first.size());
    first = QByteArray();
    EXPECT_EQ(d.saveRtf(), expected);
}

// A coding added among codings of repeated start marks takes its place by its first start mark.
TEST(RichDocumentTest, NamesOfCodingsAddedAmongRepeatedStartsFollowTheirStarts)
{
    const QByteArray lo = rttest::fixture("lo_spans.rtf");
    for (int at = 0;; at += 7) {
        RichDocument d;
        d.loadRtf(lo);
        if (at + 2 > d.length())
            break;
        d.marks();
        d.bookmarkNames();
        try {
            d.addBookmark(QStringLiteral("new"), at, 2);
        } catch (const RtfError &) {
            continue; // across a cell's bounds
        }
        const QStringList names = d.bookmarkNames(); // before the save reads the marks
        EXPECT_EQ(names, BookmarkDoc(d.saveRtf()).bookmarkNames()) << at;
        EXPECT_TRUE(names.contains(QStringLiteral("new"))) << at;
    }
}

TEST(RichDocumentTest, RepeatedStartsSurviveEditsElsewhere)
{
    // LibreOffice repeats the start of a bookmark that spans table cells or list items.
    const QByteArray lo = rttest::fixture("lo_spans.rtf");
    const QStringList names{"Cells", "Items", QString::fromUtf8("Мир")};
    RichEditor e;
    e.loadRtf(lo);
    ASSERT_EQ(e.bookmarkNames(), names);
    QSignalSpy removed(&e, &RichEditor::codingsRemoved);
    e.setSelection(1, 0);
    QTest::keyClick(&e, Qt::Key_Delete); // one letter of "Far away.", far from every coding
    QCoreApplication::processEvents();
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(e.bookmarkNames(), names);
    const BookmarkDoc saved(e.saveRtf());
    EXPECT_EQ(saved.bookmarkNames(), names);
    EXPECT_EQ(saved.bookmarkText("Cells"), "cell one\r\ncell two");
    EXPECT_EQ(saved.bookmarkText("Items"), "item one\r\nitem two");
    // A repeated start bounds nothing: deleting the text after it, or over it, keeps the coding.
    int repeated = -1;
    for (const RichDocument::Mark &m : e.richDocument()->marks())
        if (m.name == "Cells" && m.start)
            repeated = m.pos;
    e.setSelection(repeated + 1, 5); // "cell " of "cell two"
    QTest::keyClick(&e, Qt::Key_Delete);
    e.setSelection(repeated, 2); // the repeated start and "t"
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(e.bookmarkNames(), names);
    EXPECT_EQ(BookmarkDoc(e.saveRtf()).bookmarkText("Cells"), "cell one\r\nwo");
    // A deletion that cuts the coding removes it, every repeated start with it.
    const BookmarkRange cells = *e.bookmark("Cells");
    e.setSelection(cells.innerStart(), 3);
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(reported(removed), QStringList{"Cells"});
    EXPECT_EQ(BookmarkDoc(e.saveRtf()).bookmarkNames(), (QStringList{"Items", QString::fromUtf8("Мир")}));
    EXPECT_FALSE(e.saveRtf().contains("Cells"));
}

TEST(RichDocumentTest, UndoAndRedoReportCodingsRemovedAndRestored)
{
    RichDocument d;
    d.loadRtf(QByteArray("{\\rtf1 one two three}"));
    QSignalSpy removed(&d, &RichDocument::codingsRemoved);
    QSignalSpy restored(&d, &RichDocument::codingsRestored);
    d.addBookmark("A", 4, 3);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(restored.isEmpty());
    d.textDocument()->undo();
    EXPECT_EQ(reported(removed), QStringList{"A"});
    EXPECT_TRUE(d.bookmarkNames().isEmpty());
    d.textDocument()->redo();
    EXPECT_EQ(reported(restored), QStringList{"A"});
    EXPECT_EQ(d.bookmark("A"), (BookmarkRange{4, 8}));

    // A guarded deletion, its undo and its redo.
    removed.clear();
    restored.clear();
    EXPECT_EQ(d.deleteRange(3, 3), QStringList{"A"});
    EXPECT_EQ(reported(removed), QStringList{"A"});
    d.textDocument()->undo();
    EXPECT_EQ(reported(restored), QStringList{"A"});
    EXPECT_EQ(d.bookmark("A"), (BookmarkRange{4, 8}));
    d.textDocument()->redo();
    EXPECT_EQ(reported(removed), (QStringList{"A", "A"}));

    // The caller's own delete is not reported; its undo is.
    d.textDocument()->undo();
    removed.clear();
    restored.clear();
    ASSERT_TRUE(d.deleteBookmark("A"));
    EXPECT_TRUE(removed.isEmpty());
    d.textDocument()->undo();
    EXPECT_EQ(reported(restored), QStringList{"A"});
}

TEST(RichDocumentTest, TheEditorsUndoAfterAddBookmarkIsReported)
{
    RichEditor e;
    e.loadRtf(QByteArray("{\\rtf1 one two three}"));
    QSignalSpy removed(&e, &RichEditor::codingsRemoved);
    QSignalSpy restored(&e, &RichEditor::codingsRestored);
    e.setSelection(4, 3);
    e.addBookmark("A");
    e.undo();
    EXPECT_EQ(reported(removed), QStringList{"A"});
    e.redo();
    EXPECT_EQ(reported(restored), QStringList{"A"});
    // Typing and pasting over it, then undoing.
    e.selectBookmark("A");
    QTest::keyClick(&e, Qt::Key_X);
    EXPECT_EQ(reported(removed), (QStringList{"A", "A"}));
    e.undo();
    EXPECT_EQ(reported(restored), (QStringList{"A", "A"}));
}

TEST(RichDocumentTest, ProgrammaticEditsAreGuarded)
{
    RichDocument d;
    d.loadRtf(
        QByteArray("{\\rtf1 a{\\*\\bkmkstart x}bc{\\*\\bkmkend x}d{\\*\\bkmkstart y}e{\\*\\bkmkend y}f}"));
    QSignalSpy removed(&d, &RichDocument::codingsRemoved);
    d.setGuardFilter([](const QString &name) { return name != "y"; });
    EXPECT_EQ(d.replaceRange(0, 9, "Z"), QStringList{"x"});
    EXPECT_EQ(visible(d.positionText()), "@@Zf"); // kept marks stand where the range was
    EXPECT_EQ(reported(removed), QStringList{"x"});
    EXPECT_EQ(d.bookmarkNames(), QStringList{"y"});
}

TEST(RichDocumentTest, SavingKeepsListsFootnotesFieldsAndRaisedText)
{
    const QByteArray lo = rttest::fixture("lo_notes.rtf");
    RichEditor e;
    e.resize(640, 420);
    e.loadRtf(lo);
    testutil::grabIfAsked(e, QStringLiteral("richeditor-lo-notes"));
    e.setSelection(0, 0);
    QTest::keyClicks(&e, "X");
    const QByteArray saved = e.saveRtf();
    const RtfScan before = RtfScanner::scan(lo, RtfScanner::Formatting);
    const RtfScan after = RtfScanner::scan(saved, RtfScanner::Formatting);
    EXPECT_EQ(visible(after.text), visible(QLatin1Char('X') + before.text));
    // The footnote and the hyperlink come back as they were read.
    ASSERT_EQ(after.opaques.size(), 1u);
    EXPECT_EQ(after.opaques[0].bytes, before.opaques[0].bytes);
    EXPECT_EQ(after.opaques[0].pos, before.opaques[0].pos + 1);
    ASSERT_EQ(after.fields.size(), 1u);
    EXPECT_EQ(after.fields[0].instruction, before.fields[0].instruction);
    EXPECT_EQ(after.text.mid(after.fields[0].begin, after.fields[0].end - after.fields[0].begin), "the site");
    // The list items stay list items, without their labels as text.
    int listed = 0;
    for (const RtfParaFormat &p : after.paragraphs)
        listed += p.listOverride == 1;
    EXPECT_EQ(listed, 2);
    // Raised and lowered text stands in groups of its own.
    for (const char *digitAt : {"mc", " H"}) {
        const int p = int(after.text.indexOf(QLatin1String(digitAt))) + 2;
        auto run = std::upper_bound(after.runs.begin(), after.runs.end(), p,
                                    [](int pos, const RtfFormatRun &r) { return pos < r.pos; });
        ASSERT_NE(run, after.runs.begin());
        EXPECT_NE(std::prev(run)->format.vertical, 0) << digitAt;
    }
    EXPECT_TRUE(saved.contains("{\\plain") && saved.contains("\\super 2}"));
    // Saving again gives the same bytes.
    RichEditor again;
    again.loadRtf(saved);
    EXPECT_EQ(again.saveRtf(), saved);
}

TEST(RichDocumentTest, SavingKeepsTheFontOfEachCharacterSet)
{
    const QByteArray bytes(
        R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial;}})"
        R"(\f0 ok \f1\'e4\'e0\par})");
    RichEditor e;
    e.loadRtf(bytes);
    const QByteArray saved = e.saveRtf();
    const RtfScan s = RtfScanner::scan(saved, RtfScanner::Formatting);
    EXPECT_EQ(visible(s.text), QString::fromUtf8("ok да|"));
    int fontOfD = -2;
    for (const RtfFormatRun &r : s.runs)
        if (r.pos <= 3)
            fontOfD = r.format.font;
    EXPECT_EQ(fontOfD, 1);
    EXPECT_TRUE(saved.startsWith(bytes.left(bytes.indexOf("\\f0 ok"))));
}

TEST(RichDocumentTest, CellTextBeforeIntblStaysInItsCellAfterSaving)
{
    const QByteArray bytes(
        R"({\rtf1{\fonttbl{\f0 Arial;}}x\par\trowd\cellx1000\cellx2000\pard a\intbl\cell b\intbl\cell\row\pard c\par})");
    RichEditor e;
    e.loadRtf(bytes);
    const BookmarkDoc saved(e.saveRtf());
    EXPECT_EQ(visible(saved.positionText()), "x|[a[b]c|");
    EXPECT_EQ(visible(e.positionText()), "x|[a[b]c|");
}

TEST(RichDocumentTest, ATableOfUnevenRowsStaysLinear)
{
    // One row of 300 cells and 300 rows of one cell.
    QByteArray body("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\trowd");
    for (int i = 1; i <= 300; ++i)
        body += "\\cellx" + QByteArray::number(i * 10);
    body += "\\pard\\intbl ";
    for (int i = 0; i < 300; ++i)
        body += "w\\cell ";
    body += "\\row\n";
    for (int i = 0; i < 300; ++i)
        body += "\\trowd\\cellx1000\\pard\\intbl n\\cell\\row\n";
    body += "\\pard end\\par}";
    RichDocument d;
    d.loadRtf(body);
    const BookmarkDoc ref(body);
    EXPECT_EQ(d.positionText(), ref.positionText());
    QTextTable *table = nullptr;
    for (QTextFrame *f : d.textDocument()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(f);
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->rows() * table->columns(), 4 * 600 + 64);
    // Saving keeps the rows.
    const RtfScan saved = RtfScanner::scan(d.saveRtf(), RtfScanner::Formatting);
    ASSERT_EQ(saved.tables.size(), 1u);
    EXPECT_EQ(saved.tables[0].rowCells.size(), 301u);
    EXPECT_EQ(saved.tables[0].rowCells[0], 300);
    EXPECT_EQ(saved.text, ref.positionText());
}

TEST(RichDocumentTest, EditorRefusesNamesWithControlCharacters)
{
    RichEditor e;
    e.loadRtf(QByteArray("{\\rtf1 abc}"));
    e.setSelection(0, 1);
    EXPECT_THROW(e.addBookmark("a\tb"), RtfError);
    e.addBookmark("ok");
    EXPECT_THROW(e.renameBookmark("ok", "o\nk"), RtfError);
    EXPECT_EQ(e.bookmarkNames(), QStringList{"ok"});
}

TEST(RichDocumentTest, AnUnguardedCutOfOneMarkRemovesTheWholeCodingInTheSameStep)
{
    RichDocument d;
    d.loadRtf(QByteArray("{\\rtf1 a{\\*\\bkmkstart x}bc{\\*\\bkmkend x}d}"));
    QSignalSpy removed(&d, &RichDocument::codingsRemoved);
    QSignalSpy restored(&d, &RichDocument::codingsRestored);
    QTextCursor c(d.textDocument()); // an edit that bypasses the guard: only the end mark goes
    c.setPosition(4);
    c.setPosition(5, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    EXPECT_EQ(visible(d.positionText()), "abcd");
    EXPECT_EQ(reported(removed), QStringList{"x"});
    d.textDocument()->undo();
    EXPECT_EQ(visible(d.positionText()), "a@bc@d");
    EXPECT_EQ(reported(restored), QStringList{"x"});
}

TEST(RichDocumentTest, PasteLeavesTheCursorAfterThePastedText)
{
    RichEditor e;
    e.loadRtf(QByteArray("{\\rtf1 a{\\*\\bkmkstart x}bc{\\*\\bkmkend x}d}"));
    QApplication::clipboard()->setText("ZZ");
    e.setSelection(0, 2); // "a" and the start of x: x goes, its end mark after the selection too
    e.paste();
    EXPECT_EQ(visible(e.positionText()), "ZZbcd");
    EXPECT_EQ(e.textCursor().position(), 2);
    int after = -1;
    RichDocument &d = *e.richDocument();
    d.addBookmark("y", 2, 2); // "ZZ@bc@d"
    d.setGuardFilter([](const QString &name) { return name != "y"; });
    d.replaceRange(1, 3, "Q", &after); // y's start mark is kept: it goes back where the range was
    EXPECT_EQ(visible(d.positionText()), "Z@Qc@d");
    EXPECT_EQ(after, 3);
}

namespace
{

// Documents for the saves after new codings: the corpus, LibreOffice's notes, fields and spans,
// and one of many short runs (bold, raised, coloured, accented, tabs, braces) over many paragraphs.
std::vector<std::pair<QString, QByteArray>> savedDocuments()
{
    std::vector<std::pair<QString, QByteArray>> docs;
    for (const QString &name : rttest::corpus())
        docs.emplace_back(name, rttest::fixture(name));
    for (const char *name : {"lo_notes.rtf", "lo_spans.rtf"})
        docs.emplace_back(QString::fromLatin1(name), rttest::fixture(QString::fromLatin1(name)));
    QByteArray runs = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                      "{\\colortbl;\\red200\\green0\\blue0;}\\pard ";
    for (int i = 0; i < 30; ++i) {
        runs += "Plain {\\b bold " + QByteArray::number(i) +
                "} caf\\'e9 {\\super 2} \\{x\\}\\tab "
                "{\\cf1\\f1 red} {\\i\\ul it}\\line end";
        runs += i % 7 == 3 ? "\\par\\par " : "\\par ";
    }
    runs += "}";
    docs.emplace_back(QStringLiteral("runs"), runs);
    // Fields that open paragraphs, empty paragraphs, a bookmark of two starts in a row.
    docs.emplace_back(
        QStringLiteral("fields"),
        QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\field{\\*\\fldinst HYPERLINK "
                   "\"http://x.org\"}{\\fldrslt link text}} after\\par {\\field{\\*\\fldinst "
                   "PAGE}{\\fldrslt 12}}\\par\\par x{\\*\\bkmkstart r}{\\*\\bkmkstart r}y{\\*\\bkmkend "
                   "r}z\\par {\\field{\\*\\fldinst DATE}{\\fldrslt today}}\\par}"));
    return docs;
}

// Places a coding may start or end at: paragraph starts and ends, marks and their neighbours,
// the document's two ends, and any position.
int interestingPosition(const RichDocument &d, std::mt19937 &rng)
{
    const QString text = d.positionText();
    std::vector<int> places{0, int(text.size())};
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QChar(RtfScanner::ParagraphEnd) || text[i] == QChar(RtfScanner::CellStart)) {
            places.push_back(i);
            places.push_back(i + 1);
        }
    for (int p : d.markPositions()) {
        places.push_back(p);
        places.push_back(p + 1);
    }
    if (rng() % 2 == 0)
        return int(rng() % std::uint32_t(text.size() + 1));
    return places[rng() % places.size()];
}

} // namespace

// A save after a save and one new coding gives the bytes the whole document's save gives, at
// every kind of place (inside a run, between runs, at paragraph starts and ends, beside other
// marks, in fields, tables and raised text, empty codings), with names that need escapes, and
// the shorter way is taken for most of them.
TEST(RichDocumentTest, ASaveAfterOneNewCodingIsTheWholeDocumentsSave)
{
    for (const auto &[title, bytes] : savedDocuments()) {
        SCOPED_TRACE(title.toStdString());
        RichDocument d;
        d.loadRtf(bytes);
        (void)d.saveRtf();
        std::mt19937 rng(7);
        int saves = 0, shorter = 0;
        for (int k = 0; k < 80; ++k) {
            int a = interestingPosition(d, rng), b = interestingPosition(d, rng);
            if (k % 9 == 0)
                b = a; // an empty coding
            const QString name =
                QStringLiteral("Code%1:46000&Ann%2\u00a6%3")
                    .arg(k % 4)
                    .arg(k)
                    .arg(k % 3 == 0 ? QStringLiteral("caf\u00e9 \u20ac \u4e2d {\\}") : QString());
            d.addBookmark(name, std::min(a, b), std::abs(a - b));
            if (k % 10 == 5)
                continue; // a second coding before the next save
            const quint64 whole = d.wholeSaves();
            const QByteArray saved = d.saveRtf();
            ++saves;
            shorter += d.wholeSaves() == whole;
            ASSERT_EQ(saved, d.saveWholeRtf())
                << "coding " << k << " at " << std::min(a, b) << ", " << std::abs(a - b);
        }
        EXPECT_GT(shorter, saves / 2) << shorter << " of " << saves;
    }
}

// Any change other than one new coding since the last save (typing, a format, an undo, a
// deletion or rename of a coding, a second coding, hidden text shown, a new default font, a new
// load) makes the next save write the whole document, which is what it gives.
TEST(RichDocumentTest, AnyOtherChangeSinceTheLastSaveWritesTheWholeDocument)
{
    const std::vector<std::pair<const char *, std::function<void(RichDocument &)>>> changes{
        {"typing", [](RichDocument &d) { QTextCursor(d.textDocument()).insertText(QStringLiteral("x")); }},
        {"a format",
         [](RichDocument &d) {
             QTextCursor c(d.textDocument());
             c.setPosition(3);
             c.setPosition(6, QTextCursor::KeepAnchor);
             QTextCharFormat f;
             f.setFontWeight(QFont::Bold);
             c.mergeCharFormat(f);
         }},
        {"a coding and its undo",
         [](RichDocument &d) {
             d.addBookmark(QStringLiteral("n"), 4, 3);
             d.textDocument()->undo();
         }},
        {"a coding deleted", [](RichDocument &d) { d.deleteBookmark(QStringLiteral("old")); }},
        {"a coding renamed",
         [](RichDocument &d) { d.renameBookmark(QStringLiteral("old"), QStringLiteral("new")); }},
        {"two codings",
         [](RichDocument &d) {
             d.addBookmark(QStringLiteral("n"), 4, 3);
             d.addBookmark(QStringLiteral("m"), 9, 2);
         }},
        {"a coding inside an edit step of its own",
         [](RichDocument &d) {
             RichDocument::Step step(d);
             d.addBookmark(QStringLiteral("n"), 4, 3);
         }},
        {"hidden text shown", [](RichDocument &d) { d.setShowHiddenText(true); }},
        {"a new default font",
         [](RichDocument &d) {
             QFont f = d.textDocument()->defaultFont();
             f.setPointSize(f.pointSize() + 5);
             d.textDocument()->setDefaultFont(f);
         }},
        {"a new load",
         [](RichDocument &d) { d.loadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard other text\\par}"); }},
    };
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard one {\\*\\bkmkstart old}two{\\*\\bkmkend "
        "old} three {\\v hidden} four\\par five six\\par}";
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        RichDocument d;
        d.loadRtf(rtf);
        (void)d.saveRtf();
        change(d);
        const quint64 whole = d.wholeSaves();
        const QByteArray saved = d.saveRtf();
        EXPECT_EQ(d.wholeSaves(), whole + 1);
        EXPECT_EQ(saved, d.saveWholeRtf());
        // And a save with no change since gives the same bytes again.
        EXPECT_EQ(d.saveRtf(), saved);
    }
}

// Borders read from RTF are shown around their paragraphs' text: the room they take is added to
// the margins, the positions stay those of BookmarkDoc, and saving writes the same borders and
// indents again (four equal sides as \box), which the scanner reads back.
TEST(RichDocumentTest, ParagraphBordersSurviveLoadAndSaveWithoutTakingPositions)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\li720\\sb120\\box\\brdrdb\\brdrw15\\brdrcf1\\brsp60 {\\*\\bkmkstart c}boxed "
        "text{\\*\\bkmkend c}\\par"
        "\\pard\\brdrt\\brdrs\\brdrb\\brdrdot\\brdrw30 lines\\par\\pard plain}";
    RichDocument d;
    d.loadRtf(rtf);
    EXPECT_EQ(d.positionText(), BookmarkDoc(rtf).positionText());
    const QTextBlock first = d.textDocument()->firstBlock();
    const ParagraphBorders box = BordersOf(first.blockFormat());
    for (const ParagraphBorder &b : box.sides)
        EXPECT_EQ(b, (ParagraphBorder{RtfBorder::Double, 15, 60, QColor(255, 0, 0)}));
    // Left: the indent (720 twips = 48 px), then three lines of one pixel and 60 twips of space.
    EXPECT_NEAR(first.blockFormat().leftMargin(), 48 + 3 + 4, 0.01);
    EXPECT_NEAR(OwnMargins(first.blockFormat()).left(), 48, 0.01);
    EXPECT_NEAR(OwnMargins(first.blockFormat()).top(), 8, 0.01);
    const ParagraphBorders lines = BordersOf(first.next().blockFormat());
    EXPECT_EQ(lines.sides[RtfBorders::Top].style, RtfBorder::Single);
    EXPECT_EQ(lines.sides[RtfBorders::Bottom], (ParagraphBorder{RtfBorder::Dotted, 30, 0, QColor()}));
    EXPECT_EQ(lines.sides[RtfBorders::Left].style, RtfBorder::None);
    EXPECT_FALSE(BordersOf(d.textDocument()->lastBlock().blockFormat()).any());

    const QByteArray saved = d.saveWholeRtf();
    EXPECT_TRUE(saved.contains("\\li720\\sb120\\box\\brdrdb\\brdrw15\\brdrcf1\\brsp60"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("\\brdrt\\brdrs\\brdrb\\brdrdot\\brdrw30")) << saved.toStdString();
    const RtfScan again = RtfScanner::scan(saved, RtfScanner::Formatting);
    const RtfScan read = RtfScanner::scan(rtf, RtfScanner::Formatting);
    ASSERT_EQ(again.paragraphs.size(), read.paragraphs.size());
    for (std::size_t i = 0; i < read.paragraphs.size(); ++i) {
        EXPECT_EQ(again.borderSets[std::size_t(again.paragraphs[i].borders)],
                  read.borderSets[std::size_t(read.paragraphs[i].borders)])
            << i;
        EXPECT_EQ(again.paragraphs[i].leftIndent, read.paragraphs[i].leftIndent) << i;
    }
    EXPECT_EQ(BookmarkDoc(saved).bookmarkText(QStringLiteral("c")), QStringLiteral("boxed text"));

    // Taken off (one undo step), the margins are the paragraph's own again, and the next save
    // (after one that it might have built on) has no border; undo brings them back.
    ASSERT_TRUE(d.saveRtf().contains("\\box"));
    QTextCursor c(first);
    QTextBlockFormat f = first.blockFormat();
    SetBorders(f, {});
    c.setBlockFormat(f);
    EXPECT_FALSE(BordersOf(d.textDocument()->firstBlock().blockFormat()).any());
    EXPECT_NEAR(d.textDocument()->firstBlock().blockFormat().leftMargin(), 48, 0.01);
    EXPECT_FALSE(d.saveRtf().contains("\\box"));
    d.textDocument()->undo();
    EXPECT_EQ(BordersOf(d.textDocument()->firstBlock().blockFormat()), box);
}

// The editor draws the borders where the text's box is: a red double box round the second
// paragraph, nothing across the first and the third.
TEST(RichDocumentTest, TheEditorDrawsTheBordersRoundTheirParagraph)
{
    RichEditor e;
    e.resize(400, 200);
    e.loadRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard plain text\\par"
        "\\pard\\li300\\ri300\\box\\brdrdb\\brdrw30\\brdrcf1\\brsp100 boxed text\\par\\pard plain text}");
    e.show();
    QApplication::processEvents();
    const QImage shot = e.viewport()->grab().toImage();
    const QTextBlock boxed = e.document()->firstBlock().next();
    const auto rectOf = [&](const QTextBlock &b) {
        return e.document()->documentLayout()->blockBoundingRect(b);
    };
    const QRectF line = boxed.layout()->lineAt(0).rect().translated(rectOf(boxed).topLeft());
    const auto red = [&](double x, double y) {
        const QColor c = shot.pixelColor(int(x), int(y));
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    // Each side: two lines of 2 px with a gap of 2 px, 100 twips (6.7 px) from the text.
    const double y = line.center().y(), x = line.center().x();
    EXPECT_TRUE(red(line.left() - 6.7 - 1, y));  // the inner left line
    EXPECT_FALSE(red(line.left() - 6.7 - 3, y)); // the gap
    EXPECT_TRUE(red(line.left() - 6.7 - 5, y));  // the outer left line
    EXPECT_TRUE(red(line.right() + 6.7 + 1, y));
    EXPECT_TRUE(red(x, line.top() - 6.7 - 1));
    EXPECT_TRUE(red(x, line.top() - 6.7 - 5));
    EXPECT_TRUE(red(x, line.bottom() + 6.7 + 1));
    EXPECT_FALSE(red(line.left() + 2, y)); // not over the text
    for (const QTextBlock &plain : {boxed.previous(), boxed.next()})
        for (int px = 0; px < shot.width(); ++px)
            ASSERT_FALSE(red(px, rectOf(plain).center().y())) << px;
    testutil::grabIfAsked(e, QStringLiteral("editor-borders"));
}

// The print draws the borders too: a document with a red box printed to PDF shows red where the
// box stands round its paragraph and nowhere else (read back as a picture by pdftoppm).
TEST(RichDocumentTest, PrintedPagesCarryTheBorders)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    RichDocument d;
    d.loadRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard before\\par\\pard\\box\\brdrs\\brdrw40\\brdrcf1\\brsp80 boxed text\\par\\pard after\\par}");
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        PrintDocument(*d.textDocument(), writer);
    }
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {"-r", "50", "-png", "-singlefile", pdf, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // The box's red rows and columns: a frame, top and bottom lines wider than they are high.
    int top = page.height(), bottom = -1, left = page.width(), right = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 100 && c.blue() < 100) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GE(bottom, 0) << "no border printed";
    EXPECT_GT(right - left, page.width() / 2);   // across the text's width
    EXPECT_LT(bottom - top, page.height() / 10); // round one paragraph
    EXPECT_GT(left, page.width() / 20);          // inside the page's margin
    EXPECT_LT(top, page.height() / 4);           // near the top of the first page
    const QColor middle = page.pixelColor((left + right) / 2, (top + bottom) / 2);
    EXPECT_FALSE(middle.red() > 200 && middle.green() < 100) << "the inside is not filled";
}
