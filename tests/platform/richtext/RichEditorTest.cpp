/*
 * Checks that RichEditor keeps the same positions, bookmarks and character formats that
 * BookmarkDoc and RtfScanner compute from the bytes it loads or saves. Each test loads a fixture
 * or generated RTF with loadRtf and edits it through selections, key clicks, cut, paste, menu
 * actions or bookmark calls. It then compares the editor's position text, bookmark ranges and
 * paragraphs with a BookmarkDoc built from the same or saved bytes, or rescans the output of
 * saveRtf. Guarded deletions are checked through the names the codingsRemoved signal reports, and
 * then one undo must bring every coding back. The coded-background test compares a shown editor
 * with a second editor shown at the same size and loaded from the saved bytes.
 */
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"

#include "RichTextTestUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

using namespace corvanel;
using rttest::visible;

namespace
{

// Every bookmark of a BookmarkDoc has the same range and paragraphs in the editor.
void expectSamePositions(const BookmarkDoc &d, const RichEditor &e, const std::string &label)
{
    // This is an ASSERT, so a failure returns from the helper at once; when the position texts
    // differ, every index-based comparison below would report noise.
    ASSERT_EQ(visible(e.positionText()), visible(d.positionText())) << label;
    EXPECT_EQ(e.bookmarkNames(), d.bookmarkNames()) << label;
    for (const QString &name : d.bookmarkNames()) {
        EXPECT_EQ(e.bookmark(name), d.bookmark(name)) << label << " " << name.toStdString();
        // The editor reports paragraph boxes, while BookmarkDoc returns a plain pair of paragraph
        // indices, so only the paragraph fields of the two boxes are compared.
        const auto paras = e.bookmarkParagraphs(name);
        ASSERT_TRUE(paras.has_value());
        EXPECT_EQ(std::make_pair(paras->first.paragraph, paras->second.paragraph),
                  d.bookmarkParagraphs(name));
    }
    // Every position of BookmarkDoc is walked, comparing its paragraph index, whether it holds an
    // object or mark unit, and whether it is hidden.
    for (int p = 0; p < d.length(); ++p) {
        ASSERT_EQ(e.paragraphAt(p), d.paragraphAt(p)) << label << " at " << p;
        ASSERT_EQ(e.isObjectAt(p), d.isObject(p)) << label << " at " << p;
        ASSERT_EQ(e.isHiddenAt(p), d.isHidden(p)) << label << " at " << p;
    }
    // Paragraph counts must match before the loop below indexes paragraph starts by i.
    ASSERT_EQ(e.paragraphCount(), d.paragraphCount()) << label;
    for (int i = 0; i < d.paragraphCount(); ++i)
        EXPECT_EQ(e.paragraphStart(i), d.paragraphStart(i)) << label << " paragraph " << i;
    EXPECT_EQ(e.wordCount(), d.wordCount()) << label;
    // The needles cover a single letter, a two-letter run, a newline sequence and a tab; both
    // sides get the same second argument 1, so they must agree on its effect as well as on the
    // match.
    for (const char *needle : {"e", "la", ".\n", "\t"}) {
        const FindMatch a = e.findText(needle, 1), b = d.find(needle, 1);
        EXPECT_EQ(std::make_pair(a.start, a.length), std::make_pair(b.start, b.length))
            << label << " " << needle;
    }
}

} // namespace

// Covers every corpus file, the plain-text one included; loading alone must leave the modified
// flag clear.
TEST(RichEditorTest, CorpusPositionsMatchBookmarkDoc)
{
    for (const QString &file : rttest::corpus()) {
        const QByteArray bytes = rttest::fixture(file);
        RichEditor e;
        e.loadRtf(bytes);
        expectSamePositions(BookmarkDoc(bytes), e, file.toStdString());
        EXPECT_FALSE(e.isModified());
    }
}

// This is a round trip. The saved bytes must parse without problems and keep the editor's
// positions, and a second editor loaded from them must save identical bytes, so saving settles
// after one pass.
TEST(RichEditorTest, SaveAndReloadKeepsBookmarksAndPositions)
{
    for (const QString &file : rttest::corpus()) {
        RichEditor e;
        e.loadRtf(rttest::fixture(file));
        const QByteArray saved = e.saveRtf();
        BookmarkDoc d(saved);
        EXPECT_TRUE(d.problems().isEmpty()) << file.toStdString() << d.problems().join(";").toStdString();
        expectSamePositions(d, e, file.toStdString() + " saved");
        RichEditor again;
        again.loadRtf(saved);
        EXPECT_EQ(again.saveRtf(), saved) << file.toStdString();
    }
}

