// The segment table writer on values that are easy to get wrong (characters outside the code page,
// empty memos, dates of short years, a value that fails midway, memos across the writer's
// buffers), and the export of segments from documents of awkward text; read back by dbfread.

#include "workspace/handover/SegmentExport.h"
#include "workspace/handover/SegmentTable.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableError.h"
#include "platform/text/Cp1252.h"
#include "store/base/TextHelpers.h"
#include "support/TestUtil.h"
#include "workspace/coding/CodingName.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// The table as dbfread reads it: the header line, then one line per record (see
// read_segment_table.py).
QStringList readBack(const QString &path)
{
    // EXPECT is used instead of ASSERT because ASSERT macros need a void function; callers check
    // the line count themselves.
    QProcess p;
    p.start("/usr/bin/python3", {CORVANEL_HANDOVER_TESTS "/read_segment_table.py", path});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Empty parts are skipped, so the trailing newline adds no line.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The expected lines show SEGMENT and COMMENT as lower-case hex of their stored bytes, so encoding
// differences show up exactly.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

TEST(SegmentTableWriter, AwkwardValuesReadBackByAnotherReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SEGS.DBF");
    // NOTES is a memo among the added variables, and in the expected lines it is read back as
    // plain text.
    const QList<SegmentAddedVariable> added{
        {"AGE", int(FieldType::Integer), 4, {}},  {"REGION", int(FieldType::String), 12, {}},
        {"SEEN", int(FieldType::Date), 8, {}},    {"EMPLOYED", int(FieldType::Boolean), 1, {}},
        {"INCOME", int(FieldType::Float), 8, {}}, {"NOTES", int(FieldType::Memo), 10, {}}};
    // 300 accented characters plus "end" give 303 characters, and 303 bytes in cp1252.
    const QString longText = QString(300, QChar(u'\u00e9')) + QStringLiteral("end");
    // The record values follow the header's fixed fields (category, code, case, coder, date, text
    // variable, word count, percentage, segment, comment), then one value per added variable.
    struct Case {
        const char *what;
        SegmentRecord record;
        QString expected; // the line read_segment_table.py prints; "" when the record is refused
    } cases[] = {
        {"plain values",
         {1,
          2,
          3,
          4,
          QDate(2024, 3, 4),
          5,
          6,
          12.5,
          QStringLiteral("Caf\u00e9 $100"),
          QStringLiteral("tr\u00e8s\r\nbien"),
          {34, QStringLiteral("Nord-Est"), QDate(2001, 2, 3), true, 2150.25, QStringLiteral("note")}},
         "1\t2\t3\t4\t2024-03-04\t5\t6\t12.5\t" + hex("Caf\xe9 $100") + "\t" + hex("tr\xe8s\r\nbien") +
             "\t34\tNord-Est\t2001-02-03\tTrue\t2150.25\tnote"},
        {"characters outside the code page, a year of two digits, empty values",
         {7,
          0,
          9,
          1,
          QDate(17, 1, 2),
          1,
          3,
          QVariant(),
          QStringLiteral("\u03b1\u03b2 \u0416 \u20ac"),
          QString(),
          {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
         "7\t0\t9\t1\t0017-01-02\t1\t3\t0.0\t" + hex("?? ? \x80") + "\t-\t0\t-\t-\t-\t0.0\t-"},
        {"an empty segment, a day and time, a long memo",
         {1,
          1,
          1,
          1,
          QDate(),
          1,
          0,
          0.0,
          QString(),
          longText,
          {-5, QStringLiteral("  "), QDateTime(QDate(1999, 12, 31), QTime(23, 59)), false, -0.5, longText}},
         "1\t1\t1\t1\t-\t1\t0\t0.0\t-\t" + hex(cp1252::encode(longText)) +
             "\t-5\t-\t1999-12-31\tFalse\t-0.5\t" + longText},
        {"a character the region cannot hold",
         {2,
          2,
          2,
          2,
          QDate(2020, 1, 1),
          1,
          1,
          50.0,
          QStringLiteral("lost"),
          QStringLiteral("lost too"),
          {1, QStringLiteral("\u0416"), QVariant(), QVariant(), QVariant(), QVariant()}},
         QString()},
        {"the record after the refused one",
         {3,
          3,
          3,
          3,
          QDate(2020, 1, 2),
          1,
          1,
          100.0,
          QStringLiteral("kept"),
          QString(),
          {2, QStringLiteral("Sud"), QVariant(), QVariant(), QVariant(), QStringLiteral("n")}},
         "3\t3\t3\t3\t2020-01-02\t1\t1\t100.0\t" + hex("kept") + "\t-\t2\tSud\t-\t-\t0.0\tn"},
    };
    // The test writes three empty-value forms: text, date and logical values are expected as '-',
    // numbers as 0 or 0.0, and a year of two digits as 0017. A QDateTime given for a date field
    // keeps only its date, and a region of blanks reads as empty.
    QStringList expected;
    {
        // The writer is scoped so it is closed and destroyed before the file is read back.
        SegmentTableWriter writer(path, SegmentTableForm::Project, added);
        for (const Case &c : cases) {
            // A REGION character outside the code page makes append throw, while the same kind of
            // character in the segment is written as '?'; the record after the refused one must
            // still be written.
            if (c.expected.isEmpty()) {
                EXPECT_THROW(writer.append(c.record), TableError) << c.what;
                continue;
            }
            writer.append(c.record);
            expected.append(c.expected);
        }
        // Only accepted records are counted: four of the five cases.
        EXPECT_EQ(writer.count(), expected.size());
        writer.close();
    }
    const QStringList lines = readBack(path);
    ASSERT_EQ(lines.size(), expected.size() + 1);
    // The fixed fields come first, then the added variables in the order they were given.
    EXPECT_EQ(lines[0],
              "CATEGORY\tCODE\tCASE\tCODER\tCODEDATE\tTEXTVAR\tNBWORDS\tPCTWORDS\tSEGMENT\tCOMMENT\t"
              "AGE\tREGION\tSEEN\tEMPLOYED\tINCOME\tNOTES");
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 1], expected[i]) << i;
}

TEST(SegmentTableWriter, ManyLargeSegmentsAcrossTheBuffers)
{
    // Many times the memo bytes the writer holds before it writes them out, in both forms.
    QTemporaryDir dir;
    // The two forms write to different files, so both stay until the directory goes.
    for (const SegmentTableForm form : {SegmentTableForm::ContentAnalysis, SegmentTableForm::Project}) {
        const QString path = dir.filePath(form == SegmentTableForm::Project ? "P.DBF" : "C.DBF");
        // Segments are 20000 + 37 * i characters long, and record 200 is 3,000,000, nearly 14
        // million characters in all.
        const int records = 400;
        // One segment alone is larger than the buffers.
        const auto segmentOf = [](int i) {
            // The letter cycles a to z and the index is appended, so every memo ends differently;
            // for i = 27 that is 20999 'b's followed by "27", and a shifted or swapped memo block
            // fails.
            return QString(i == 200 ? 3000000 : 20000 + 37 * i, QChar(u'a' + i % 26)) + QString::number(i);
        };
        {
            SegmentTableWriter writer(path, form);
            for (int i = 0; i < records; ++i) {
                SegmentRecord r;
                // Each record's fields are derived from i, so reading CODE back as i + 1 checks
                // record order.
                r.category = i;
                r.code = i + 1;
                r.caseNumber = i + 2;
                r.textVariable = 1;
                r.segment = segmentOf(i);
                r.comment = QString::number(i);
                writer.append(r);
            }
            writer.close();
        }
        DbfTable back;
        back.setFileName(path);
        back.open();
        ASSERT_EQ(back.recordCount(), records);
        for (int rec = 1; rec <= records; ++rec) {
            back.go(rec);
            const int i = rec - 1;
            ASSERT_EQ(back.value("CODE").toInt(), i + 1);
            // The segments are ASCII only, so their Latin-1 bytes are the bytes the writer stores.
            ASSERT_EQ(back.blob(back.fieldIndex("SEGMENT")), segmentOf(i).toLatin1()) << rec;
            // Only the project form has a COMMENT field.
            if (form == SegmentTableForm::Project) {
                ASSERT_EQ(back.blob(back.fieldIndex("COMMENT")), QByteArray::number(i)) << rec;
            }
        }
        back.close();
    }
}

TEST(SegmentExport, WordsAndTextsOfAwkwardDocuments)
{
    // Documents of accented and non-Latin words and of several paragraphs; codings with comments
    // over two lines and of days before the year 1000. NBWORDS is checked by the checker's own
    // count and by the program's.
    QTemporaryDir dir;
    const QString cases = dir.filePath("CASES.dbf");
    // A definition is "name,type,width,decimals;": an integer AGE and a binary document field DOC.
    DbfTable::createFromDefinitions(cases, "AGE,I,4,0;DOC,BINARY,10,0;");
    const struct {
        QByteArray document; // as stored
        int paragraph;       // the coded paragraph; -1: the whole document
        int day;             // of the coding (days after 30 December 1899)
        QString comment;
    } documents[] = {
        {"Caf\xe9 cr\xe8me, na\xefve \x97 l'\xe9t\xe9.\r\nSecond line: \x9c"
         "uvre \xab"
         "d\xe9j\xe0\xbb vu.",
         -1, 45000, QStringLiteral("tr\u00e8s bien\u2020second line")},
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 Greek \\u945?\\u946? and \\u1046? "
         "words\\par twelve-13 x$y 4.5\\par}",
         1, 5000, QString()},
        {"One\r\n\r\nthree   words here", -1, -330000, QStringLiteral("before the year 1000")},
        {"Last one", 0, -693000, QString()},
    };
    DbfTable table;
    table.setFileName(cases);
    table.open();
    SegmentExportSource source;
    source.codes = {"Work", "Family"};
    source.documentVariables = {"DOC"};
    source.added = {{"AGE", int(FieldType::Integer), 4, {}}};
    QStringList texts;
    int rec = 0;
    for (const auto &d : documents) {
        ++rec;
        BookmarkDoc doc(d.document);
        // Odd records are coded Work and even records Family, each by the same coder with its own
        // day.
        QString name = NewCodingString(rec % 2 ? "Work" : "Family", d.day, "Ann", rec);
        // A comment is joined to the bookmark name after the U+00A6 separator.
        if (!d.comment.isEmpty())
            name += QChar(u'\u00a6') + d.comment;
        // A paragraph of 0 or more codes just that paragraph; -1 codes the whole document.
        const int start = d.paragraph >= 0 ? doc.paragraphStart(d.paragraph) : 0;
        doc.addBookmark(name, start, d.paragraph >= 0 ? doc.paragraphLength(d.paragraph) : doc.length());
        ASSERT_TRUE(doc.selectBookmark(name));
        // The text the bookmark selects is the segment the export must store.
        texts.append(doc.selectedText());
        table.append();
        // AGE becomes 21 to 24 and is compared by the checker through the added variable.
        table.setValue(0, 20 + rec);
        table.setBlob(1, doc.bytes());
        table.post();
        // Two spellings of one case description share a label.
        source.rows.push_back({rec, "DOC", name, "Life", rec % 2 ? "Case A" : "CASE a", "Ann"});
    }
    const QString target = dir.filePath("OUT.DBF");
    const SegmentExportResult r = ExportSegmentProject(table, target, source);
    ASSERT_EQ(r.records, int(std::size(documents)));
    EXPECT_EQ(r.missing, 0);

    // The checker of the sample's export: labels, dates (of years before 1000 too), comments,
    // the checker's own word count, the added values.
    QString tsv;
    // Same row-file layout as the fixture's check.
    for (const SegmentExportRow &row : source.rows)
        tsv += QString::number(row.recNo) + '\t' + row.variable + '\t' + row.bookmark + '\t' + row.category +
               '\t' + row.caseDescription + '\n';
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("rows.tsv"), tsv.toUtf8()));
    // The table is closed before the checker reads the cases file.
    table.close();
    QProcess p;
    p.start("/usr/bin/python3", {CORVANEL_HANDOVER_TESTS "/check_segment_project.py", target,
                                 dir.filePath("OUT.VLB"), dir.filePath("rows.tsv"), cases, "AGE"});
    p.waitForFinished(120000);
    // The whole trimmed output is compared, so a failing checker's error text appears in the
    // failure message.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed(),
              QStringLiteral("records=%1").arg(std::size(documents)));

    // The stored segments are the coded texts, and their word counts the program's own.
    const QStringList lines = readBack(target);
    ASSERT_EQ(lines.size(), int(std::size(documents)) + 1);
    const QStringList header = lines[0].split('\t');
    for (int i = 0; i < texts.size(); ++i) {
        const QStringList values = lines[i + 1].split('\t');
        ASSERT_EQ(values.size(), header.size());
        // The stored segment must be the cp1252 bytes of the text the bookmark selected.
        EXPECT_EQ(values[header.indexOf("SEGMENT")], hex(cp1252::encode(texts[i]))) << i;
        EXPECT_EQ(values[header.indexOf("NBWORDS")].toInt(), CountWords(texts[i])) << i;
    }
}
