#pragma once
// The section retrieval engine: cuts the documents of the chosen document variables into
// sections that begin at a start delimiter and end at an end delimiter, at the end of the
// paragraph, or after a fixed number of characters, across every case the filter passes. No
// widget: documents are read with BookmarkDoc, the cases with a CaseWalk.
//
// The scan always moves forward and sections never overlap: the next start delimiter is looked
// for after the end of the previous section. Without "Case sensitive" delimiters match in any
// letter case; with it only occurrences in the delimiter's own case count, and an occurrence in
// another case is passed over (it does not end the document's scan). Positions follow the one
// position model (marks of codings take one position each).

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace corvanel
{

class DbfTable;

enum class SectionEnd { String, Paragraph, FixedLength };

struct SectionCriteria {
    QString startText;
    bool includeStart = false; // "with:" (true) or "after:"
    SectionEnd end = SectionEnd::Paragraph;
    QString endText;         // SectionEnd::String
    bool includeEnd = false; // "after" (true) or "before"
    int length = 2;          // SectionEnd::FixedLength (1..255)
    bool caseSensitive = false;
};

struct SectionHit {
    int recNo = 0;
    int field = -1;
    int slot = 0;
    int start = 0;  // position of the section's first character
    int length = 0; // positions it covers
    QString text;   // line breaks and control characters as blanks, trimmed
    int words = 0;
};

// The visible column headers of the hit grid (the hidden key column not included).
QStringList SectionRetrievalColumns();
// "Section Retrieval - 4 hits found in 120 cases".
QString SectionRetrievalCaption(int hits, int records);
// The hit key: record number, start, length and document variable, separated by tabs.
QString SectionHitKey(const SectionHit &hit, const QString &variable);

// The sections of one document, in document order; an empty section is listed with length 0.
std::vector<SectionHit> FindSections(const QByteArray &document, const SectionCriteria &criteria);

// After a coding was added around the hit at index coded, the later sections of the same
// document start two positions further on (the coding's two marks).
void ShiftSectionsAfterCoding(std::vector<SectionHit> &hits, std::size_t coded);

class SectionRetrieval
{
  public:
    // Walks the cases of the table's filter in its order and hands every section to sink in
    // record order. Throws CaseWalkStopped when the table changes under the walk. Returns the
    // number of sections.
    static int run(DbfTable &table, const QList<int> &documentFields, const SectionCriteria &criteria,
                   const std::function<void(SectionHit &&)> &sink, int threads = 0,
                   const std::function<void(int, int)> &progress = {});
};

} // namespace corvanel
