#pragma once
// Export of retrieved coded segments as a new project: one record per hit row of the coding
// retrieval (exactly the rows the hit list holds, in its order), its value labels and a default
// project settings file. The files are built in a staging folder and moved in whole, so an old
// project of that name is replaced only when the new one is complete.

#include "workspace/handover/SegmentTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvanel
{

class DbfTable;

// One hit row: the key (record, document variable, coding name) and the texts of the grid's
// "Category", "Case" and "Coder" columns.
struct SegmentExportRow {
    int recNo = 0;
    QString variable;
    QString bookmark;
    QString category;
    QString caseDescription;
    QString coder;
};
// The key column's text "record<TAB>variable<TAB>coding name" split into the row; false when it
// has not that form.
bool ParseHitKey(const QString &key, SegmentExportRow &row);

struct SegmentExportSource {
    std::vector<SegmentExportRow> rows;
    QStringList codes;             // the retrieval window's code list, in its order
    QStringList documentVariables; // the project's document variables in field order
    QList<SegmentAddedVariable> added;
};

struct SegmentExportResult {
    int records = 0;
    int missing = 0;     // rows whose coding is no longer in its document (not written)
    QString projectFile; // the new project settings file
};

// The table's path for a chosen name: the name with the extension ".DBF".
QString SegmentProjectDataFile(const QString &chosenName);
// True when dataFile is the open project's case table (compared without case, or the same file).
bool IsOpenProjectTable(const QString &dataFile, const QString &openProject);
// The files of a project of that name that exist (file names).
QStringList ExistingProjectFiles(const QString &dataFile);

// Writes the project at dataFile from the hit rows, reading their documents and added values
// from cases (its record pointer does not move). progress gets rows done and the row count.
// Throws AppError (TableError) on failure; an old project of that name then stays as it was.
SegmentExportResult ExportSegmentProject(const DbfTable &cases, const QString &dataFile,
                                         const SegmentExportSource &source,
                                         const std::function<void(int, int)> &progress = {});

} // namespace corvanel
