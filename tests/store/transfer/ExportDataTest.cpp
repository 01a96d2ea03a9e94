// The export of the case table to other files, read back by outside tools: openpyxl for the
// workbook, dbfread for the tables, the delimited import for a round trip.

#include "store/transfer/ExportData.h"
#include "analysis/numeric/Missing.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/DataImport.h"
#include "support/ForkedRun.h"
#include "support/KillPoint.h"
#include "support/PromptsScript.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

// Runs a Python script with the Debian modules; its standard output as JSON.
QJsonValue python(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// dbfread's records of a table, dates as ISO texts.
const char *DbfreadScript = "import json, sys, datetime\n"
                            "from dbfread import DBF\n"
                            "def plain(v):\n"
                            "    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()\n"
                            "    if isinstance(v, bytes): return v.decode('cp1252')\n"
                            "    return v\n"
                            "print(json.dumps([{k: plain(v) for k, v in r.items()}\n"
                            "                  for r in DBF(sys.argv[1], encoding='cp1252',\n"
                            "                                ignore_missing_memofile=True)]))\n";

QJsonArray dbfread(const QString &path)
{
    return python(QString::fromLatin1(DbfreadScript), {path}).toArray();
}

// What another program reading a table finds: its records with their memo texts as JSON, or
// "failed: " and dbfread's complaint (a memo file that does not belong to the table).
QString outsideReading(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json, sys\n"
                            "from dbfread import DBF\n"
                            "t = DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
                            "print(json.dumps([[str(v) for v in r.values()] for r in t]))\n"),
             path});
    p.waitForFinished(120000);
    if (p.exitCode() != 0)
        return QStringLiteral("failed: ") +
               QString::fromUtf8(p.readAllStandardError()).trimmed().section('\n', -1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Puts folder back to files, then exports to out in a child process (after before(), when given)
// that is killed before its k-th renaming or removal of a file in folder.
testutil::ChildEnd exportKilledAt(const QString &folder, const QMap<QString, QByteArray> &files,
                                  const QString &out, int k, const std::function<void()> &before = {})
{
    if (!QDir(folder).removeRecursively() || !QDir().mkpath(folder))
        return testutil::ChildEnd::Failed;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (!testutil::writeBytes(folder + "/" + it.key(), it.value()))
            return testutil::ChildEnd::Failed;
    return testutil::runInChild([&] {
        if (before)
            before();
        KillPoint::folder = QFile::encodeName(folder + "/");
        KillPoint::at = k;
        if (!ExportCaseTable(out))
            throw std::runtime_error("the export failed");
    });
}

class ExportData : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    QString dbf;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TempFolder = dir.filePath("tmp") + "/";
        ASSERT_TRUE(QDir().mkpath(TempFolder));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("study")));
        dbf = dir.filePath("study/CASES.dbf");
        DbfTable::createFromDefinitions(dbf, "ID,I,4,0;NAME,C,30,0;SCORE,DOUBLE,8,1;BORN,D,8,0;ALIVE,L,1,0;"
                                             "NOTES,MEMO,10,0;INTERVIEW,BINARY,10,0;");
        DbfTable &t = DM.Table1;
        t.setFileName(dbf);
        t.open();
        struct Row {
            QVariant id, name, score, born, alive;
            QString notes;
            QByteArray rtf;
        };
        const Row rows[] = {
            {7, "Smith", 3.26, QDate(2020, 3, 4), true, "a\r\nb", "{\\rtf1 x, y\\par}"},
            {MissingInteger, "He said \"hi\", then left", MissingDouble, QVariant(), false, "", ""},
            {12, QString::fromUtf8("Zo\xc3\xab"), 1234.5678, QDate(1999, 12, 31), true, "one line",
             "{\\rtf1 z}"},
            {40, "Filtered out", 1.0, QDate(2001, 1, 1), false, "x", ""},
            {-3, "007", 0.1, QDate(1900, 1, 1), false, "", ""},
        };
        for (const Row &r : rows) {
            t.append();
            t.setValue("ID", r.id);
            t.setValue("NAME", r.name);
            t.setValue("SCORE", r.score);
            t.setValue("BORN", r.born);
            t.setValue("ALIVE", r.alive);
            t.setText(t.fieldIndex("NOTES"), r.notes);
            t.setBlob(t.fieldIndex("INTERVIEW"), r.rtf);
            t.post();
        }
        t.setFilter("ID <> 40");
        t.setFiltered(true);
        t.first();
        ClearVarList();
        AddVariable("ID", int(FieldType::Integer), 4, 0);
        AddVariable("NAME", int(FieldType::String), 30, 0);
        AddVariable("SCORE", int(FieldType::Float), 8, 1);
        AddVariable("BORN", int(FieldType::Date), 8, 0);
        AddVariable("ALIVE", int(FieldType::Boolean), 1, 0);
        AddVariable("NOTES", int(FieldType::Memo), 10, 0);
        AddVariable("INTERVIEW", int(FieldType::Blob), 10, 0);
        ProjectFileName = dbf;
        // Companions of the open project: some go with a copy, the notes and the index do not.
        for (const char *ext : {"STR", "VLB", "SET", "OPT", "NOTE", "IDX"})
            ASSERT_TRUE(testutil::writeBytes(dir.filePath(QString("study/CASES.") + ext),
                                             QByteArray(ext) + " of CASES"));
        ASSERT_TRUE(
            testutil::writeBytes(dir.filePath("study/CASES.lpj"), "[OPTIONS]\r\nDescription={NAME}\r\n"));
    }
    void TearDown() override
    {
        DM.Table1.close();
        DM.Table1.setFiltered(false);
        DM.Table1.setFilter(QString());
        ClearVarList();
        ProjectFileName.clear();
        TempFolder.clear();
    }

    // The source's records that pass the filter, as dbfread reads them.
    QJsonArray filteredSource()
    {
        QJsonArray rows;
        for (const QJsonValue &r : dbfread(dbf))
            if (r.toObject().value("ID").toInt() != 40)
                rows.append(r);
        return rows;
    }
};