// The character format at every position, with the default font and colours the table lacks
// spelled out.
std::vector<RtfCharFormat> formatsByPosition(const QByteArray &bytes)
{
    // Formatting mode fills runs, colors and defaultFont, which the loop below reads.
    const RtfScan s = RtfScanner::scan(bytes, RtfScanner::Formatting);
    std::vector<RtfCharFormat> out;
    std::size_t run = 0;
    for (int p = 0; p < s.length(); ++p) {
        // Runs are taken in order of pos, and run advances while the next run starts at or before
        // p. With runs at 0 and 5, positions 0 to 4 take run 0 and position 5 onward take run 1.
        while (run + 1 < s.runs.size() && s.runs[run + 1].pos <= p)
            ++run;
        RtfCharFormat f = s.runs[run].format;
        // A negative font index is replaced by the document's default, so text with no font and
        // text set explicitly to the default font compare equal.
        if (f.font < 0)
            f.font = s.defaultFont;
        // Colour and background indices at or past the end of the colour table fold to 0, so a
        // dangling index and index 0 compare equal.
        for (int *c : {&f.color, &f.background})
            if (*c >= int(s.colors.size()))
                *c = 0;
        out.push_back(f);
    }
    return out;
}

// For each corpus file with a header, saving must keep the header bytes verbatim and the resolved
// character format of every ordinary text position.
TEST(RichEditorTest, SavingUnderTheKeptHeaderKeepsEveryCharacterFormat)
{
    for (const QString &file : rttest::corpus()) {
        const QByteArray bytes = rttest::fixture(file);
        const RtfScan original = RtfScanner::scan(bytes);
        // A negative headerEnd means the scan found no header, so there is nothing to keep and the
        // file is skipped.
        if (original.headerEnd < 0)
            continue;
        // Showing hidden text must not affect what is saved, so both settings are checked against
        // the original bytes.
        for (const bool showHidden : {false, true}) {
            RichEditor e;
            e.loadRtf(bytes);
            e.setShowHiddenText(showHidden);
            const QByteArray saved = e.saveRtf();
            EXPECT_TRUE(saved.startsWith(bytes.left(original.headerEnd))) << file.toStdString();
            const auto before = formatsByPosition(bytes), after = formatsByPosition(saved);
            ASSERT_EQ(before.size(), after.size()) << file.toStdString();
            for (std::size_t p = 0; p < before.size(); ++p) {
                // Object units and block-ending characters are left out; only ordinary text
                // positions must keep an identical format.
                if (original.text[qsizetype(p)] != QChar(RtfScanner::ObjectChar) &&
                    !RtfScanner::endsBlock(original.text[qsizetype(p)].unicode())) {
                    ASSERT_EQ(before[p], after[p]) << file.toStdString() << " at " << p;
                }
            }
        }
    }
}

