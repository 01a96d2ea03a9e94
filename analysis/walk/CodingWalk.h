#pragma once
// The coding walk of the analyses: every coding of the chosen document fields of the cases the
// table's filter passes, in the table's order, read with BookmarkDoc (never a widget).
//
// Documents are parsed on a pool of worker threads (CaseWalk::runParallel); the sink receives
// them on the calling thread in record order, the fields of one record in the order given, the
// codings of one document in the order of their start marks. Only bookmarks whose name holds
// ":" are codings; codings the coder may not see (CodingVisibleTo) are dropped.
//
// Positions are the editor's (BookmarkDoc): startPos is the coded text's first position after
// leading hidden characters and objects (marks of other codings); endPos is exclusive, the
// position of the end mark moved back over trailing hidden characters and objects. startPara
// is the paragraph of startPos and endPara the paragraph of the last coded character (so a
// coding of a whole paragraph does not reach into the next one), both numbered from 0.
//
// A stop request is polled before each record's documents are handed on (and by the walk's
// event pumps): once it answers true no further document reaches the sink, so the sink never
// sees half a record, and WalkCodings returns false. A caller collects into fresh results and
// keeps its previous ones when the walk returns false.
//
//   CodingWalkOptions o;
//   o.fields = {docField};
//   o.wantWords = true;
//   if (WalkCodings(table, o, [&](AnalysisDocument &&d) { tally(d); }))
//       publish();

#include "platform/table/CaseWalk.h"

#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QByteArray;

namespace corvanel
{

class BookmarkDoc;
class DbfTable;

// One coding of a document.
struct AnalysisSegment {
    QString name;  // the bookmark name (a coding string)
    QString code;  // the code part (text before the first ":")
    QString coder; // the coder part
    int startPos = 0, endPos = 0;
    int startPara = 0, endPara = 0;
    int selStart = 0, selEnd = 0; // the bookmark's inner range as the editor selects it
    int words = 0;                // CountWords of the coded text (with wantWords)
    QString text;                 // the coded text as plain text (with wantText)
};

// One document of one case.
struct AnalysisDocument {
    int recNo = 0;
    int field = -1; // field index in the table
    int slot = 0;   // index of the field in CodingWalkOptions::fields
    int words = 0;  // the document's word count, editor rule (with wantWords)
    std::vector<AnalysisSegment> segments;
};

// Whose codings a walk sees.
struct CoderAccess {
    QString rights;    // the coder's rights string
    QString coderName; // the coder's name
};

struct CodingWalkOptions {
    QList<int> fields; // document fields to read, in order
    bool wantText = false;
    bool wantWords = false;
    int threads = 0; // 0: one per CPU the process may use; 1: the calling thread only
    std::function<void(int recNo, int recordCount)> progress;
    std::function<bool()> stop;        // Cancel / Esc
    std::optional<CoderAccess> access; // unset: the current coder (UserRights, CoderName)
    // When set, only the records it accepts are read (the filter still applies).
    std::function<bool(int recNo)> records;
    // When not empty, only the codings of these codes (upper case) are handed on.
    QSet<QString> codes;
    int eventInterval = 50; // ms between two pumps of window events
};

// The codings of one stored document (thread-safe: no table, no globals).
// codes: when given and not empty, only the codings of these codes (upper case) are kept.
AnalysisDocument ReadAnalysisDocument(const QByteArray &bytes, bool wantText, bool wantWords,
                                      const CoderAccess &access, const QSet<QString> *codes = nullptr);

// Tests set it to count words with the 128-bit vector code even where the processor has wider
// vectors (both must give the same counts).
extern std::atomic<bool> NarrowWordCountForTesting;

// One coding walk: the case walk set up from the options, whose codings it keeps and when it
// stops. WalkCodings and WalkCodingsWith run it.
class CodingWalkRun
{
  public:
    CodingWalkRun(DbfTable &table, const CodingWalkOptions &options);
    CaseWalk &cases() { return m_cases; }
    // On a worker thread: the codings of one stored document; more, when set, also gets the
    // parsed document.
    AnalysisDocument read(const QByteArray &bytes,
                          const std::function<void(const BookmarkDoc &)> &more = nullptr) const;
    // On the calling thread: false once a stop was asked (a record is handed on whole or not at
    // all), else true with the document's record, field and slot filled in.
    bool handOn(const CaseDocument &d, AnalysisDocument &doc);
    // Every filtered case was handed on.
    bool finished() const { return !m_stopped && !m_cases.stoppedEarly(); }

  private:
    bool stopNow();

    CodingWalkOptions m_options;
    CoderAccess m_access;
    bool m_stopped = false;
    CaseWalk m_cases;
};

// Walks the filtered cases (see above). Returns false when stopped early. Throws
// CaseWalkStopped when the table changes under the walk.
bool WalkCodings(DbfTable &table, const CodingWalkOptions &options,
                 const std::function<void(AnalysisDocument &&)> &sink);

// WalkCodings for a caller that reads more of each document than its codings: more runs on the
// worker thread with the parsed document (not for an empty one, which leaves More as it is
// made), and the sink gets its result with the document's codings.
template <typename More>
bool WalkCodingsWith(DbfTable &table, const CodingWalkOptions &options,
                     const std::function<More(const BookmarkDoc &)> &more,
                     const std::function<void(AnalysisDocument &&, More &)> &sink)
{
    struct Parsed {
        AnalysisDocument doc;
        More more;
    };
    CodingWalkRun run(table, options);
    run.cases().runParallel<Parsed>(
        [&run, &more](const CaseDocument &d) {
            Parsed p;
            p.doc = run.read(d.bytes, [&](const BookmarkDoc &doc) { p.more = more(doc); });
            return p;
        },
        [&](const CaseDocument &d, Parsed &p) {
            if (run.handOn(d, p.doc))
                sink(std::move(p.doc), p.more);
        });
    return run.finished();
}

} // namespace corvanel
