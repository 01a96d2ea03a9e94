// The report window: composing (ClearText, AddText, AppendText), its menus, save, print, find and
// replace, and closing with OK whichever way.

#include "workspace/retrieval/ui/ReportDlg.h"

#include "workspace/retrieval/CodingRetrieval.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/CodingRetrievalReport.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Looks the action up by object name among the dialog's children. EXPECT rather than ASSERT lets
// it be used inside an expression; a missing name records a failure naming it and returns null.
QAction *action(TReportDlg &d, const char *name)
{
    QAction *a = d.findChild<QAction *>(QLatin1String(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// Returns the character format at offset `offset` of paragraph number `block`, or a default format
// when no fragment covers it, as in an empty paragraph.
QTextCharFormat formatAt(TReportDlg &d, int block, int offset)
{
    const QTextBlock b = d.RtfMemo->document()->findBlockByNumber(block);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // Fragment positions count from the document's start, so the block's own position is
        // subtracted. A fragment at document position 11 with length 6, in a block starting at 11,
        // covers offsets 0 to 5.
        if (offset >= f.position() - b.position() && offset < f.position() - b.position() + f.length())
            return f.charFormat();
    }
    return {};
}

TEST(ReportDlg, ComposesParagraphsAndEmphasis)
{
    TReportDlg d;
    // After ClearText the document keeps exactly one empty paragraph, so the following AppendText
    // calls go into it instead of a new one.
    d.ClearText();
    EXPECT_EQ(d.RtfMemo->document()->blockCount(), 1);
    // The trailing numbers select the styling whose results are checked further down.
    d.AppendText(QStringLiteral("CASE: "), 3);
    d.AppendText(QStringLiteral("Anna"), 1);
    EXPECT_EQ(d.RtfMemo->document()->firstBlock().text(), QStringLiteral("CASE: Anna"))
        << "AppendText after ClearText writes into the first paragraph";
    // AddText starts a new paragraph while AppendText continues the current one. The result is
    // block 0 "CASE: Anna", block 1 empty, and block 2 "the text plain".
    d.AddText(QString(), 0);
    d.AddText(QStringLiteral("the text"), 500);
    d.AppendText(QStringLiteral(" plain"), 0);
    QTextDocument *doc = d.RtfMemo->document();
    ASSERT_EQ(doc->blockCount(), 3);
    EXPECT_EQ(doc->findBlockByNumber(1).text(), QString()) << "an empty AddText gives a blank line";
    EXPECT_EQ(doc->findBlockByNumber(2).text(), QStringLiteral("the text plain"));
    // The paragraph added with 500 carries a 25-point space above it.
    EXPECT_DOUBLE_EQ(doc->findBlockByNumber(2).blockFormat().topMargin(), 25.0);

    // "CASE: " is six characters, so offset 0 lies in the label and offset 7 lies in "Anna"
    // (offsets 6 to 9). In block 2, "the text" ends at offset 7, so offset 10 lies in " plain".
    const QTextCharFormat label = formatAt(d, 0, 0), value = formatAt(d, 0, 7), plain = formatAt(d, 2, 10);
    EXPECT_EQ(label.fontWeight(), QFont::Bold);
    EXPECT_EQ(value.fontWeight(), QFont::Bold);
    EXPECT_NE(label.foreground().color(), value.foreground().color()) << "labels and values must differ";
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_EQ(plain.fontPointSize(), 9);
    EXPECT_TRUE(plain.fontFamilies().toStringList().contains(QStringLiteral("arial")));
    // At 1440 twips to the inch, 720 twips is half an inch, the 12.7 mm margin checked in the
    // print test.
    EXPECT_EQ(d.pageMarginTwips(), 720);
}

TEST(ReportDlg, HasItsMenusAndShortcuts)
{
    TReportDlg d;
    QStringList titles;
    for (QAction *a : d.findChild<QMenuBar *>()->actions())
        titles.append(a->text());
    // Only these three top-level menus, in this order, with their ampersand accelerator markers.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Search"}));
    EXPECT_EQ(action(d, "New1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(action(d, "Print1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(action(d, "Close1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(action(d, "Erase1")->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(action(d, "Replace1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // Text is added first so the New action has something to clear.
    d.AppendText(QStringLiteral("more"), 0);
    action(d, "New1")->trigger();
    EXPECT_TRUE(d.RtfMemo->document()->isEmpty());
}

// Every way of closing ends the modal showing with OK.
TEST(ReportDlg, ClosesWithOk)
{
    // Way 0 uses the menu action, way 1 the tool button, and way 2 a plain reject(). Every way
    // must still end the dialog as Accepted.
    for (int way = 0; way < 3; ++way) {
        TReportDlg d;
        // exec() blocks, so the close is queued with a zero timer and runs once the dialog's own
        // event loop is running. Closing before exec() would leave exec() waiting. Capturing `d`
        // by reference holds because `d` outlives the blocking exec().
        QTimer::singleShot(0, &d, [&d, way] {
            if (way == 0)
                d.findChild<QAction *>(QStringLiteral("Close1"))->trigger();
            else if (way == 1)
                d.findChild<QToolButton *>(QStringLiteral("CloseBtn"))->click();
            else
                d.reject();
        });
        EXPECT_EQ(d.exec(), QDialog::Accepted) << way;
    }
}

TEST(ReportDlg, SavesRtfAndOpensItAgain)
{
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    TReportDlg d;
    d.ClearText();
    d.AppendText(QStringLiteral("CODE: "), 3);
    d.AppendText(QStringLiteral("Famille"), 1);
    d.AddText(QStringLiteral("Un texte \u00e9t\u00e9"), 500);
    const QString path = dir.filePath(QStringLiteral("report"));
    // The next file prompt receives this path, which has no extension.
    prompts->fileAnswers.push_back(path);
    action(d, "Save1")->trigger();
    // Saving adds ".rtf" and keeps the full path as the dialog's file name.
    EXPECT_EQ(d.fileName(), path + QStringLiteral(".rtf"));
    QFile f(d.fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const BookmarkDoc saved(f.readAll());
    EXPECT_TRUE(saved.isRtf());
    // Paragraphs come back separated by CR LF, and the accented letters survive the round trip
    // through RTF.
    EXPECT_EQ(saved.plainText(), QStringLiteral("CODE: Famille\r\nUn texte \u00e9t\u00e9"));

    TReportDlg other;
    prompts->fileAnswers.push_back(d.fileName());
    // A fresh dialog opens the saved file through its Open action. Block 1 is the paragraph
    // written by AddText.
    action(other, "Open1")->trigger();
    EXPECT_EQ(other.RtfMemo->document()->findBlockByNumber(1).text(),
              QStringLiteral("Un texte \u00e9t\u00e9"));
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST(ReportDlg, ASaveThatFailsSaysSo)
{
    testutil::PromptsScript prompts;
    TReportDlg d;
    // The folder does not exist, so the write cannot succeed.
    prompts->fileAnswers.push_back(QStringLiteral("/nonexistent-folder/report.rtf"));
    action(d, "SaveAs1")->trigger();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().startsWith(QStringLiteral("Cannot write the file")))
        << prompts->errors.first().toStdString();
    // A failed save leaves the dialog without a file name.
    EXPECT_EQ(d.fileName(), QString());
}

TEST(ReportDlg, PrintsTheDocument)
{
    QTemporaryDir dir;
    TReportDlg d;
    d.ClearText();
    d.AddText(QStringLiteral("printed text"), 300);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    // PrintOn writes to the printer it is given, here a PDF file in the temporary folder.
    d.PrintOn(printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // 12.7 mm is the 720-twip page margin.
    EXPECT_NEAR(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 12.7, 0.01);
}

TEST(ReportDlg, FindsAndReplaces)
{
    testutil::PromptsScript prompts;
    TReportDlg d;
    d.ClearText();
    // In "one cat, two cats" the first "cat" starts at offset 4.
    d.AppendText(QStringLiteral("one cat, two cats"), 0);
    prompts->textAnswers.push_back(QStringLiteral("cat"));
    action(d, "Find1")->trigger();
    EXPECT_EQ(d.RtfMemo->selectionStart(), 4);
    EXPECT_EQ(d.RtfMemo->selectedPlainText(), QStringLiteral("cat"));
    prompts->textAnswers.push_back(QStringLiteral("cat"));
    prompts->textAnswers.push_back(QStringLiteral("big cat"));
    // Replace takes two answers, the text to find and then its replacement. Every occurrence
    // changes, including the one inside "cats".
    action(d, "Replace1")->trigger();
    EXPECT_EQ(d.RtfMemo->document()->firstBlock().text(), QStringLiteral("one big cat, two big cats"));
    // An empty search text stops Replace after one answer and reports an error.
    prompts->textAnswers.push_back(QString(""));
    action(d, "Replace1")->trigger();
    EXPECT_EQ(prompts->errors, QStringList{"Enter the text to replace."});
    // A fixed size gives any grab the same dimensions.
    d.resize(640, 360);
    testutil::grabIfAsked(d, QStringLiteral("report-window"));
}

} // namespace

namespace
{

// The coded segments report from the grid's rows, in the grid's order.
TEST(CodingReport, WritesEachHitWithLabelsAndText)
{
    HitModel model;
    // The AGE column is added to the coding retrieval headers.
    model.reset(CodingRetrievalHeaders({QStringLiteral("AGE")}, 2), {7});
    CodingHitContext c;
    c.documentVariables = 2;
    c.addedValues = {QStringLiteral("34")};
    for (int i = 0; i < 2; ++i) {
        CodingHit h;
        h.recNo = i + 1;
        h.code = i ? QStringLiteral("Work") : QStringLiteral("Family");
        h.coder = QStringLiteral("Marie");
        // A day that does not parse leaves the DATE value empty in the report.
        h.day = QStringLiteral("not a day");
        h.text = QStringLiteral("coded text %1").arg(i + 1);
        c.caseDescription = QStringLiteral("Case %1").arg(i + 1);
        c.variable = QStringLiteral("INTERVIEW");
        model.appendRow(CodingHitRow(h, c));
    }
    // Column 2 holds the code, and "Work" sorts after "Family", so descending order puts hit 2
    // first.
    model.sort(2, Qt::DescendingOrder); // Work first
    TReportDlg report;
    FillCodingReport(report, model, 2, 1);
    QStringList blocks;
    for (QTextBlock b = report.RtfMemo->document()->begin(); b.isValid(); b = b.next())
        blocks.append(b.text());
    // Each hit gives a CASE line; a CODE, CODER and DATE line joined by two spaces and a tab; a
    // VARIABLE line; one line per added value; a blank line; the coded text; then a blank line.
    // The document starts with a blank paragraph.
    const QStringList expected{"",
                               "CASE: Case 2",
                               "CODE: Work  \tCODER: Marie  \tDATE: ",
                               "VARIABLE: INTERVIEW",
                               "AGE: 34",
                               "",
                               "coded text 2",
                               "",
                               "CASE: Case 1",
                               "CODE: Family  \tCODER: Marie  \tDATE: ",
                               "VARIABLE: INTERVIEW",
                               "AGE: 34",
                               "",
                               "coded text 1",
                               ""};
    EXPECT_EQ(blocks, expected);
    // Block 6 is the first coded text, spaced 25 points above like an AddText paragraph.
    EXPECT_DOUBLE_EQ(report.RtfMemo->document()->findBlockByNumber(6).blockFormat().topMargin(), 25.0);
    // The "CASE: " label of block 1 is drawn in RGB 0, 0, 128.
    EXPECT_EQ(formatAt(report, 1, 0).foreground().color(), QColor(0, 0, 128));
    // The cursor is back at the start once the report is filled.
    EXPECT_EQ(report.RtfMemo->textCursor().position(), 0);
}

} // namespace

namespace
{

// On the sample project: the health passages preceded by a family passage, listed and written
// into the report as the retrieval window does.
TEST(CodingReport, OnTheSampleProject)
{
    QTemporaryDir dir;
    // The table and its memo file are copied together into a temporary folder, so the test writes
    // nothing into the shared sample.
    const QString sample = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample/");
    for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT"})
        ASSERT_TRUE(QFile::copy(sample + QLatin1String(f), dir.filePath(QLatin1String(f))));
    DbfTable table;
    table.setFileName(dir.filePath(QStringLiteral("SAMPLE.dbf")));
    table.open();
    const int doc = table.fieldIndex(QStringLiteral("INTERVIEW"));
    CodingCriteria c;
    c.codes = {QStringLiteral("Health")};
    // Health segments preceded by a Family segment, with a distance of 1.
    c.condition1 = RetrievalCondition{false, SegmentRelation::PrecededBy, {QStringLiteral("Family")}};
    c.distance = 1;
    HitModel model;
    model.reset(CodingRetrievalHeaders({QStringLiteral("AGE")}, 1), {7});
    // The callback runs once per hit and builds each hit's context from that hit's record, with
    // the case shown as "NAME (AGE)". run returns the number of hits.
    const int n = CodingRetrieval::run(table, {doc}, c, [&](CodingHit &&h) {
        CodingHitContext ctx;
        const char *rec = table.recordData(h.recNo);
        ctx.category = QStringLiteral("Life domains");
        ctx.caseDescription =
            table.valueAt(rec, h.recNo, table.fieldIndex(QStringLiteral("NAME"))).toString() +
            QStringLiteral(" (") +
            table.valueAt(rec, h.recNo, table.fieldIndex(QStringLiteral("AGE"))).toString() +
            QLatin1Char(')');
        ctx.variable = QStringLiteral("INTERVIEW");
        ctx.addedValues = {table.valueAt(rec, h.recNo, table.fieldIndex(QStringLiteral("AGE"))).toString()};
        model.appendRow(CodingHitRow(h, ctx));
    });
    EXPECT_EQ(n, 3);
    ASSERT_EQ(model.hitCount(), 3);
    // Column 4 holds the coded text, column 9 the comment, and column 10 the added AGE value.
    EXPECT_EQ(model.hit(2)[4], QStringLiteral("Le stress des examens me donne des maux de t\u00eate."));
    EXPECT_EQ(model.hit(0)[9], QStringLiteral("chronic?"));
    TReportDlg report;
    FillCodingReport(report, model, 1, 1);
    // With one document variable no VARIABLE line is written. Block 3 is therefore the AGE line
    // and block 5 the coded text (0 blank, 1 CASE, 2 CODE, 3 AGE, 4 blank).
    EXPECT_EQ(report.RtfMemo->document()->findBlockByNumber(3).text(),
              QStringLiteral("AGE: ") + model.hit(0)[10]);
    EXPECT_EQ(report.RtfMemo->document()->findBlockByNumber(5).text(),
              QStringLiteral("I had back pain for weeks and could not sleep"));
    report.resize(640, 420);
    report.show();
    // Events are processed so the shown window is laid out before its scroll position is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(report.RtfMemo->verticalScrollOffset(), 0) << "the report opens at its start";
    testutil::grabIfAsked(report, QStringLiteral("coding-report"));
    // The window was shown without exec(), so accept() closes it.
    report.accept();
}

} // namespace