// Recolours and refonts "Elle", then types after it, so the saved file needs one new font entry
// and one new colour entry while the rest of the header is kept byte for byte.
TEST(RichEditorTest, AnEditedDocumentKeepsItsHeaderAndTables)
{
    const QByteArray bytes = rttest::fixture("header_footer.rtf");
    const RtfScan original = RtfScanner::scan(bytes, RtfScanner::Formatting);
    // The colour table comes after the font table in this fixture, which the byte-range checks
    // below rely on.
    ASSERT_GT(original.colorTableBytes.first, original.fontTableBytes.first);
    RichEditor e;
    e.loadRtf(bytes);
    const int at = int(e.positionText().indexOf("Elle"));
    e.setSelection(at, 4);
    QTextCharFormat f;
    f.setForeground(QColor(0, 128, 0));
    f.setFontFamilies({QStringLiteral("Courier New")});
    e.textCursor().mergeCharFormat(f);
    // at + 5 lies just past "Elle " (four letters and a space), so the typed text gives "Elle
    // aussi parle du".
    e.setSelection(at + 5, 0);
    QTest::keyClicks(&e, "aussi ");
    const QByteArray saved = e.saveRtf();

    // Everything up to the font table's last entry, and from the end of the colour table to the
    // end of the header (style sheet, information, page setup, header and footer), byte for byte.
    EXPECT_TRUE(saved.startsWith(bytes.left(original.fontTableBytes.second - 1)));
    EXPECT_TRUE(saved.contains(
        bytes.mid(original.colorTableBytes.second, original.headerEnd - original.colorTableBytes.second)));
    // The saved file is rescanned and must report no problems.
    const RtfScan s = RtfScanner::scan(saved, RtfScanner::Formatting);
    EXPECT_TRUE(s.problems.isEmpty());
    // Three fonts: the two original entries keep their numbers and names, and Courier New is
    // appended as number 2.
    ASSERT_EQ(s.fonts.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::make_pair(s.fonts[i].number, s.fonts[i].name),
                  std::make_pair(original.fonts[i].number, original.fonts[i].name));
    EXPECT_EQ(std::make_pair(s.fonts[2].number, s.fonts[2].name),
              std::make_pair(2, QStringLiteral("Courier New")));
    // Colour 1 keeps its original values, and the new green is appended as index 2.
    ASSERT_EQ(s.colors.size(), 3u);
    EXPECT_EQ(std::make_tuple(s.colors[1].red, s.colors[1].green, s.colors[1].blue),
              std::make_tuple(0, 0, 255));
    EXPECT_EQ(std::make_tuple(s.colors[2].red, s.colors[2].green, s.colors[2].blue),
              std::make_tuple(0, 128, 0));
    const auto formats = formatsByPosition(saved);
    // The edited word's first character refers to the new font 2 and colour 2, while "famille"
    // still uses the original colour 1.
    EXPECT_EQ(formats[std::size_t(at)].font, 2);
    EXPECT_EQ(formats[std::size_t(at)].color, 2);
    EXPECT_EQ(formats[std::size_t(s.text.indexOf("famille"))].color, 1);
    EXPECT_TRUE(s.text.contains("Elle aussi parle du"));
    // The edit must also leave the saved bytes with the editor's positions and bookmarks.
    expectSamePositions(BookmarkDoc(saved), e, "edited");
}

// Saving must keep character formats, paragraph alignment and indents, and pictures of both kinds
// with their data.
TEST(RichEditorTest, FormatsSurviveSaving)
{
    RichEditor e;
    e.loadRtf(rttest::fixture("basic.rtf"));
    const RtfScan s = RtfScanner::scan(e.saveRtf(), RtfScanner::Formatting);
    const int at = int(s.text.indexOf("projet"));
    // Each run that starts at or before "projet" overwrites bold, so the value left is that of the
    // last such run, the one covering the word.
    bool bold = false;
    for (const RtfFormatRun &r : s.runs)
        if (r.pos <= at)
            bold = r.format.bold;
    EXPECT_TRUE(bold);
    // Paragraph 1 is centred ('c') with a left indent of 720 twips; paragraph 2 has a first-line
    // indent of -360 twips.
    EXPECT_EQ(s.paragraphs[1].align, 'c');
    EXPECT_EQ(s.paragraphs[1].leftIndent, 720);
    EXPECT_EQ(s.paragraphs[2].firstIndent, -360);

    RichEditor p;
    p.loadRtf(rttest::fixture("picture.rtf"));
    const RtfScan ps = RtfScanner::scan(p.saveRtf(), RtfScanner::Formatting);
    ASSERT_EQ(ps.pictures.size(), 2u);
    EXPECT_EQ(ps.pictures[0].kind, RtfPicture::Png);
    EXPECT_EQ(ps.pictures[1].kind, RtfPicture::Wmf);
    // The WMF data holds braces and a backslash, and it must come back as the same bytes after
    // saving.
    EXPECT_EQ(ps.pictures[1].data, QByteArray("}{\\}"));
}

namespace
{

// The ranges of the coded background the editor shows.
std::vector<std::pair<int, int>> codedBackground(const RichEditor &e)
{
    std::vector<std::pair<int, int>> out;
    for (const QTextEdit::ExtraSelection &s : e.extraSelections())
        out.emplace_back(s.cursor.selectionStart(), s.cursor.selectionEnd());
    return out;
}

// An editor of the same size showing the document saved from e.
std::unique_ptr<RichEditor> shownAfresh(RichEditor &e)
{
    auto fresh = std::make_unique<RichEditor>();
    // The fresh editor takes e's size, so both lay out the same document in the same space.
    fresh->resize(e.size());
    fresh->show();
    fresh->loadRtf(e.saveRtf());
    return fresh;
}

} // namespace