TEST(ExportTargets, TheExtensionChoosesTheTargetAndTheCode)
{
    struct Case {
        const char *name;
        ExportTarget target;
        int code;
    };
    const Case cases[] = {
        {"/d/cases.tab", ExportTarget::Tab, 18},
        {"/d/cases.Csv", ExportTarget::Csv, 18},
        {"/d/copy.lpj", ExportTarget::Project, -1},
        {"/d/copy.LPJ", ExportTarget::Project, -1},
        {"/d/cases.dbf", ExportTarget::Conversion, 6},
        {"/d/cases.xlsx", ExportTarget::Conversion, 7},
        {"/d/cases.XLS", ExportTarget::NotWritable, 7},
        {"/d/cases.wk1", ExportTarget::NotWritable, 0},
        {"/d/cases.wk4", ExportTarget::NotWritable, 1},
        {"/d/cases.db", ExportTarget::NotWritable, 10},
        {"/d/cases.wb2", ExportTarget::NotWritable, 11},
        {"/d/cases.wr1", ExportTarget::NotWritable, 15},
        {"/d/cases.txt", ExportTarget::Unknown, -1},
        {"/d/cases.d", ExportTarget::Unknown, -1},
        {"/d/cases", ExportTarget::Unknown, -1},
        {"/d.tab/cases.txt", ExportTarget::Unknown, 18}, // the code searches the whole path
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExportTargetOf(c.name), c.target) << c.name;
        EXPECT_EQ(ExportFormatCode(c.name), c.code) << c.name;
    }
    EXPECT_EQ(ExportExtension("/d/cases.xlsx"), ".XLS");
    EXPECT_EQ(ExportFileName("/d/cases", ".XLSX"), "/d/cases.XLSX");
    EXPECT_EQ(ExportFileName("/d/cases.csv", ".XLSX"), "/d/cases.csv");
    // The dialog offers only what this system writes, each with its extension.
    QStringList offered;
    for (const ExportFilter &f : ExportDataFilters())
        offered.append(f.description + " " + f.extension);
    EXPECT_EQ(offered,
              QStringList({"Corvanel project (*.LPJ) .LPJ", "xBase (*.DBF) .DBF", "Excel (*.XLSX) .XLSX",
                           "Comma delimited (*.CSV) .CSV", "Tab delimite (*.TAB) .TAB"}));
}

