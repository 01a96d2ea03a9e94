// Times of the case list and the current case on generated projects, with the peak memory of
// the process (VmHWM) after each step:
//   big   100,000 cases grouped by a text (CITY) and a date (BORN): open to a filled case tree,
//         then the same as a grid.
//   docs  10,000 cases with 10 KB coded documents: open to a filled list, moves from case to case
//         with the document shown, one value edit posted and one document edit posted.
//
//   bench_cases [big|docs|all] [--keep FOLDER]
// The tables are written by corvanel-gen in a child process, so its memory is not counted.

#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "workspace/cases/CaseList.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/main/ui/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace corvanel;

namespace
{

// Finds the first line of /proc/self/status that starts with key and returns the trimmed rest of
// it, so "VmHWM:" turns "VmHWM:   812344 kB" into "812344 kB"; gives "?" when the file cannot be
// opened or no line matches.
QString procStatus(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(qsizetype(qstrlen(key))).trimmed());
    return QStringLiteral("?");
}

// Prints one row per step: the label padded to 58 columns, the time, and the peak resident memory
// of the process so far. It flushes at once, so the rows of a long run show as each step ends even
// when stdout is a pipe or a file.
void report(const char *what, double ms)
{
    std::printf("%-58s %10.1f ms   peak %s\n", what, ms, qPrintable(procStatus("VmHWM:")));
    std::fflush(stdout);
}

// Takes the table's file name from the argument after "--name". With BENCH_CASES_REUSE set and
// that file already in folder, the generator is skipped. Otherwise the generator runs with folder
// as its last argument, with no time limit, and its trimmed standard output is taken as the
// table's path. A non-zero exit code ends the whole run with 1.
QString generate(const QString &folder, const QStringList &args)
{
    const QString name = args.at(args.indexOf(QStringLiteral("--name")) + 1);
    if (QFile::exists(folder + QLatin1Char('/') + name) && qEnvironmentVariableIsSet("BENCH_CASES_REUSE"))
        return folder + QLatin1Char('/') + name; // a table kept from an earlier run
    QProcess gen;
    gen.start(QStringLiteral(CORVANEL_GEN), args + QStringList{folder});
    gen.waitForFinished(-1);
    if (gen.exitCode() != 0) {
        std::fprintf(stderr, "corvanel-gen failed: %s\n", gen.readAllStandardError().constData());
        std::exit(1);
    }
    return QString::fromLocal8Bit(gen.readAllStandardOutput()).trimmed();
}