// Each coding added to a shown document gives the background an editor showing the saved document
// afresh gives: nested, overlapping, touching and empty codings, a coding that starts between an
// empty coding's marks or ends on another's mark, at the document's start and end, and after an undo.
TEST(RichEditorTest, CodedBackgroundAfterEachNewCodingIsThatOfTheDocumentShownAfresh)
{
    // Three paragraphs of plain text give enough positions for codings at the start, in the middle
    // and at the end.
    const QByteArray bytes = RtfWriter::fromPlainText(QStringLiteral(
        "Alpha beta gamma delta.\nEpsilon zeta eta theta iota.\nKappa lambda mu nu xi omicron."));
    RichEditor e;
    e.resize(900, 700);
    e.show();
    e.loadRtf(bytes);
    ASSERT_TRUE(codedBackground(e).empty());
    struct Case {
        int start, length;
    };
    // The cases accumulate in one document, so each new coding nests in, overlaps or touches
    // earlier ones. {40, 0}, {12, 0} and {13, 0} are empty; {13, 1} starts between the marks of
    // {13, 0}; {0, 1} and {0, 80} begin at the document's start.
    const Case cases[] = {{6, 10}, {8, 3}, {2, 20}, {40, 0},  {41, 5}, {30, 11}, {22, 2}, {60, 4},
                          {64, 4}, {0, 1}, {57, 3}, {50, 20}, {12, 0}, {13, 0},  {13, 1}, {0, 80}};
    int n = 0;
    for (const Case c : cases) {
        const std::string label = "coding " + std::to_string(n) + " at " + std::to_string(c.start);
        // Each coding inserts marks and so lengthens the document; the assertion keeps every case
        // inside the current length.
        ASSERT_LE(c.start + c.length, e.richDocument()->length()) << label;
        e.setSelection(c.start, c.length);
        e.addBookmark(QStringLiteral("c%1").arg(n++));
        const QStringList names = e.bookmarkNames(); // before anything else reads the marks
        const auto fresh = shownAfresh(e);
        ASSERT_EQ(codedBackground(e), codedBackground(*fresh)) << label;
        ASSERT_EQ(names, fresh->bookmarkNames()) << label;
        // The bytes written by saveRtf, read back by BookmarkDoc, must list the same names as the
        // editor.
        ASSERT_EQ(e.bookmarkNames(), BookmarkDoc(e.saveRtf()).bookmarkNames()) << label;
    }
    EXPECT_GE(codedBackground(e).size(), 1u);
    // An undone coding leaves the background and the names of the document without it.
    e.undo();
    QCoreApplication::processEvents();
    auto fresh = shownAfresh(e);
    EXPECT_EQ(codedBackground(e), codedBackground(*fresh));
    EXPECT_EQ(e.bookmarkNames(), fresh->bookmarkNames());
    // The undo removes exactly one coding, so n - 1 names remain.
    EXPECT_EQ(e.bookmarkNames().size(), n - 1);
    // A coding added after the undo must still match a fresh editor's background.
    e.setSelection(3, 4);
    e.addBookmark(QStringLiteral("after undo"));
    fresh = shownAfresh(e);
    EXPECT_EQ(codedBackground(e), codedBackground(*fresh));
    EXPECT_EQ(e.bookmarkNames(), fresh->bookmarkNames());
}