TEST_F(ExportData, AWorkbookHoldsTheFilteredCasesWithTheirCellTypesAsOpenpyxlReadsThem)
{
    const QString out = dir.filePath("out/cases.xlsx");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    ASSERT_TRUE(ExportCaseTable(out)) << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(prompts->messages.isEmpty());
    // The tab file of the conversion is gone; nothing was written beside the target.
    EXPECT_EQ(QDir(TempFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(
        QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({"cases.xlsx"}));

    const QJsonArray sheet = python("import json, sys, datetime, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                    "def cell(c):\n"
                                    "    v = c.value\n"
                                    "    if isinstance(v, datetime.datetime): v = v.date().isoformat()\n"
                                    "    return [c.data_type + ('d' if c.is_date else ''), v]\n"
                                    "print(json.dumps([[cell(c) for c in row] for row in ws.iter_rows()]))\n",
                                    {out})
                                 .toArray();
    const QJsonArray source = filteredSource();
    ASSERT_EQ(sheet.size(), source.size() + 1);
    const QStringList names{"ID", "NAME", "SCORE", "BORN", "ALIVE", "NOTES", "INTERVIEW"};
    for (int c = 0; c < names.size(); ++c)
        EXPECT_EQ(sheet[0].toArray()[c].toArray()[1].toString(), names[c]);
    for (int r = 0; r < source.size(); ++r) {
        const QJsonObject rec = source[r].toObject();
        const QJsonArray row = sheet[r + 1].toArray();
        SCOPED_TRACE(r);
        const auto type = [&](int c) { return row[c].toArray()[0].toString(); };
        const auto value = [&](int c) -> QJsonValue { return row[c].toArray()[1]; };
        // Numbers stay numbers ("007" stays a text), with all their digits.
        if (rec["ID"].toInt() == MissingInteger) {
            EXPECT_TRUE(value(0).isNull());
        } else {
            EXPECT_EQ(type(0), "n");
            EXPECT_EQ(value(0).toInt(), rec["ID"].toInt());
        }
        EXPECT_EQ(type(1), "s");
        EXPECT_EQ(value(1).toString(), rec["NAME"].toString());
        if (rec["SCORE"].toDouble() == MissingDouble) {
            EXPECT_TRUE(value(2).isNull());
        } else {
            EXPECT_EQ(type(2), "n");
            EXPECT_DOUBLE_EQ(value(2).toDouble(), rec["SCORE"].toDouble());
        }
        if (rec["BORN"].isNull()) {
            EXPECT_TRUE(value(3).isNull());
        } else {
            EXPECT_EQ(type(3), "dd");
            EXPECT_EQ(value(3).toString(), rec["BORN"].toString());
        }
        EXPECT_EQ(type(4), "b");
        EXPECT_EQ(value(4).toBool(), rec["ALIVE"].toBool());
    }
    // A memo's lines joined by blanks, a document's rich text as it is stored.
    EXPECT_EQ(sheet[1].toArray()[5].toArray()[1].toString(), "a b ");
    EXPECT_EQ(sheet[1].toArray()[6].toArray()[1].toString(), "{\\rtf1 x, y\\par}");
}

TEST_F(ExportData, TextsLongerThanACellAreCutAndCounted)
{
    DbfTable &t = DM.Table1;
    t.setFiltered(false);
    for (int r = 1; r <= 2; ++r) {
        t.go(r);
        t.edit();
        t.setText(t.fieldIndex("NOTES"), QString(40000, QChar(r == 1 ? u'x' : u'\u00e9')));
        t.post();
    }
    const QString out = dir.filePath("long.xlsx");
    ASSERT_TRUE(ExportCaseTable(out)) << prompts->errors.join('\n').toStdString();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_EQ(prompts->messages[0],
              "Texts longer than a workbook cell holds (32,767 characters) were cut: 2.");
    const QJsonArray lengths =
        python("import json, sys, openpyxl\n"
               "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
               "print(json.dumps([len(ws.cell(row=r, column=6).value) for r in (2, 3)]))\n",
               {out})
            .toArray();
    // The accented text is cut where its UTF-8 form fits the cell (two bytes a character).
    ASSERT_EQ(lengths.size(), 2);
    EXPECT_EQ(lengths[0].toInt(), 32767);
    EXPECT_EQ(lengths[1].toInt(), 16383);
}

TEST_F(ExportData, AnXbaseTableHoldsWhatDbfreadReadsOfTheFilteredSource)
{
    const QString out = dir.filePath("Table.DBF");
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("Table.fpt"), "old memo file of another table"));
    ASSERT_TRUE(ExportCaseTable(out)) << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    const QJsonArray written = dbfread(out);
    const QJsonArray source = filteredSource();
    ASSERT_EQ(written.size(), source.size());
    for (int r = 0; r < source.size(); ++r) {
        QJsonObject expected = source[r].toObject();
        expected["NOTES"] = expected["NOTES"].toString().replace("\r\n", " ") +
                            (expected["NOTES"].toString().isEmpty() ? "" : " ");
        expected["INTERVIEW"] = expected["INTERVIEW"].toString().remove('\r').remove('\n');
        QJsonObject got = written[r].toObject();
        for (const char *memo : {"NOTES", "INTERVIEW"}) // an empty memo reads as None or ''
            if (got[memo].isNull())
                got[memo] = "";
        for (const QString &key : expected.keys()) {
            if (key == "SCORE" && !got[key].isNull()) {
                EXPECT_DOUBLE_EQ(got[key].toDouble(), expected[key].toDouble()) << r;
            } else if (key != "SCORE") {
                EXPECT_EQ(got[key], expected[key]) << r << " " << key.toStdString();
            }
        }
    }
    // The old memo file of that name was replaced by the new table's.
    EXPECT_EQ(QDir(dir.path()).entryList({"table.*"}, QDir::Files), QStringList({"Table.DBF", "Table.FPT"}));
}

