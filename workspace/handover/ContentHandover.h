#pragma once
// The hand-over to the content-analysis program: what the window's choices become (the command
// line, the keys of the project settings file and of the program's own settings file) and the
// temporary table of coded segments with its labels. No widget: the window fills the choice.

#include "workspace/handover/SegmentTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvanel
{

class DbfTable;

enum class HandoverRelation { Nothing = 0, Codes = 1, Variables = 2 };

struct ContentHandoverChoice {
    QStringList textVariableItems; // every item of "Variables:" (character, document, memo fields)
    QStringList textVariables;     // the checked ones, in field order
    bool codedSegments = false;    // "Coded segments:" rather than "All text "
    bool isNot = false;            // "is not" rather than "is"
    QStringList codes;             // every item of the code list, in the code tree's order
    QStringList checkedCodes;
    HandoverRelation relation = HandoverRelation::Nothing;
    QStringList otherVariables; // checked among the other variables
};

// "[" + the names joined by sep + "]".
QString CheckListText(const QStringList &names, const QString &separator);
// The text with every "[", "]" and "," removed.
QString StripListDelimiters(const QString &text);
// Whether "Ok" may be pressed.
bool HandoverReady(const ContentHandoverChoice &choice);
// True for the form that writes the table of coded segments ("Assigned codes or category").
inline bool SegmentForm(const ContentHandoverChoice &choice)
{
    return choice.relation == HandoverRelation::Codes;
}
// The program's arguments (the command line after its path): the table's path, then the text
// variables (project form) or "SEGMENT / CODE CATEGORY" (segment form), then " / " and the other
// variables with "Other variables".
QStringList ContentAnalysisArguments(const ContentHandoverChoice &choice, const QString &tablePath);

// The keys written before the program starts: [Lexorn] "IndexName" in the settings file named
// after the statistics program (appIni), [Corvanel] "User" and [Options] "From Numbrix" = "0" in
// the project settings file (lpj), and in the project form [Corvanel] "SelectedCodes",
// "Code list" and "Included". False when a file cannot be written.
bool WriteHandoverKeys(const QString &appIni, const QString &lpj, const QString &indexFileName,
                       const QString &coderName, const ContentHandoverChoice &choice);
// After the program ended: "From Numbrix" = "1" and section [Corvanel] erased.
bool WriteHandoverEnd(const QString &lpj);

struct SegmentTableSource {
    QStringList categories;                 // every category of the codebook
    QHash<QString, QString> categoryOfCode; // upper-cased code -> its category
    QString userRights;
    QString coderName;
    // The description of a case (the case list's); called once per case with a segment.
    std::function<QString(int recNo)> describe;
    std::function<void(int recNo, int recordCount)> progress;
};

struct SegmentTableResult {
    int records = 0;
    QStringList caseLabels;
};

// The temporary table of coded segments: path (created over an old one), one record per coding
// of the checked text variables of every case the table's filter and order show, kept by the
// code choice; then its label file and a default project settings file beside it. The table's
// record pointer does not move.
SegmentTableResult WriteSegmentTable(DbfTable &cases, const QString &path,
                                     const ContentHandoverChoice &choice, const SegmentTableSource &source);

} // namespace corvanel
