#pragma once
// The coding retrieval engine: lists the coded segments of chosen codes in chosen document
// variables of every case the filter passes, optionally only those that stand (or do not stand)
// in a positional relation to segments of other codes. No widget: documents are read with
// BookmarkDoc, the cases with a CaseWalk; the retrieval window shows the hits.
//
// Positions follow the one position model: a segment runs from StartPos (its first character,
// marks of other codings skipped) to EndPos (exclusive: just after its last character, marks of
// other codings skipped). Paragraphs are counted from 1; a segment's EndPara is the paragraph of
// its last character, so a coding of a whole paragraph does not reach into the next one.

#include "workspace/coding/CodingName.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace corvanel
{

class BookmarkDoc;
class DbfTable;

// The parts of a coding's name (CodingName's parser) with the comment's line breaks restored.
CodingNameParts ParseCodingName(const QString &name);
// True for a bookmark that is a coding (its name holds ":").
inline bool IsCodingName(const QString &name)
{
    return name.contains(QLatin1Char(':'));
}
// The coding day as a date text in the user's short date format; '' when it is not a number.
QString CodingDateText(const QString &day);
// That format (QDate's format letters).
QString CodingDateFormat();

// The rights filter: with character 8 of the rights (see other coders' codings) the list stays
// whole; otherwise only the codings whose coder field is the coder's name (letters A to Z compared
// without case) stay.
bool CoderMaySee(const QString &name, const QString &rights, const QString &coderName);
QStringList FilterCodingsByRights(const QStringList &names, const QString &rights, const QString &coderName);

// One coded segment of a scanned document (the retrieval form, without the code).
struct SegmentInfo {
    QString Name;
    int StartPos = 0;
    int EndPos = 0;
    int StartPara = 0;
    int EndPara = 0;
};

// The segments of the given bookmarks of a document, in the order of the names.
SegmentInfo ScanSegment(const BookmarkDoc &doc, const QString &name);

enum class SegmentRelation { EqualTo, Enclosing, IncludedIn, Overlapping, FollowedBy, PrecededBy, Near };
// The relation names as the criterion lists them, in item order.
QStringList SegmentRelationNames();

// True when T stands in the relation to S (n: "Separated by less than" paragraphs).
bool SegmentsRelate(const SegmentInfo &s, const SegmentInfo &t, SegmentRelation relation, int n);

struct RetrievalCondition {
    bool negated = false; // "is not"
    SegmentRelation relation = SegmentRelation::EqualTo;
    QStringList codes; // the other segment's codes (compared without case)
};

struct CodingCriteria {
    QStringList codes; // the codes to list (compared without case)
    std::optional<RetrievalCondition> condition1;
    std::optional<RetrievalCondition> condition2; // only with condition1
    bool orBetween = false;                       // "or" between the conditions ("and" otherwise)
    int distance = 2;                             // "Separated by less than" (1..100)
    QString userRights = QStringLiteral("11111111111111111111");
    QString coderName = QStringLiteral("None");
};

struct CodingHit {
    int recNo = 0;
    int field = -1;   // the document variable's field index
    int slot = 0;     // index of the variable in the criteria's variable list
    QString bookmark; // the coding's name
    QString code;
    QString coder;
    QString day;
    QString comment;
    QString text; // the segment's text, line breaks and control characters as blanks, trimmed
    int words = 0;
    int documentWords = 0;
    SegmentInfo segment;
};

// The hits of one document (thread-safe: no state, no table).
std::vector<CodingHit> RetrieveCodings(const QByteArray &document, const CodingCriteria &criteria);

// The hit grid's headers: the group column, "Category", "Code", "Case", "Text", "Coder", "Date",
// "Words", "% Words", "Comment", then "Variable" (left out when the project has fewer than two
// document variables and variables are added), the added variables, and the hidden key column.
QStringList CodingRetrievalHeaders(const QStringList &addedVariables, int documentVariables);

// What the grid shows of a hit besides the hit record itself.
struct CodingHitContext {
    QString category;
    QString caseDescription;
    QString variable;          // the document variable's name
    QStringList addedValues;   // display texts of the added variables
    int documentVariables = 1; // of the project
    int precision = 2;         // decimals of the percentage
    // How the default coder, stored as "None" in every language, is shown.
    QString noCoder = QStringLiteral("None");
};
// A hit's row under CodingRetrievalHeaders: texts, the percentage of the document's words (empty
// when the document has no words) and the key (record, variable and bookmark, tab-separated).
QStringList CodingHitRow(const CodingHit &hit, const CodingHitContext &context);

// "Code retrieval - 3 Hits found in 120 cases" (" Hit" for 0 or 1).
QString CodingRetrievalCaption(int hits, int records);

class CodingRetrieval
{
  public:
    // Walks the cases of the table's filter in its order and hands every hit to sink, on the
    // calling thread, in record order (variables in the order given, segments in the order of
    // the document's bookmarks). Documents are parsed on worker threads (threads: 0 one per
    // core). progress receives the last record read and the record count. Throws
    // CaseWalkStopped when the table changes under the walk. Returns the number of hits.
    static int run(DbfTable &table, const QList<int> &documentFields, const CodingCriteria &criteria,
                   const std::function<void(CodingHit &&)> &sink, int threads = 0,
                   const std::function<void(int, int)> &progress = {});
};

} // namespace corvanel