TEST_F(ExportData, ACopyAsAProjectHoldsTheFilteredCasesAndNoOldFilesOfTheTarget)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("copy")));
    // An old project of that name: its memo, index and note files must not linger.
    DbfTable::createFromDefinitions(dir.filePath("copy/COPY.DBF"), "OLD,C,10,0;MEMO,MEMO,10,0;");
    for (const char *old : {"COPY.IDX", "COPY.NOTE", "COPY.lpj"})
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(QString("copy/") + old), "old"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("copy/COPY.FPT")));
    const int record = DM.Table1.recNo();
    ASSERT_TRUE(ExportCaseTable(dir.filePath("copy/COPY.lpj")));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    EXPECT_EQ(DM.Table1.recNo(), record);
    QStringList files =
        QDir(dir.filePath("copy")).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, QStringList({"COPY.DBF", "COPY.FPT", "COPY.OPT", "COPY.SET", "COPY.STR", "COPY.VLB",
                                  "COPY.lpj"}));
    EXPECT_EQ(testutil::readBytes(dir.filePath("copy/COPY.STR")), "STR of CASES");
    EXPECT_EQ(testutil::readBytes(dir.filePath("copy/COPY.lpj")), "[OPTIONS]\r\nDescription={NAME}\r\n");
    EXPECT_EQ(dbfread(dir.filePath("copy/COPY.DBF")), filteredSource());
    // Onto itself: refused, nothing changed.
    const QByteArray before = testutil::readBytes(dbf);
    EXPECT_THROW(ExportCaseTable(dir.filePath("study/cases.LPJ")), AppError);
    EXPECT_EQ(testutil::readBytes(dbf), before);
}

TEST_F(ExportData, ACommaFileComesBackThroughTheDelimitedImport)
{
    const QString csv = dir.filePath("cases.csv");
    ASSERT_TRUE(ExportCaseTable(csv));
    const QJsonArray source = filteredSource();
    DM.Table1.close();
    ClearVarList();
    ProjectFileName.clear();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("back")));
    ASSERT_TRUE(ImportTabFile(csv, false, dir.filePath("back/BACK")));
    DM.Table1.close();
    const QJsonArray back = dbfread(dir.filePath("back/BACK.DBF"));
    EXPECT_FALSE(back.isEmpty()) << QDir(dir.filePath("back")).entryList(QDir::Files).join(' ').toStdString();
    ASSERT_EQ(back.size(), source.size());
    for (int r = 0; r < source.size(); ++r) {
        const QJsonObject s = source[r].toObject();
        const QJsonObject b = back[r].toObject();
        SCOPED_TRACE(r);
        EXPECT_EQ(b["NAME"].toString(), s["NAME"].toString());
        if (s["ID"].toInt() != MissingInteger) {
            EXPECT_EQ(b["ID"].toDouble(), s["ID"].toDouble());
        }
        if (s["SCORE"].toDouble() != MissingDouble) {
            EXPECT_DOUBLE_EQ(b["SCORE"].toDouble(), s["SCORE"].toDouble());
        }
        // The import reads dates in the user's short date form: elsewhere the export's
        // "MM/DD/YYYY" comes back as that text.
        const QDate born = QDate::fromString(s["BORN"].toString(), Qt::ISODate);
        EXPECT_TRUE(b["BORN"].toString() == s["BORN"].toString() ||
                    b["BORN"].toString() == born.toString("MM/dd/yyyy"))
            << b["BORN"].toString().toStdString();
    }
}

