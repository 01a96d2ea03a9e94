// Export of many cases (first argument, default 100000) of 25 variables to a comma-delimited
// file, against Python's csv module writing the rows dbfread reads from the same table, in one
// run, with the ratio. Checked: both wrote a header line and every case, with the same values in
// the first column, and Python ended without error.

#include "bench/common/Check.h"
#include "platform/table/DbfTable.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/ExportDelimited.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace corvanel;

namespace
{

// The lines of a written file after its header line, and the sum of their first values.
struct Written {
    int lines = 0;
    // 64 bits because the sum grows past int: for 100,000 cases it is 7 × 100,000 × 99,999 / 2 =
    // 34,999,650,000.
    qint64 firstColumnSum = 0;
};
// Counts the non-blank lines after the header and sums their first values. The header must begin
// with "I0,", the first variable's name, so our header and the row Python writes from field_names
// are both checked. Blank lines are skipped, so a newline at the end of the file adds no case.
Written readWritten(const QString &path)
{
    QFile f(path);
    bench::Require(f.open(QIODevice::ReadOnly), QStringLiteral("cannot read %1").arg(path));
    bench::Require(f.readLine().startsWith("I0,"),
                   QStringLiteral("%1 does not begin with the header").arg(path));
    Written w;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.trimmed().isEmpty())
            continue;
        ++w.lines;
        // Trimming drops the line end, which may be "\r\n" (Python's csv writer ends rows that
        // way), before the number is read. A line without a comma is read whole, since indexOf
        // gives -1 and left(-1) keeps everything.
        w.firstColumnSum += line.left(line.indexOf(',')).trimmed().toLongLong();
    }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A first argument that is not a number reads as 0 cases.
    const int cases = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString dbf = dir.filePath("BIG.dbf");
    // 10 whole numbers, 8 numbers, 5 short texts, a date and a yes/no.
    QString definitions;
    // The variable list is emptied first, then filled in the same order as the definitions string.
    ClearVarList();
    for (int i = 0; i < 10; ++i) {
        definitions += QStringLiteral("I%1,I,4,0;").arg(i);
        AddVariable(QStringLiteral("I%1").arg(i), int(FieldType::Integer), 4, 0);
    }
    for (int i = 0; i < 8; ++i) {
        definitions += QStringLiteral("N%1,DOUBLE,8,2;").arg(i);
        AddVariable(QStringLiteral("N%1").arg(i), int(FieldType::Float), 8, 2);
    }
    for (int i = 0; i < 5; ++i) {
        definitions += QStringLiteral("T%1,C,30,0;").arg(i);
        AddVariable(QStringLiteral("T%1").arg(i), int(FieldType::String), 30, 0);
    }
    definitions += QStringLiteral("BORN,D,8,0;ALIVE,L,1,0;");
    AddVariable(QStringLiteral("BORN"), int(FieldType::Date), 8, 0);
    AddVariable(QStringLiteral("ALIVE"), int(FieldType::Boolean), 1, 0);
    // Field indices follow the definition order: I0–I9 are 0–9, N0–N7 are 10–17, T0–T4 are 18–22,
    // BORN is 23 and ALIVE is 24. The setValue calls below depend on this.
    DbfTable::createFromDefinitions(dbf, definitions);
    DbfTable table;
    table.setFileName(dbf);
    table.open();
    for (int r = 0; r < cases; ++r) {
        table.append();
        for (int i = 0; i < 10; ++i)
            table.setValue(i, r * 7 + i);
        for (int i = 0; i < 8; ++i)
            table.setValue(10 + i, r / 3.0 + i);
        for (int i = 0; i < 5; ++i)
            table.setValue(18 + i, QStringLiteral("text %1, \"q\" %2").arg(r).arg(i));
        // Dates run from 1950-01-01 and start over every 20,000 cases.
        table.setValue(23, QDate(1950, 1, 1).addDays(r % 20000));
        table.setValue(24, r % 2 == 0);
        table.post();
    }

    QElapsedTimer t;
    t.start();
    // Only the export is timed; building the table above is not.
    const DelimitedExportResult r = WriteDelimitedText(table, dir.filePath("ours.csv"), {});
    const double ours = double(t.nsecsElapsed()) / 1e9;

    const QString script =
        QStringLiteral("import csv, sys\n"
                       "from dbfread import DBF\n"
                       "t = DBF(sys.argv[1], encoding='cp1252', ignore_missing_memofile=True)\n"
                       "with open(sys.argv[2], 'w', encoding='cp1252', newline='') as f:\n"
                       "    w = csv.writer(f)\n"
                       "    w.writerow(t.field_names)\n"
                       "    for rec in t:\n"
                       "        w.writerow(rec.values())\n");
    // Python's time also includes starting the interpreter and importing dbfread.
    t.restart();
    QProcess p;
    // The script is passed with -c, so sys.argv[1] is the table and sys.argv[2] is the output
    // file.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), script, dbf, dir.filePath("python.csv")});
    const bool pythonRan =
        p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const double python = double(t.nsecsElapsed()) / 1e9;
    std::printf("export of %d cases x 25 variables: ours %.2f s   python csv + dbfread %.2f s   ratio %.2f\n",
                r.cases, ours, python, ours / python);
    table.close();

    // The message adds a note when the export reports its file was not put in place.
    bench::Require(r.written && r.cases == cases,
                   QStringLiteral("the export wrote %1 cases of %2%3")
                       .arg(r.cases)
                       .arg(cases)
                       .arg(r.written ? QString() : QStringLiteral(" and did not put the file in place")));
    bench::Require(pythonRan, QStringLiteral("python csv + dbfread failed (exit code %1): %2")
                                  .arg(p.exitCode())
                                  .arg(QString::fromLocal8Bit(p.readAllStandardError())));
    // Both files hold every case, with the first variable's values r * 7.
    const qint64 firstColumn = 7 * (qint64(cases) * (cases - 1) / 2);
    const Written oursWritten = readWritten(dir.filePath("ours.csv"));
    const Written theirs = readWritten(dir.filePath("python.csv"));
    bench::Require(oursWritten.lines == cases && oursWritten.firstColumnSum == firstColumn,
                   QStringLiteral("our file holds %1 cases (first column's sum %2), not %3 (%4)")
                       .arg(oursWritten.lines)
                       .arg(oursWritten.firstColumnSum)
                       .arg(cases)
                       .arg(firstColumn));
    bench::Require(theirs.lines == cases && theirs.firstColumnSum == firstColumn,
                   QStringLiteral("Python's file holds %1 cases (first column's sum %2), not %3 (%4)")
                       .arg(theirs.lines)
                       .arg(theirs.firstColumnSum)
                       .arg(cases)
                       .arg(firstColumn));
    return 0;
}
