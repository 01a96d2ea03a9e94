#pragma once
// The steps the imports share (each kind of source has its own file beside this one): the fields
// planned for the new table, the progress window while an import runs, new variable names, the
// messages of a refused or cancelled import, texts made storable in the project's code page, and
// the project built in a staging folder and moved in whole.

#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/Prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvanel
{

class DbfTable;

namespace importsteps
{

constexpr int MaxColumns = 255;    // fields a case table holds
constexpr int DocumentWidth = 150; // a text column this wide becomes a document variable
constexpr int MaxListedValues = 5; // values shown when characters cannot be stored

// One field of the table an import makes.
struct PlannedField {
    QString name;
    char type = 'C';
    int length = 2;
    int decimals = 0;        // of the field definition
    int displayDecimals = 0; // of the dictionary
    QString description;
    QStringList labels;
};

// Sets ImportInProgress and shows the progress window while an import runs; hides it and
// clears the flag however the import ends.
class ImportScope
{
  public:
    ImportScope()
    {
        ImportInProgress = true;
        AbortRequested = false;
        SetProgressAnalysisLabel(QCoreApplication::translate("DataImport", "Number of variables:"));
        SetProgressAnalysis(QStringLiteral("0"));
        SetProgressCases(QStringLiteral("0"));
        ShowProgress(true);
    }
    ~ImportScope()
    {
        ImportInProgress = false;
        ShowProgress(false);
        SetProgressAnalysisLabel(QString());
    }
    ImportScope(const ImportScope &) = delete;
    ImportScope &operator=(const ImportScope &) = delete;
};

// Shows a count now and then (at most every 50 ms) and lets the Cancel button be pressed.
// Returns false once Cancel was pressed.
class Ticker
{
  public:
    Ticker() { m_timer.start(); }
    bool tick(qint64 count)
    {
        if (m_timer.elapsed() >= 50) {
            m_timer.restart();
            SetProgressCases(QString::number(count));
            QCoreApplication::processEvents();
        }
        return !AbortRequested;
    }

  private:
    QElapsedTimer m_timer;
};

bool validNewName(const QString &name, const QStringList &taken);

// "VAR" and the column number; another number when a column of the file took that name.
QString fallbackName(int column, const QStringList &taken);

// What an import reads, as its messages name it: the file the user chose ("The file
// /home/ann/survey.csv"), or the sheet of a workbook, never a private temporary file.
QString fileSubject(const QString &dataFile);

// Refuses (AppError, ImportFailed set) a source of more columns than a table holds.
void refuseColumnCount(const QString &subject, qsizetype columns);

// Says why no project was made from a source without any row.
void reportNoData(const QString &subject);

// Characters the project's code page cannot hold, collected before anything is written.
struct UnstorableTexts {
    qint64 count = 0;
    QStringList examples;
    void add(const QString &value)
    {
        ++count;
        if (examples.size() < MaxListedValues)
            examples << value.left(60);
    }
    // Asks whether to go on with replacements; true to go on (also when there is nothing).
    bool confirm() const
    {
        if (count == 0)
            return true;
        return ConfirmYesNo(
            QCoreApplication::translate(
                "DataImport",
                "%1 values hold characters that the project cannot store, for example:\n\n%2\n\n"
                "Import them with those characters replaced by \"?\"?")
                .arg(count)
                .arg(examples.join(QLatin1Char('\n'))));
    }
};

// The text made storable in a character field: characters without an ANSI byte become "?".
QString ansiText(const QString &text);

QString cancelledMessage(qint64 done, qint64 total);

// Builds the project in a staging folder: the table of the planned fields, filled by fill(),
// its dictionary and labels; then moves it in. VarList holds the new project's variables
// afterwards.
void writeProject(const QString &projectBase, const std::vector<PlannedField> &fields,
                  const std::function<void(DbfTable &)> &fill);

// IsImportNumber's rule on a trimmed text, with the number read once (into d).
bool importNumber(const QString &t, double &d);

// The import of a delimited file. subject names the source in messages; an intermediate file
// (of a workbook or a table) keeps every line as a record.
bool importTabFile(const QString &dataFile, bool convertAccents, const QString &projectBase,
                   const QString &subject, bool intermediate);

} // namespace importsteps

} // namespace corvanel