TEST_F(ExportData, FormatsWithoutAWriterAndUnknownExtensionsWriteNothing)
{
    struct Case {
        const char *name;
        const char *message;
    };
    const Case cases[] = {
        {"cases.txt", "File extension unknown!"},
        {"cases.xls", "The format of cases.xls cannot be written on this system."},
        {"cases.wk1", "The format of cases.wk1 cannot be written on this system."},
    };
    for (const Case &c : cases) {
        prompts->errors.clear();
        EXPECT_FALSE(ExportCaseTable(dir.filePath(c.name)));
        EXPECT_EQ(prompts->errors, QStringList({c.message}));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.name)));
    }
    // The open case table itself: refused, the table as it was.
    prompts->errors.clear();
    const QByteArray table = testutil::readBytes(dbf);
    EXPECT_FALSE(ExportCaseTable(dbf));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].endsWith("A project cannot be exported onto itself."))
        << prompts->errors[0].toStdString();
    EXPECT_EQ(testutil::readBytes(dbf), table);
    // A folder that does not exist: the engine's message with its code, nothing left behind.
    prompts->errors.clear();
    EXPECT_FALSE(ExportCaseTable(dir.filePath("missing/cases.DBF")));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].startsWith("Could not open output file -2"))
        << prompts->errors[0].toStdString();
    EXPECT_EQ(QDir(TempFolder).entryList(QDir::Files), QStringList());
}

// What every export gives back of the cases, read by the outside tools: the comma and tab files by
// Python's csv module, the workbook by openpyxl, the table by dbfread; each as rows of texts.
QJsonObject readEveryExport(const QString &csv, const QString &tab, const QString &xlsx, const QString &table)
{
    return python(
               "import csv, json, sys, openpyxl\n"
               "from dbfread import DBF\n"
               "def delimited(path, sep):\n"
               "    with open(path, encoding='cp1252', newline='') as f:\n"
               "        return list(csv.reader(f, delimiter=sep, strict=True))\n"
               "ws = openpyxl.load_workbook(sys.argv[3]).active\n"
               "def text(v):\n"
               "    # openpyxl leaves the workbook's escape of a carriage return as it is\n"
               "    return '' if v is None else str(v).replace('_x000D_', '\\r')\n"
               "book = [[text(c.value) for c in row] for row in ws.iter_rows()]\n"
               "recs = [[('' if v is None else v.decode('cp1252') if isinstance(v, bytes) else str(v))\n"
               "         for v in r.values()] for r in DBF(sys.argv[4], encoding='cp1252')]\n"
               "print(json.dumps({'csv': delimited(sys.argv[1], ','), 'tab': delimited(sys.argv[2], '\\t'),\n"
               "                  'xlsx': book[1:], 'dbf': recs}))\n",
               {csv, tab, xlsx, table})
        .toObject();
}

// A document whose RTF has line ends after text, after control words and after a lone backslash,
// a long text in quotes and a short text over two lines: every export keeps every word and every
// character, and the four exports agree.
TEST_F(ExportData, DocumentsQuotesAndLineBreaksComeThroughEveryExportWhole)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard\\f0\\fs20 Question one?\\par\r\n"
        "Answer two words\\par\r\n\\b Third \\b0\r\nline\\\r\nlast\r\nword\\par\n}";
    const QString notes = QStringLiteral("\"Hello\" she said");
    const QString name = QStringLiteral("first\r\n\"second\"");
    DbfTable &t = DM.Table1;
    t.first();
    t.edit();
    t.setValue("NAME", name);
    t.setText(t.fieldIndex("NOTES"), notes);
    t.setBlob(t.fieldIndex("INTERVIEW"), rtf);
    t.post();
    const int cases = t.count();

    const QString csv = dir.filePath("cases.csv"), tab = dir.filePath("cases.tab");
    const QString xlsx = dir.filePath("cases.xlsx"), table = dir.filePath("cases.dbf");
    for (const QString &out : {csv, tab, xlsx, table})
        ASSERT_TRUE(ExportCaseTable(out)) << out.toStdString() << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    const QJsonObject back = readEveryExport(csv, tab, xlsx, table);
    QString document;
    for (const char *kind : {"csv", "tab", "xlsx", "dbf"}) {
        SCOPED_TRACE(kind);
        QJsonArray rows = back[kind].toArray();
        if (QLatin1String(kind) == QLatin1String("csv") || QLatin1String(kind) == QLatin1String("tab"))
            rows.removeFirst(); // the names
        ASSERT_EQ(rows.size(), cases);
        for (const QJsonValue &row : rows)
            EXPECT_EQ(row.toArray().size(), 7);
        const QJsonArray first = rows[0].toArray();
        EXPECT_EQ(first[1].toString(), name);
        EXPECT_EQ(first[5].toString(), notes + " ");
        // The other cases' texts as they are.
        EXPECT_EQ(rows[1].toArray()[1].toString(), "He said \"hi\", then left");
        const QString cell = first[6].toString();
        EXPECT_FALSE(cell.contains('\r') || cell.contains('\n'));
        if (document.isNull())
            document = cell;
        EXPECT_EQ(cell, document);
    }
    // LibreOffice reads the document of the cell with every word of the stored one.
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("cell.rtf"), document.toLatin1()));
    QProcess lo;
    lo.start("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                         "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                         dir.filePath("lo"), dir.filePath("cell.rtf")});
    ASSERT_TRUE(lo.waitForFinished(300000));
    const QString words = QString::fromUtf8(testutil::readBytes(dir.filePath("lo/cell.txt")))
                              .remove(QChar(0xFEFF))
                              .simplified();
    // (A line end between two letters of the text is nothing to RTF: "last" and "word" are one.)
    EXPECT_EQ(words.toStdString(), "Question one? Answer two words Third line lastword");
}

