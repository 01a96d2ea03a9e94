// Export of many retrieved segments (first argument, default 100000; ten codings per case) as a
// new project, against the export to comma-delimited text of a case table of the same size: the
// exported project itself (one record per segment, the same fields), in one run, with the ratio.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/ExportDelimited.h"
#include "workspace/coding/CodingName.h"
#include "workspace/handover/SegmentExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace corvanel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // When the first argument is not a number, toInt gives 0, so there are no hits and no cases.
    const int hits = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int perCase = 10;
    // This rounds up so the last case takes the remainder: 100000 hits give 10000 cases, and 25
    // hits give 3 cases.
    const int cases = (hits + perCase - 1) / perCase;
    QTemporaryDir dir;
    const QString dbf = dir.filePath("CASES.dbf");
    // The three fields are AGE, REGION and the binary DOC field, at indexes 0, 1 and 2 as used by
    // setValue and setBlob below.
    DbfTable::createFromDefinitions(dbf, QStringLiteral("AGE,I,4,0;REGION,C,20,0;DOC,BINARY,10,0;"));
    DbfTable table;
    table.setFileName(dbf);
    table.open();
    const QStringList codes{"Work", "Family", "Health", "Leisure", "Positive"};
    SegmentExportSource source;
    source.codes = codes;
    source.documentVariables = {QStringLiteral("DOC")};
    source.added = {{QStringLiteral("AGE"), int(FieldType::Integer), 4, {}},
                    {QStringLiteral("REGION"), int(FieldType::String), 20, {}}};
    source.rows.reserve(std::size_t(hits));
    QString paragraph;
    for (int w = 0; w < 40; ++w)
        paragraph += QStringLiteral("word%1 ").arg(w);
    for (int rec = 1; rec <= cases; ++rec) {
        QString text;
        // Each case's text repeats the 40-word paragraph once per coding, so segment s can start
        // at paragraph s.
        for (int p = 0; p < perCase; ++p)
            text += paragraph + QLatin1Char('\n');
        BookmarkDoc doc(text.toLatin1());
        // Every case gets ten segments except the last: with 25 hits, case 3 gets min(10, 25 - 20)
        // = 5.
        const int n = std::min(perCase, hits - (rec - 1) * perCase);
        for (int s = 0; s < n; ++s) {
            const QString code = codes.at(s % codes.size());
            // The last argument, rec * 10 + s, differs for every segment because s stays below 10.
            const QString name = NewCodingString(code, 45000 + s, QStringLiteral("None"), rec * 10 + s);
            // Each bookmark covers 120 characters from the start of its own paragraph.
            doc.addBookmark(name, doc.paragraphStart(s), 120);
            source.rows.push_back({rec, QStringLiteral("DOC"), name, QStringLiteral("Category %1").arg(s % 2),
                                   QStringLiteral("Case #%1").arg(rec), QStringLiteral("None")});
        }
        // Records are appended in rec order starting at 1, so the first member of each row names
        // its own record.
        table.append();
        // AGE runs from 20 to 79.
        table.setValue(0, 20 + rec % 60);
        table.setValue(1, QStringLiteral("Region %1").arg(rec % 7));
        table.setBlob(2, doc.bytes());
        table.post();
    }

    QElapsedTimer t;
    // Only the export is timed; building the table and documents above is not.
    t.start();
    const QString target = dir.filePath("SEGMENTS.DBF");
    const SegmentExportResult r = ExportSegmentProject(table, target, source);
    const double ours = double(t.nsecsElapsed()) / 1e9;

    // The case table of the same size: the exported project, every field a variable.
    DbfTable project;
    project.setFileName(target);
    project.open();
    // The variable list is rebuilt from the exported project's fields, so the delimited export
    // writes every one of them.
    ClearVarList();
    for (const FieldDef &f : project.fields())
        AddVariable(f.name, int(f.type), f.length, f.decimals);
    t.restart();
    const DelimitedExportResult csv = WriteDelimitedText(project, dir.filePath("segments.csv"), {});
    const double delimited = double(t.nsecsElapsed()) / 1e9;
    std::printf(
        "export of %d hits as a project: %.2f s (%d records, %d missing)   export of the %d-record table "
        "to CSV: %.2f s   ratio %.2f\n",
        hits, ours, r.records, r.missing, csv.cases, delimited, ours / delimited);
    project.close();
    table.close();
    return 0;
}