// Each case runs add, rename and delete on both an editor and a BookmarkDoc of table.rtf, checking
// after each step that the two agree.
TEST(RichEditorTest, AddSelectAndDeleteBookmarksLikeBookmarkDoc)
{
    const QByteArray bytes = rttest::fixture("table.rtf");
    struct Case {
        int start, length;
    };
    for (const Case c : {Case{0, 5}, Case{3, 0}, Case{17, 3}, Case{19, 4}, Case{44, 8}, Case{55, 5}}) {
        RichEditor e;
        e.loadRtf(bytes);
        BookmarkDoc d(bytes);
        e.setSelection(c.start, c.length);
        e.addBookmark("new");
        d.addBookmark("new", c.start, c.length);
        expectSamePositions(d, e, "add " + std::to_string(c.start));
        // The start mark inserted at c.start pushes the selected text one position right, so the
        // selection keeps its length and begins at c.start + 1.
        EXPECT_EQ(e.selectionStart(), c.start + 1);
        EXPECT_EQ(e.selectionLength(), c.length);
        // The bookmark range read back from the saved bytes must equal BookmarkDoc's range.
        EXPECT_EQ(BookmarkDoc(e.saveRtf()).bookmark("new"), d.bookmark("new"));
        ASSERT_TRUE(e.renameBookmark("new", "renamed"));
        ASSERT_TRUE(d.renameBookmark("new", "renamed"));
        expectSamePositions(d, e, "rename " + std::to_string(c.start));
        EXPECT_EQ(BookmarkDoc(e.saveRtf()).bookmark("renamed"), d.bookmark("renamed"));
        ASSERT_TRUE(e.deleteBookmark("renamed"));
        ASSERT_TRUE(d.deleteBookmark("renamed"));
        expectSamePositions(d, e, "delete " + std::to_string(c.start));
    }
    RichEditor e;
    e.loadRtf(bytes);
    // Adding "across" and renaming it to the existing name "cell" both throw RtfError, while
    // renaming an unknown name only returns false.
    EXPECT_THROW(e.addBookmark("across"), RtfError);
    EXPECT_THROW(e.renameBookmark("across", "cell"), RtfError);
    EXPECT_FALSE(e.renameBookmark("missing", "x"));
    e.setSelection(5, 3);
    // A failed selectBookmark still collapses the selection to position 0 with length 0.
    EXPECT_FALSE(e.selectBookmark("missing"));
    EXPECT_EQ(e.selectionStart(), 0);
    EXPECT_EQ(e.selectionLength(), 0);
    ASSERT_TRUE(e.selectBookmark("cell"));
    // Selecting "cell" gives its text without any mark characters.
    EXPECT_EQ(e.selectedPlainText(), QString::fromUtf8("Québec"));
}