// A project kept in another code page (cp1250): the workbook holds its letters as they are, and
// nothing is asked; the comma file still asks.
TEST_F(ExportData, AWorkbookOfACp1250ProjectKeepsEveryLetterWithoutAsking)
{
    DbfTable &t = DM.Table1;
    t.close();
    {
        QFile f(dbf);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(29);
        f.write("\xC8", 1); // cp1250
    }
    t.open();
    const QString name = QString::fromUtf8("\xc5\x81\xc3\xb3\x64\xc5\xba \xc5\x99\xc5\xaf\xc5\xbe\x65");
    const QString notes = QString::fromUtf8("\xc5\xbb\xc3\xb3\xc5\x82w \xc4\x8d\xc3\xad\xc5\xa1");
    t.first();
    t.edit();
    t.setValue("NAME", name);
    t.setText(t.fieldIndex("NOTES"), notes);
    t.post();
    ASSERT_EQ(t.text(t.fieldIndex("NAME")).trimmed(), name);
    const QString out = dir.filePath("cp1250.xlsx");
    ASSERT_TRUE(ExportCaseTable(out)) << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(prompts->questions.isEmpty()) << prompts->questions.join('\n').toStdString();
    const QJsonArray first = python("import json, sys, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                    "print(json.dumps([c.value for c in ws[2]], default=str))\n",
                                    {out})
                                 .toArray();
    ASSERT_GE(first.size(), 6);
    EXPECT_EQ(first[1].toString(), name);
    EXPECT_EQ(first[5].toString(), notes + " ");

    prompts->yesNoAnswers = {0};
    EXPECT_FALSE(ExportCaseTable(dir.filePath("cp1250.csv")));
    EXPECT_EQ(prompts->questions.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cp1250.csv")));
}

// A tab file with a line break inside a short text keeps one line per case, and the delimited
// import reads the same cases back.
TEST_F(ExportData, ATabFileComesBackThroughTheImportWithItsLineBreaks)
{
    DbfTable &t = DM.Table1;
    t.first();
    t.edit();
    t.setValue("NAME", "two\r\nlines");
    t.post();
    const QString tab = dir.filePath("cases.tab");
    ASSERT_TRUE(ExportCaseTable(tab));
    const QJsonArray source = filteredSource();
    const QJsonArray rows =
        python("import csv, json, sys\n"
               "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
               "    print(json.dumps(list(csv.reader(f, delimiter='\\t', strict=True))))\n",
               {tab})
            .toArray();
    ASSERT_EQ(rows.size(), source.size() + 1);
    EXPECT_EQ(rows[1].toArray()[1].toString(), "two\r\nlines");
    DM.Table1.close();
    ClearVarList();
    ProjectFileName.clear();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("back")));
    ASSERT_TRUE(ImportTabFile(tab, false, dir.filePath("back/BACK")));
    DM.Table1.close();
    const QJsonArray back = dbfread(dir.filePath("back/BACK.DBF"));
    ASSERT_EQ(back.size(), source.size());
    for (int r = 0; r < source.size(); ++r)
        EXPECT_EQ(back[r].toObject()["NAME"].toString(), source[r].toObject()["NAME"].toString()) << r;
}

