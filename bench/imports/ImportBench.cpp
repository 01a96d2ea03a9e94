// Times the imports on large files and, in the same run, the outside tools on the same files:
// a delimited file of 200,000 rows x 25 columns (about 100 MB) against pandas.read_csv, and an
// SPSS file of 100,000 cases x 100 variables written by PSPP against pspp-convert to CSV.
// Usage: bench_imports [rows] [cases] [turns]   (needs /usr/bin/python3 with pandas, pspp, pspp-convert)
//
// Checked: every import and every outside tool succeeded; each imported table holds the rows the
// tool read, with the same sum of a number column.

#include "bench/common/Check.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/transfer/DataImport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace corvanel;

namespace
{

const char *const Words[] = {"interview", "family", "work",   "school", "health", "money",  "river",
                             "village",   "market", "story",  "friend", "mother", "garden", "train",
                             "winter",    "summer", "coffee", "letter", "music",  "street"};

QString words(QRandomGenerator &rng, int count)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        if (i)
            s += QLatin1Char(' ');
        s += QLatin1String(Words[rng.bounded(int(std::size(Words)))]);
    }
    return s;
}

// 25 columns: an identifier, 12 texts (one with commas, quoted), 9 numbers, 3 dates.
void writeDelimited(const QString &path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator rng(42);
    QStringList header = {QStringLiteral("ID")};
    for (int i = 1; i <= 12; ++i)
        header << QStringLiteral("TEXT%1").arg(i);
    for (int i = 1; i <= 9; ++i)
        header << QStringLiteral("NUM%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        header << QStringLiteral("DAY%1").arg(i);
    f.write(header.join(QLatin1Char(',')).toUtf8() + "\r\n");
    QByteArray buffer;
    const QDate base(1950, 1, 1);
    for (int r = 0; r < rows; ++r) {
        QStringList row = {QStringLiteral("R%1").arg(r)};
        for (int i = 0; i < 12; ++i) {
            QString t = words(rng, 3 + rng.bounded(5));
            if (i == 0)
                t = QLatin1Char('"') + t.replace(QLatin1Char(' '), QStringLiteral(", ")) + QLatin1Char('"');
            row << t;
        }
        for (int i = 0; i < 9; ++i)
            row << (i < 4 ? QString::number(rng.bounded(100000))
                          : QString::number(rng.generateDouble() * 10000 - 5000, 'f', 2));
        for (int i = 0; i < 3; ++i)
            row << base.addDays(rng.bounded(25000)).toString(Qt::ISODate);
        buffer += row.join(QLatin1Char(',')).toUtf8() + "\r\n";
        if (buffer.size() > (1 << 20)) {
            f.write(buffer);
            buffer.clear();
        }
    }
    f.write(buffer);
}

// Runs a program; returns its wall time in seconds (or -1) and its standard output.
double run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return t.elapsed() / 1000.0;
}

// The records of an imported table and the sum of one of its number fields.
struct Imported {
    int records = 0;
    int fields = 0;
    double sum = 0;
};
Imported readImported(const QString &projectBase, const QString &numberField)
{
    const QString path = projectBase + QStringLiteral(".DBF");
    bench::Require(QFileInfo::exists(path), QStringLiteral("the import wrote no table %1").arg(path));
    DbfTable table;
    table.setFileName(path);
    table.openReadOnly();
    Imported out{table.recordCount(), table.fieldCount(), 0};
    const int field = table.fieldIndex(numberField);
    bench::Require(field >= 0, QStringLiteral("the imported table has no field %1").arg(numberField));
    for (int r = 1; r <= table.recordCount(); ++r)
        out.sum += table.valueAt(table.recordData(r), r, field).toDouble();
    table.close();
    return out;
}

// What an outside tool read of the same file: its rows and the sum of the number column.
struct Anchor {
    QString tool;
    int rows = 0;
    double sum = 0;
};