// The time since the timer's last start or restart, in milliseconds with fractions; it does not
// restart the timer.
double elapsedMs(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// What the open sequence does: the table, the dictionary, the case list, the current case.
// With parts, each step's time is printed after the whole.
double openProject(TMain &main, const QString &table, const QString &group, bool tree, bool parts = false)
{
    QElapsedTimer t, step;
    t.start();
    step.start();
    // Each step's time is kept and printed only after the total is read, so the printing is never
    // counted in the total.
    std::vector<std::pair<const char *, double>> steps;
    // Measures from the previous mark and then restarts, so the four step times together add up to
    // about the total.
    const auto done = [&](const char *what) {
        steps.emplace_back(what, elapsedMs(step));
        step.restart();
    };
    ProjectFileName = table;
    OpenCaseTableFile(table);
    done("  open step: the case table");
    LoadStructure();
    LoadValueLabels();
    done("  open step: dictionary and value labels");
    main.CaseOptions.description = QStringLiteral("{NAME} ({AGE})");
    main.CaseOptions.groupVariables = group;
    main.CaseOptions.tree = tree;
    // Raised before each list load meant to count the index build; the grid rebuild in benchBig
    // leaves it alone and is labelled "same index".
    IndexRebuildNeeded = true;
    main.LoadRecordList(0);
    done("  open step: the case list (index, walk, model)");
    main.ReadRecord(true);
    main.FillDocumentList(QString());
    done("  open step: the current case and its documents");
    const double total = elapsedMs(t);
    if (parts)
        for (const auto &[what, ms] : steps)
            report(what, ms);
    return total;
}

void closeProject()
{
    DM.Table1.close();
    ClearVarList();
}

// The two grouping variables are passed as one tab-separated string, and the open prints its step
// times.
void benchBig(const QString &folder)
{
    const QString table = generate(folder, {"--records", "100000", "--doc-size", "200", "--name", "BIG.DBF"});
    std::printf("100,000 cases, grouped by CITY (text) and BORN (date)\n");
    TMain main;
    main.resize(1000, 700);
    main.show();
    const double open = openProject(main, table, QStringLiteral("CITY\tBORN"), true, true);
    report("open to a filled case tree", open);
    // The aim is 1000 ms, so an open of 850 ms prints a ratio of 0.85.
    std::printf("    %d group nodes, %d cases listed; ratio to the aim %.2f (aim < 1000 ms)\n",
                main.CaseTree().rowCount(), ListedCaseCount, open / 1000);
    // The work was done: every case listed, under groups.
    if (ListedCaseCount != 100000 || main.CaseTree().rowCount() < 2) {
        std::fprintf(stderr, "the case tree does not list every case under its groups\n");
        std::exit(1);
    }
    QElapsedTimer t;
    t.start();
    // The grid rebuild leaves IndexRebuildNeeded as the open left it, so its time does not include
    // a new index.
    main.CaseOptions.tree = false;
    main.LoadRecordList(0);
    report("rebuild as a grid (same index)", elapsedMs(t));
    t.restart();
    main.CaseOptions.tree = true;
    IndexRebuildNeeded = true;
    main.LoadRecordList(0);
    report("rebuild as a tree with a new index", elapsedMs(t));

    // Where the time of a tree rebuild goes.
    DbfTable &t1 = DM.Table1;
    // Builds the same kind of index by itself: the trimmed city padded to 100 characters, then the
    // date in DTOS form, so cases sort by city and then by date.
    t.restart();
    t1.createIndex(CompanionFile(t1.fileName(), QStringLiteral("IDX")), QStringLiteral("MAIN"),
                   QStringLiteral("PADR(TRIM(CITY),100)+DTOS(BORN)"));
    report("  part: index on PADR(TRIM(CITY),100)+DTOS(BORN)", elapsedMs(t));
    // Set up like the open's case options (NAME and AGE in the description, CITY and BORN as the
    // groups); prepare is called after every change before a walk.
    CaseDescriber d;
    d.descriptionTemplate = QStringLiteral(" {NAME} ({AGE})");
    d.fields = {QStringLiteral("NAME"), QStringLiteral("AGE")};
    d.mainField = t1.fieldIndex(QStringLiteral("CITY"));
    d.secondField = t1.fieldIndex(QStringLiteral("BORN"));
    d.prepare(t1);
    t.restart();
    CaseListContent content = BuildCaseTree(t1, d);
    report("  part: walk (descriptions and group texts)", elapsedMs(t));
    {
        CaseDescriber e = d;
        e.descriptionTemplate = QStringLiteral(" x");
        e.fields.clear();
        e.prepare(t1);
        t.restart();
        CaseListContent c2 = BuildCaseTree(t1, e);
        report("  part: walk, group texts only", elapsedMs(t));
        // A field index of -1 means there is no grouping level.
        e.mainField = e.secondField = -1;
        e.prepare(t1);
        t.restart();
        c2 = BuildCaseTree(t1, e);
        report("  part: walk, nothing", elapsedMs(t));
        e = d;
        e.mainField = e.secondField = -1;
        e.prepare(t1);
        t.restart();
        c2 = BuildCaseTree(t1, e);
        report("  part: walk, descriptions only", elapsedMs(t));
    }
    // The content is moved into the model, so only filling the model is timed, and content is not
    // used after this.
    CaseTreeModel model;
    t.restart();
    model.setContent(std::move(content));
    report("  part: tree model filled", elapsedMs(t));
    // Closes the table and clears the variable list, so the next benchmark opens its own project
    // from scratch.
    closeProject();
}

void benchDocs(const QString &folder)
{
    const QString table = generate(
        folder, {"--records", "10000", "--doc-size", "10240", "--codings", "8", "--name", "DOCS.DBF"});
    std::printf("10,000 cases with 10 KB coded documents\n");
    TMain main;
    main.resize(1000, 700);
    main.show();
    // A case list without grouping, with the step times left out.
    report("open to a filled case list", openProject(main, table, QString(), true));

    // Fixed seed, so every run visits the same 300 record numbers in the range 1 to 10000.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(1, 10000);
    std::vector<double> moves;
    for (int i = 0; i < 300; ++i) {
        const int recNo = pick(rng);
        QElapsedTimer t;
        t.start();
        main.MoveToRecord(recNo);
        // Without this, the layout and painting of the document would fall outside the time that
        // is measured.
        QCoreApplication::processEvents(); // the document is laid out and painted
        moves.push_back(elapsedMs(t));
        // Any move that lands on another record, or leaves the editor empty, ends the run with 1.
        if (DM.Table1.recNo() != recNo || main.TheMemo->toPlainText().isEmpty()) {
            std::fprintf(stderr, "move to %d failed\n", recNo);
            std::exit(1);
        }
    }
    // Sorted so the order statistics can be read by index: with 300 moves the median is
    // moves[150], the 95th percentile is moves[285] and the slowest is moves[299].
    std::sort(moves.begin(), moves.end());
    double sum = 0;
    for (double m : moves)
        sum += m;
    report("move to a case, document shown (mean of 300)", sum / double(moves.size()));
    report("move to a case, document shown (median)", moves[moves.size() / 2]);
    report("move to a case, document shown (95th percentile)", moves[moves.size() * 95 / 100]);
    report("move to a case, document shown (slowest)", moves.back());

    // The editor's own share: loading the same documents into it without moving the table.
    {
        // These draws continue from the same generator, so they give further record numbers. The
        // blobs are read before the timer starts, so only loading and showing them is timed.
        const int doc = DM.Table1.fieldIndex(QStringLiteral("INTERVIEW"));
        std::vector<QByteArray> docs;
        for (int i = 0; i < 300; ++i) {
            DM.Table1.go(pick(rng));
            docs.push_back(DM.Table1.blob(doc));
        }
        QElapsedTimer t;
        t.start();
        for (const QByteArray &bytes : docs) {
            main.TheMemo->loadRtf(bytes);
            QCoreApplication::processEvents();
        }
        report("  part: the editor loads and shows a document (mean)", elapsedMs(t) / double(docs.size()));
        // Brings the window back into step with the table's current record, which the go calls
        // moved.
        main.MoveToRecord(DM.Table1.recNo());
    }

    QElapsedTimer t;
    t.start();
    // A value that is not stored is only reported; it does not end the run.
    const CellEditResult r = StoreCellText(VariableIndex(QStringLiteral("AGE")), QStringLiteral("42"), false,
                                           UserRights, QString());
    report("one value edit posted", elapsedMs(t));
    if (!r.stored)
        std::fprintf(stderr, "the value edit was not stored\n");

    // The typing is left out of the time; only posting the changed document is timed.
    main.TheMemo->moveCursor(QTextCursor::End);
    main.TheMemo->insertPlainText(QStringLiteral(" Edited."));
    t.restart();
    main.PostDocument();
    report("one document edit posted", elapsedMs(t));
    closeProject();
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the windows work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The mode is the first argument unless that argument starts with "-"; otherwise it is "all".
    const QString mode = args.size() > 1 && !args.at(1).startsWith(u'-') ? args.at(1) : QStringLiteral("all");
    QTemporaryDir dir;
    QString folder = dir.path();
    const qsizetype keep = args.indexOf(QStringLiteral("--keep"));
    // keep must be greater than 0, because index 0 is the program name. Only the generated tables
    // go to the kept folder; the temporary folder still holds the temp files and the ini file.
    if (keep > 0 && keep + 1 < args.size())
        folder = args.at(keep + 1);
    TempFolder = dir.path() + QStringLiteral("/");
    ProgramIniFile = dir.filePath(QStringLiteral("CORVANEL.INI"));
    UserRights = AllRights;
    FirstActivation = false;
    // A baseline peak, taken before any project is opened.
    std::printf("start: peak %s\n", qPrintable(procStatus("VmHWM:")));
    if (mode == u"big" || mode == u"all")
        benchBig(folder);
    if (mode == u"docs" || mode == u"all")
        benchDocs(folder);
    return 0;
}