// On a full disk every export fails with a message and leaves nothing under the target's name
// (an old file of that name stays as it was), nor any file of its own.
TEST_F(ExportData, OnAFullDiskEveryExportSaysSoAndLeavesNoPartFile)
{
    testutil::SmallDisk disk(256);
    CORVANEL_NEED_SMALL_DISK(disk);
    // Cases enough to take more than the disk holds, even compressed.
    DbfTable &t = DM.Table1;
    quint32 seed = 7;
    for (int i = 0; i < 600; ++i) {
        QString notes;
        for (int k = 0; k < 900; ++k) {
            seed = seed * 1103515245u + 12345u;
            notes += QChar(u'a' + (seed >> 16) % 26);
        }
        t.append();
        t.setValue("ID", 100 + i);
        t.setValue("NAME", QStringLiteral("Case %1").arg(i));
        t.setText(t.fieldIndex("NOTES"), notes);
        t.post();
    }
    for (const char *name : {"cases.csv", "cases.tab", "cases.xlsx", "cases.dbf"}) {
        SCOPED_TRACE(name);
        const QString out = disk.filePath(name);
        ASSERT_TRUE(testutil::writeBytes(out, "old export"));
        prompts->errors.clear();
        EXPECT_FALSE(ExportCaseTable(out));
        EXPECT_EQ(prompts->errors.size(), 1);
        EXPECT_EQ(testutil::readBytes(out), "old export");
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({name}));
        QFile::remove(out);
    }
    // Filled to the last byte: the same.
    disk.fill();
    for (const char *name : {"cases.csv", "cases.dbf"}) {
        prompts->errors.clear();
        EXPECT_FALSE(ExportCaseTable(disk.filePath(name)));
        EXPECT_EQ(prompts->errors.size(), 1) << name;
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({".filler"}));
    }
}