TEST(RichEditorTest, MarkGuardNeverLeavesHalfABookmark)
{
    // "Le @marché@ et @la maison@.|" with the two codings of coded.rtf: Conflit's marks at 3 and
    // 10, Famille's at 15 and 25. A selection s .. s+l removes the codings whose first inner
    // position or end mark lies within it, bounds included.
    const QByteArray bytes = rttest::fixture("coded.rtf");
    // These names are compared literally with what codingsRemoved reports and with bookmarkNames
    // after undo.
    const QString conflict = QString::fromUtf16(u"Conflit:45123&Marie%4711\u00A6");
    const QString famille = QString::fromUtf16(u"Famille:45124&Jean%9\u00A6Note \\ {1}\u2020ligne 2");
    enum class Via { Key, CtrlKey, Cut, Replace, MenuDelete };
    struct Case {
        const char *label;
        int start, length;
        Via via;
        int key;
        bool famillePrivate; // the guard filter leaves Famille alone
        QStringList removed;
        const char *text;
    };
    // Worked example for the first case: Conflit's marks sit at 3 and 10, so its first inner
    // position is 4. The selection 1 to 5 contains 4, so Conflit is removed with both marks,
    // leaving "Larché". In "inside one coding", the selection 5 to 7 contains neither 4 nor 10, so
    // Conflit stays.
    const Case cases[] = {
        {"delete over a start mark",
         1,
         4,
         Via::Key,
         Qt::Key_Delete,
         false,
         {conflict},
         "Larché et @la maison@.|"},
        {"backspace over an end mark",
         8,
         4,
         Via::Key,
         Qt::Key_Backspace,
         false,
         {conflict},
         "Le marcet @la maison@.|"},
        {"typing over both codings", 2, 20, Via::Key, Qt::Key_X, false, {conflict, famille}, "Lexson.|"},
        {"inside one coding keeps it",
         5,
         2,
         Via::Key,
         Qt::Key_Delete,
         false,
         {},
         "Le @mché@ et @la maison@.|"},
        {"enclosing selection keeps it",
         17,
         2,
         Via::Key,
         Qt::Key_Delete,
         false,
         {},
         "Le @marché@ et @lmaison@.|"},
        {"from the first coded character",
         16,
         3,
         Via::Key,
         Qt::Key_Delete,
         false,
         {famille},
         "Le @marché@ et maison.|"},
        {"up to the last coded character",
         7,
         3,
         Via::Key,
         Qt::Key_Backspace,
         false,
         {conflict},
         "Le mar et @la maison@.|"},
        {"cut of exactly the coded text", 4, 6, Via::Cut, 0, false, {conflict}, "Le  et @la maison@.|"},
        {"replace over a start mark", 14, 4, Via::Replace, 0, false, {famille}, "Le @marché@ etX maison.|"},
        {"context menu delete", 1, 4, Via::MenuDelete, 0, false, {conflict}, "Larché et @la maison@.|"},
        {"a filtered coding keeps its marks", 2, 20, Via::Key, Qt::Key_X, true, {conflict}, "Le@xson@.|"},
        {"copy deletes nothing", 2, 20, Via::CtrlKey, Qt::Key_C, false, {}, "Le @marché@ et @la maison@.|"},
    };
    for (const Case &c : cases) {
        RichEditor e;
        e.loadRtf(bytes);
        if (c.famillePrivate)
            e.setGuardFilter([&](const QString &name) { return name != famille; });
        // Each emission carries a list of names as its first argument; the lists are joined in
        // emission order and compared with c.removed.
        QSignalSpy spy(&e, &RichEditor::codingsRemoved);
        e.setSelection(c.start, c.length);
        // The selected text is read before the edit so the clipboard can be checked after a cut.
        const QString selected = e.selectedPlainText();
        switch (c.via) {
        case Via::Key:
            QTest::keyClick(&e, Qt::Key(c.key));
            break;
        case Via::CtrlKey:
            QTest::keyClick(&e, Qt::Key(c.key), Qt::ControlModifier);
            break;
        case Via::Cut:
            e.cut();
            break;
        case Via::Replace:
            // replaceSelection also returns the removed names directly, and that return value must
            // equal the signal's.
            EXPECT_EQ(e.replaceSelection("X"), c.removed) << c.label;
            break;
        case Via::MenuDelete: {
            std::unique_ptr<QMenu> menu(e.createGuardedContextMenu());
            // The delete action is looked up by its object name "edit-delete", so the guarded menu
            // must keep that name.
            QAction *del = menu->findChild<QAction *>("edit-delete");
            ASSERT_NE(del, nullptr);
            del->trigger();
            break;
        }
        }
        EXPECT_EQ(visible(e.positionText()), QString::fromUtf8(c.text)) << c.label;
        QStringList reported;
        for (const QList<QVariant> &args : spy)
            reported += args.at(0).toStringList();
        EXPECT_EQ(reported, c.removed) << c.label;
        if (c.via == Via::Cut) {
            EXPECT_EQ(QApplication::clipboard()->text(), selected) << c.label;
        }
        // Whatever path removed text, the saved bytes must parse without problems.
        const BookmarkDoc d(e.saveRtf());
        EXPECT_TRUE(d.problems().isEmpty()) << c.label;
        // One undo gives back the text with every coding.
        e.undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(visible(e.positionText()), "Le @marché@ et @la maison@.|") << c.label << " undone";
        EXPECT_EQ(e.bookmarkNames(), (QStringList{conflict, famille})) << c.label << " undone";
    }
}

TEST(RichEditorTest, SingleDeletesStepOverMarks)
{
    RichEditor e;
    e.loadRtf(rttest::fixture("coded.rtf"));
    e.setSelection(4, 0); // just after the start mark of "marché"
    // Backspace at 4, right after the start mark, deletes the space at 2 instead of the mark,
    // giving "Le@marché@".
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(visible(e.positionText()), QString::fromUtf8("Le@marché@ et @la maison@.|"));
    e.setSelection(9, 0); // before the end mark, after "marché"
    // After the first deletion the end mark sits at 9, so Delete there removes the space after it
    // and both codings survive.
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(visible(e.positionText()), QString::fromUtf8("Le@marché@et @la maison@.|"));
    EXPECT_EQ(e.bookmarkNames().size(), 2);
}

