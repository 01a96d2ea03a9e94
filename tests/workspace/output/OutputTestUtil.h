#pragma once
// Helpers of the output tests: a table with awkward cells, outside readers (python3,
// LibreOffice, pdftotext) run as programs, and scripted save and print dialogs.

#include "workspace/output/ResultTable.h"
#include "workspace/output/ui/OutputServices.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <deque>
#include <ostream>
#include <vector>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace outputtest
{

using Rows = std::vector<QStringList>;

// Quotes, both delimiters, line breaks of every kind, cp1252 characters (é, en dash, per
// mille, euro), text outside cp1252 (Greek, Cyrillic, CJK), empty cells, leading zeros, numbers
// and percentages, and a hidden key column.
inline void fillAwkward(corvanel::ResultTable &t)
{
    t.setSize(5, 5);
    t.setFixedRows(1);
    t.setFixedColumns(1);
    t.setRow(0, {"Code", "Text <b>&amp;", "Key", "Value", "Share"});
    t.setRow(1, {"a,b", "say \"hi\"", "K1", "12", "12.5%"});
    t.setRow(2, {"line1\nline2", "caf\u00e9 \u2013 \u2030 \u20ac", "K2", "-3.50", ""});
    t.setRow(3, {"\u03bb\u03cc\u03b3\u03bf\u03c2", "tab\there \u0416 \u7d50\u679c", "K3", "007", "0.25"});
    t.setRow(4, {"cr\r\nlf", "", "K4", "-0", "1234567"});
    t.setColumnHidden(2, true);
}

// The shown cells of the awkward table, line breaks as "\n".
inline Rows awkwardShown()
{
    return {{"Code", "Text <b>&amp;", "Value", "Share"},
            {"a,b", "say \"hi\"", "12", "12.5%"},
            {"line1\nline2", "caf\u00e9 \u2013 \u2030 \u20ac", "-3.50", ""},
            {"\u03bb\u03cc\u03b3\u03bf\u03c2", "tab\there \u0416 \u7d50\u679c", "007", "0.25"},
            {"cr\nlf", "", "-0", "1234567"}};
}

inline bool haveProgram(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Runs a program in the C locale (numbers with a decimal point); its standard output, or a
// null array when it failed.
inline QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("LANG", "C.UTF-8");
    env.remove("LANGUAGE");
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return QByteArray();
    }
    QByteArray out = p.readAllStandardOutput();
    if (out.isNull())
        out = "";
    return out;
}

// A Python that can import the module (the system's one holds the Debian packages when another
// Python comes first on the path); '' when none can.
inline QString pythonWith(const QString &module)
{
    for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")})
        if (!run(python, {"-c", "import " + module}).isNull())
            return python;
    return QString();
}

// Rows read from a JSON array of arrays of strings.
inline Rows rowsFromJson(const QByteArray &json)
{
    Rows rows;
    for (const QJsonValue &r : QJsonDocument::fromJson(json).array()) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells.append(c.toString());
        rows.push_back(cells);
    }
    return rows;
}

// Python's csv module reading a delimited file.
inline Rows readWithPythonCsv(const QString &path, const QString &encoding, const QString &delimiter)
{
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
                       "    rows = list(csv.reader(f, delimiter=sys.argv[3], strict=True))\n"
                       "print(json.dumps(rows))\n");
    return rowsFromJson(run("python3", {"-c", script, path, encoding, delimiter}));
}

// The save dialog and the print dialog, answered from queues; the questions are recorded.
class ScriptedOutputDialogs : public corvanel::OutputDialogs
{
  public:
    struct Asked {
        QString caption, folder;
        QList<corvanel::FileFilter> filters;
        bool overwritePrompt = false;
        int initialFilter = 0;
    };
    std::deque<corvanel::SaveChoice> *saves = nullptr;
    std::deque<bool> *prints = nullptr;
    std::vector<Asked> *asked = nullptr;
    int *printDialogs = nullptr;

    corvanel::SaveChoice saveFile(const QString &caption, const QString &folder,
                                  const QList<corvanel::FileFilter> &filters, bool overwritePrompt,
                                  int initialFilter) override
    {
        asked->push_back({caption, folder, filters, overwritePrompt, initialFilter});
        if (saves->empty())
            return {};
        corvanel::SaveChoice c = saves->front();
        saves->pop_front();
        return c;
    }
    bool printDialog(QPrinter &) override
    {
        ++*printDialogs;
        if (prints->empty())
            return false;
        const bool ok = prints->front();
        prints->pop_front();
        return ok;
    }
};

} // namespace outputtest