// The imported table holds the rows made, as many as the tool read, with the fields made and the
// tool's sum of the number column.
void requireImported(const Imported &table, int rows, int fields, const Anchor &anchor)
{
    bench::Require(
        anchor.rows == rows && table.records == rows && table.fields == fields,
        QStringLiteral("%1 rows made, %2 read %3, the table holds %4 records of %5 fields (not %6)")
            .arg(rows)
            .arg(anchor.tool)
            .arg(anchor.rows)
            .arg(table.records)
            .arg(table.fields)
            .arg(fields));
    bench::Require(bench::Close(table.sum, anchor.sum, 1e-9),
                   QStringLiteral("the number column adds up to %1 in the table, %2 in %3")
                       .arg(table.sum, 0, 'g', 17)
                       .arg(anchor.sum, 0, 'g', 17)
                       .arg(anchor.tool));
}

// The CPU time of this process, in seconds.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int cases = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    TempFolder = dir.path() + QLatin1Char('/');

    // ---- delimited text ----
    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    writeDelimited(csv, rows);
    std::printf("delimited file: %d rows x 25 columns, %.1f MB\n", rows, QFileInfo(csv).size() / 1e6);
    // Each side several times in turn; the best wall and CPU times of each are compared.
    const int turns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    double pandasWall = 1e300, pandasCpu = 1e300, oursWall = 1e300, oursCpu = 1e300;
    QByteArray rowsRead = "?";
    double pandasSum = 0;
    for (int turn = 0; turn < turns; ++turn) {
        QByteArray pandasOut;
        bench::Require(
            run(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import pandas,sys,time\nt=time.perf_counter()\nc=time.process_time()\n"
                                "d=pandas.read_csv(sys.argv[1])\n"
                                "print(time.perf_counter()-t, time.process_time()-c, len(d), "
                                "repr(float(d['NUM5'].sum())))"),
                 csv},
                &pandasOut) >= 0,
            QStringLiteral("pandas.read_csv did not run"));
        const QList<QByteArray> parts = pandasOut.trimmed().split(' ');
        pandasWall = std::min(pandasWall, parts.value(0).toDouble());
        pandasCpu = std::min(pandasCpu, parts.value(1).toDouble());
        rowsRead = parts.value(2);
        pandasSum = parts.value(3).toDouble();
        const QString project = dir.filePath(QStringLiteral("Big%1").arg(turn));
        QElapsedTimer t;
        const double cpu0 = cpuSeconds();
        t.start();
        const bool imported = ImportTabFile(csv, false, project);
        oursWall = std::min(oursWall, t.elapsed() / 1000.0);
        oursCpu = std::min(oursCpu, cpuSeconds() - cpu0);
        bench::Require(imported, QStringLiteral("ImportTabFile refused the delimited file"));
        // The rows pandas read, each with its 25 columns, and the same sum of a number column.
        requireImported(readImported(project, QStringLiteral("NUM5")), rows, 25,
                        {QStringLiteral("pandas"), rowsRead.toInt(), pandasSum});
        for (const char *ext : {".DBF", ".FPT", ".STR", ".VLB"})
            QFile::remove(project + QLatin1String(ext));
    }
    std::printf("  best of %d turns each:\n", turns);
    std::printf("  ImportTabFile (table and dictionary written): wall %.2f s  cpu %.2f s\n", oursWall,
                oursCpu);
    std::printf("  pandas.read_csv (in memory only):              wall %.2f s  cpu %.2f s (rows read: %s)\n",
                pandasWall, pandasCpu, rowsRead.constData());
    std::printf("  ratio import / pandas: wall %.2f  cpu %.2f (asked: at most 1.5)\n", oursWall / pandasWall,
                oursCpu / pandasCpu);
    QFile::remove(csv);

    // ---- SPSS ----
    const QString sav = dir.filePath(QStringLiteral("big.sav"));
    const QString sps = dir.filePath(QStringLiteral("big.sps"));
    QFile syntax(sps);
    bench::Require(syntax.open(QIODevice::WriteOnly), QStringLiteral("cannot write %1").arg(sps));
    syntax.write(QStringLiteral(
                     "SET SEED=7.\nINPUT PROGRAM.\nLOOP #i = 1 TO %1.\nCOMPUTE id = #i.\nEND CASE.\n"
                     "END LOOP.\nEND FILE.\nEND INPUT PROGRAM.\n"
                     "VECTOR x(80, F8.2).\nVECTOR k(9, F4.0).\n"
                     "LOOP #j = 1 TO 80.\nCOMPUTE x(#j) = RV.UNIFORM(0, 1000).\nEND LOOP.\n"
                     "LOOP #j = 1 TO 9.\nCOMPUTE k(#j) = TRUNC(RV.UNIFORM(1, 6)).\nEND LOOP.\n"
                     "STRING s1 TO s10 (A20).\nDO REPEAT s = s1 TO s10.\n"
                     "COMPUTE s = CONCAT('answer ', STRING(TRUNC(RV.UNIFORM(0, 999)), F3.0)).\nEND REPEAT.\n"
                     "SAVE OUTFILE='%2' /COMPRESSED.\n")
                     .arg(cases)
                     .arg(sav)
                     .toUtf8());
    syntax.close();
    bench::Require(run(QStringLiteral("pspp"),
                       {QStringLiteral("-o"), dir.filePath(QStringLiteral("log.txt")), sps}) >= 0,
                   QStringLiteral("pspp did not write the SPSS file"));
    std::printf("SPSS file: %d cases x 100 variables, %.1f MB (compressed)\n", cases,
                QFileInfo(sav).size() / 1e6);
    const QString converted = dir.filePath(QStringLiteral("big.csv"));
    const double pspp = run(QStringLiteral("pspp-convert"), {sav, converted});
    bench::Require(pspp >= 0, QStringLiteral("pspp-convert did not convert the SPSS file"));
    QElapsedTimer t;
    t.start();
    const bool imported = ImportSpssFile(sav, dir.filePath(QStringLiteral("Spss")));
    const double spss = t.elapsed() / 1000.0;
    std::printf("  ImportSpssFile (table and dictionary written): %.2f s\n", spss);
    std::printf("  pspp-convert to CSV:                           %.2f s\n", pspp);
    std::printf("  ratio import / pspp-convert: %.2f (asked: at most 1)\n", spss / pspp);

    // The cases pspp-convert wrote (a header line, then a case a line; no value holds a comma or
    // a line end) and the sum of x1, against the imported table's.
    bench::Require(imported, QStringLiteral("ImportSpssFile refused the SPSS file"));
    QFile convertedFile(converted);
    bench::Require(convertedFile.open(QIODevice::ReadOnly), QStringLiteral("cannot read %1").arg(converted));
    const QList<QByteArray> header = convertedFile.readLine().trimmed().split(',');
    const qsizetype x1 = header.indexOf("x1");
    bench::Require(header.size() == 100 && x1 >= 0,
                   QStringLiteral("pspp-convert wrote %1 columns (not 100) or no x1").arg(header.size()));
    int convertedCases = 0;
    double convertedSum = 0;
    while (!convertedFile.atEnd()) {
        const QByteArray line = convertedFile.readLine().trimmed();
        if (line.isEmpty())
            continue;
        ++convertedCases;
        convertedSum += line.split(',').value(x1).toDouble();
    }
    const Imported table = readImported(dir.filePath(QStringLiteral("Spss")), QStringLiteral("X1"));
    std::printf("  cases: %d imported (%d fields), %d converted\n", table.records, table.fields,
                convertedCases);
    requireImported(table, cases, 100, {QStringLiteral("pspp-convert"), convertedCases, convertedSum});
    return 0;
}