// An export to a table over an old export, killed before each renaming or removal of a file in the
// target's folder (by whichever part of the program or of Qt):
// the next open finds the old export or the new one, each with its memo file.
TEST_F(ExportData, AKilledTableExportLeavesTheOldExportOrTheNewOneWhole)
{
    const QString out = dir.filePath("exports/Cases.DBF");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("exports")));
    DbfTable &t = DM.Table1;
    t.setFiltered(false);
    ASSERT_TRUE(ExportCaseTable(out));
    const QJsonArray old = dbfread(out);
    t.setFiltered(true);
    t.first();
    t.edit();
    t.setText(t.fieldIndex("NOTES"), "new notes");
    t.post();
    QJsonArray fresh;
    int kills = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        const pid_t pid = ::fork();
        if (pid == 0) {
            KillPoint::folder = QFile::encodeName(dir.filePath("exports/"));
            KillPoint::at = k;
            ::_exit(ExportCaseTable(out) ? 0 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // The next open of the table finishes what the kill left.
        {
            DbfTable next;
            next.setFileName(out);
            next.open();
            next.close();
        }
        const QJsonArray now = dbfread(out);
        if (!WIFSIGNALED(status)) {
            fresh = now;
            break;
        }
        ++kills;
        EXPECT_TRUE(now == old || (now.size() == t.count() && now[0].toObject()["NOTES"] == "new notes "))
            << QJsonDocument(now).toJson().toStdString();
        // Beside them at most the hidden files of the new table being made, which the next export
        // to that name removes.
        EXPECT_EQ(QDir(dir.filePath("exports")).entryList(QDir::Files),
                  QStringList({"Cases.DBF", "Cases.FPT"}));
        // Back to the old export for the next kill.
        ASSERT_TRUE(QDir(dir.filePath("exports")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(dir.filePath("exports")));
        t.setFiltered(false);
        t.first();
        t.edit();
        t.setText(t.fieldIndex("NOTES"), "a\r\nb");
        t.post();
        ASSERT_TRUE(ExportCaseTable(out));
        ASSERT_EQ(dbfread(out), old);
        t.setFiltered(true);
        t.first();
        t.edit();
        t.setText(t.fieldIndex("NOTES"), "new notes");
        t.post();
    }
    EXPECT_GE(kills, 3);
    ASSERT_EQ(fresh.size(), t.count());
    EXPECT_EQ(fresh[0].toObject()["NOTES"], "new notes ");
    EXPECT_EQ(QDir(dir.filePath("exports")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Cases.DBF", "Cases.FPT"}));
}

// An export to a table over an old export, killed before each renaming or removal of a file in the
// target's folder, looked at by another program at once (before anything of ours runs again): it
// finds the old export whole, the new one whole, or no table of that name; never the new memo
// file beside the old table.
TEST_F(ExportData, AKilledTableExportNeverShowsOtherProgramsATornPair)
{
    const QString folder = dir.filePath("exports");
    const QString out = folder + "/Cases.DBF";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("expected")));
    DbfTable &t = DM.Table1;
    // The old export holds long notes, the new one short ones: the old table's memo blocks lie
    // past the end of the new memo file.
    const auto setNotes = [&t](const QString &notes) {
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.setText(t.fieldIndex("NOTES"), notes);
            t.post();
        }
    };
    setNotes(QString(3000, u'o'));
    ASSERT_TRUE(ExportCaseTable(out));
    const QString old = outsideReading(out);
    ASSERT_FALSE(old.startsWith("failed")) << old.toStdString();
    const QByteArray oldTable = testutil::readBytes(out);
    const QByteArray oldMemo = testutil::readBytes(folder + "/Cases.FPT");
    setNotes("new");
    ASSERT_TRUE(ExportCaseTable(dir.filePath("expected/Cases.DBF")));
    const QString fresh = outsideReading(dir.filePath("expected/Cases.DBF"));
    ASSERT_FALSE(fresh.startsWith("failed")) << fresh.toStdString();
    ASSERT_NE(fresh, old);

    int kills = 0, noTable = 0;
    bool completed = false;
    for (int k = 1; k < 300 && !completed; ++k) {
        SCOPED_TRACE(k);
        const testutil::ChildEnd end =
            exportKilledAt(folder, {{"Cases.DBF", oldTable}, {"Cases.FPT", oldMemo}}, out, k);
        ASSERT_NE(end, testutil::ChildEnd::Failed);
        completed = end == testutil::ChildEnd::Finished;
        kills += completed ? 0 : 1;
        if (!QFileInfo::exists(out)) {
            ++noTable;
            continue;
        }
        // The old pair as it was needs no reading.
        if (testutil::readBytes(out) == oldTable && testutil::readBytes(folder + "/Cases.FPT") == oldMemo)
            continue;
        const QString now = outsideReading(out);
        EXPECT_TRUE(now == old || now == fresh) << now.left(200).toStdString();
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(kills, 4); // the old table and memo file go, the new memo file and table come
    EXPECT_GE(noTable, 1);
}

// An export killed before each renaming or removal of a file beside its target (a table over an
// old one, a comma file over an old one): at the next start of the program the target's folder
// holds the old export or the new one and nothing else (no staging, swap or temporary file), and
// the killed run's private temporary folder, which held the case table as text, is gone.
TEST_F(ExportData, AKilledExportLeavesNothingBehindAfterTheNextStart)
{
    const QString folder = dir.filePath("exports");
    const QString systemTemp = dir.filePath("systemp");
    ASSERT_TRUE(QDir().mkpath(systemTemp));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("prog")));
    // A run of the program in a child process, with the system's temporary folder above.
    const auto start = [&] {
        qputenv("TMPDIR", QFile::encodeName(systemTemp));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        InitializeGlobals(dir.filePath("prog/corvanel"));
    };
    for (const QString &name : {QStringLiteral("Cases.DBF"), QStringLiteral("out.csv")}) {
        const QString out = folder + "/" + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(ExportCaseTable(out));
        QMap<QString, QByteArray> old;
        for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            old.insert(f, testutil::readBytes(folder + "/" + f));
        bool completed = false;
        int kills = 0;
        for (int k = 1; k < 300 && !completed; ++k) {
            SCOPED_TRACE(name.toStdString() + " kill " + std::to_string(k));
            const testutil::ChildEnd end = exportKilledAt(folder, old, out, k, start);
            ASSERT_NE(end, testutil::ChildEnd::Failed);
            completed = end == testutil::ChildEnd::Finished;
            kills += completed ? 0 : 1;
            // The next start.
            ASSERT_EQ(testutil::runInChild([&] {
                          start();
                          CleanupGlobals();
                      }),
                      testutil::ChildEnd::Finished);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList(old.keys()));
            EXPECT_EQ(QDir(systemTemp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
        EXPECT_TRUE(completed);
        EXPECT_GE(kills, 1);
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

} // namespace