TEST(RichEditorTest, PasteStripsMarksAndGuardsTheSelection)
{
    RichEditor e;
    e.loadRtf(rttest::fixture("unicode.rtf"));
    ASSERT_TRUE(e.selectBookmark("outer"));
    // Copying the "outer" bookmark puts its plain text on the clipboard with no mark characters.
    e.copy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, "Un deux trois");
    // Pasting just past b's end touches no mark, so no bookmark is added or lost.
    e.setSelection(e.bookmark("b")->end + 1, 0);
    e.paste();
    EXPECT_EQ(e.bookmarkNames(), (QStringList{"outer", "inner", "a", "b"}));
    EXPECT_TRUE(e.positionText().contains("Un deux trois."));

    QSignalSpy spy(&e, &RichEditor::codingsRemoved);
    // The four-position selection starting two before a's start reaches into a, so pasting over it
    // removes "a" and reports it in a single emission.
    e.setSelection(e.bookmark("a")->start - 2, 4);
    e.paste();
    EXPECT_EQ(e.bookmarkNames(), (QStringList{"outer", "inner", "b"}));
    ASSERT_EQ(spy.count(), 1);
    // The bytes saved after the guarded paste must parse without problems.
    EXPECT_TRUE(BookmarkDoc(e.saveRtf()).problems().isEmpty());
}

TEST(RichEditorTest, StateAndParagraphBoxes)
{
    RichEditor e;
    e.resize(400, 300);
    e.loadRtf(rttest::fixture("basic.rtf"));
    const QString loaded = e.positionText();
    EXPECT_FALSE(e.isModified()); // loading is no change
    // Read-only: keys change nothing.
    e.setReadOnly(true);
    e.setSelection(0, 0);
    // With read-only set, neither Delete nor typed text changes the text or the modified flag.
    QTest::keyClick(&e, Qt::Key_Delete);
    QTest::keyClicks(&e, "x");
    EXPECT_EQ(e.positionText(), loaded);
    EXPECT_FALSE(e.isModified());
    // Editable: typing is a change; cleared, the next edit of any path marks it again.
    e.setReadOnly(false);
    e.setSelection(0, 0);
    QTest::keyClicks(&e, "x");
    EXPECT_EQ(e.positionText(), "x" + loaded);
    EXPECT_TRUE(e.isModified());
    // After the flag is cleared, replaceSelection, a path other than typing, must set it again.
    e.setModified(false);
    e.setSelection(0, 1);
    e.replaceSelection("y");
    EXPECT_TRUE(e.isModified());
    // Loading again starts unmodified.
    e.loadRtf(rttest::fixture("basic.rtf"));
    EXPECT_FALSE(e.isModified());

    // The change notice reaches the owner with the change already in place, and leaves the
    // state alone.
    QString seen;
    // The slot records the position text when changeNotice fires, so seen shows whether the typed
    // "z" was already in place.
    QObject::connect(&e, &RichEditor::changeNotice, &e, [&] { seen = e.positionText(); });
    e.setSelection(0, 0);
    QTest::keyClicks(&e, "z");
    e.sendChangeNotice();
    EXPECT_EQ(seen, "z" + loaded);
    EXPECT_TRUE(e.isModified());

    // The "intro" bookmark's first box is paragraph 1, with a positive top and height in twips.
    const auto boxes = e.bookmarkParagraphs("intro");
    ASSERT_TRUE(boxes.has_value());
    EXPECT_EQ(boxes->first.paragraph, 1);
    EXPECT_GT(boxes->first.topTwips, 0);
    EXPECT_GT(boxes->first.heightTwips, 0);

    // Position 60 lies inside the second paragraph; selectParagraphAtCursor selects its text
    // without the paragraph end.
    e.setSelection(60, 0);
    e.selectParagraphAtCursor();
    EXPECT_EQ(e.selectedPlainText(), QString::fromUtf8("Deuxième paragraphe centré, avec italique."));
}

TEST(RichEditorTest, HiddenTextKeepsItsPositions)
{
    RichEditor e;
    e.loadRtf(rttest::fixture("hidden_field.rtf"));
    const QString before = e.positionText();
    e.setShowHiddenText(true);
    // Showing hidden text changes only the display; every position keeps its unit.
    EXPECT_EQ(e.positionText(), before);
    QTextCursor shown(e.document());
    shown.setPosition(int(before.indexOf(QString::fromUtf8("caché"))) + 1);
    EXPECT_EQ(shown.charFormat().fontPointSize(), 10.0); // shown at its own size
    e.setShowHiddenText(false);
    // Toggling hidden text is not an edit, and the saved hidden runs equal the fixture's.
    EXPECT_FALSE(e.isModified());
    const RtfScan s = RtfScanner::scan(e.saveRtf());
    EXPECT_EQ(s.hiddenRuns, RtfScanner::scan(rttest::fixture("hidden_field.rtf")).hiddenRuns);
}
