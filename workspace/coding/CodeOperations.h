#pragma once
// Project-wide changes of codings: every document of every case is read, its bookmarks are
// rewritten through BookmarkDoc byte patches (the rest of the document stays byte for byte), and
// a changed document is stored back with one post of its record. No widget is built per
// document.
//
// A walk visits every record of the table in record order, filter and index order aside, and
// skips deleted records. Each record is changed as a whole or not at all: all edits of a record's
// documents are made in memory and stored with one post, so a cancel or a failure leaves every
// document either as it was or fully changed. Afterwards the table is back on the record it was
// on (the main window then shows it again) and its filter is as it was.
//
// The codebook side goes through CodebookPort, so the operations stay apart from the code tree:
// after a walk that did not reach the end, the codebook is changed only so far as the documents
// need it to agree (a cancelled rename keeps the old code and adds the new one when any document
// already holds it; a cancelled merge or deletion keeps the codes).

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvanel
{

class BookmarkDoc;
class DbfTable;

// Called once per record with the records done so far and their total; returns false to stop
// the walk (Cancel).
using WalkProgress = std::function<bool(int done, int total)>;

struct WalkResult {
    int total = 0;            // records of the table, deleted ones included
    int visited = 0;          // records walked
    int documentsChanged = 0; // documents stored back
    int codingsChanged = 0;   // bookmarks renamed or removed
    bool cancelled = false;   // stopped by the progress callback
    bool compacted = false;   // the memo file was written anew afterwards (see CaseDocumentWalk)
    QString error;            // the failure that stopped the walk ('' when none)
    bool complete() const { return !cancelled && error.isEmpty(); }
};

// The walk over all documents of a table.
class CaseDocumentWalk
{
  public:
    explicit CaseDocumentWalk(DbfTable &table);

    // The document fields to visit; by default every document (blob) field of the table.
    void setFields(const QList<int> &fields) { m_fields = fields; }
    void setProgress(WalkProgress progress) { m_progress = std::move(progress); }
    // With parallel, treat runs on worker threads (a few records at a time, each document on
    // one thread) and must touch nothing but its document; records are still stored one by one,
    // in record order, on the calling thread.
    void setParallel(bool parallel) { m_parallel = parallel; }

    // Runs treat on every document that holds bookmarks; treat returns the number of bookmarks
    // it changed and leaves the new document in newBytes (or, when it leaves newBytes null, in
    // the BookmarkDoc it edited). With store, changed documents are written back (record by
    // record); without, the walk only reads. Every changed document leaves its old blocks in the
    // memo file: once more than half of the file is such dead space, the walk ends by writing
    // the memo file anew (the table engine's journalled swap), and says so in the progress window.
    using Treat = std::function<int(BookmarkDoc &doc, QByteArray &newBytes)>;
    WalkResult run(const Treat &treat, bool store = true);

  private:
    DbfTable &m_table;
    QList<int> m_fields;
    WalkProgress m_progress;
    bool m_parallel = false;
};

// Writes the table's memo file anew when more than half of it is dead space, saying so in the
// progress window; true when it did. A failure leaves the file as it was and returns false.
bool CompactMemoFileIfMostlyDead(DbfTable &table);

// ---- the treatment of one document (plain functions a test can call on a BookmarkDoc)

// New names of bookmarks, by old name; an empty new name removes the bookmark (text kept).
using BookmarkRenames = QHash<QString, QString>;
// Renames and removes bookmarks in one byte patch: every mark of each named bookmark is replaced
// (its group written anew, or taken out), nothing else. The document is reloaded and marked
// modified; returns the number of bookmarks changed. Throws AppError (the document unchanged)
// when the result does not read back as planned.
int ApplyBookmarkRenames(BookmarkDoc &doc, const BookmarkRenames &renames);
// The same patch without reloading: the document's bytes with the renames made.
QByteArray PatchBookmarks(const BookmarkDoc &doc, const BookmarkRenames &renames);

// The renames ChangeCodesInDocument and ChangeCodersInDocument make.
BookmarkRenames PlanCodeChanges(const BookmarkDoc &doc, const QString &oldCode, const QString &newCode);
BookmarkRenames PlanCoderChanges(const BookmarkDoc &doc, const QHash<QString, QString> &finalCoders);

// Every coding of oldCode (or, when oldCode holds "|", of each code of the pattern "|A|B|") gets
// the code newCode, or is removed when newCode is empty. Codes compare with case. Returns the
// number of bookmarks changed.
int ChangeCodesInDocument(BookmarkDoc &doc, const QString &oldCode, const QString &newCode);

// The final coder of each original coder after a list of changes made in this order ("old<TAB>
// new" renames, "old<TAB>" removals); keys are case-folded old names, an empty value removes.
// A coder renamed and then removed is removed; renames in a chain end at the last name.
QHash<QString, QString> ComposeCoderChanges(const QStringList &changes);
int ChangeCodersInDocument(BookmarkDoc &doc, const QHash<QString, QString> &finalCoders);

// Every bookmark of the document removed, text kept.
int ClearCodingsInDocument(BookmarkDoc &doc);

// Codes of the document's bookmarks (text before ":", non-empty) not in known (case-folded
// names), added to lost (case-folded key -> name as first met).
void CollectLostCodes(const BookmarkDoc &doc, const QSet<QString> &known, QMap<QString, QString> &lost);

// ---- the walks

// In every document of every case, every coding whose code is oldCode gets the code newCode
// (day, coder, random number and comment stay), or is removed when newCode is empty; oldCode
// may be a pattern "|A|B|". A rebuilt name that the document already holds gets another random
// number.
WalkResult FastChangeCodes(DbfTable &table, const QString &oldCode, const QString &newCode,
                           const WalkProgress &progress = {});
// Coder renames and removals (CoderChangeList of the project properties) in every coding.
WalkResult ChangeCoders(DbfTable &table, const QStringList &changes, const WalkProgress &progress = {});
// Every bookmark of every document removed, text kept.
WalkResult ClearAllCodings(DbfTable &table, const WalkProgress &progress = {});
// The codes found in documents but not among codeNames (compared without case), sorted without
// case, each once (of several spellings of one code, the smallest in code order).
WalkResult FindLostCodes(DbfTable &table, const QStringList &codeNames, QStringList &lostCodes,
                         const WalkProgress &progress = {});

// ---- with the codebook

// What the operations need of the codebook (wired to the code tree and TMain.SaveCode).
struct CodebookPort {
    std::function<QStringList()> codeNames; // every code
    std::function<void(const QString &oldName, const QString &newName)> renameCode;
    // Adds copyName beside name with its description, colour and hidden flag.
    std::function<void(const QString &name, const QString &copyName)> copyCode;
    std::function<void(const QString &name)> removeCode;
    // Adds the codes under the category "Recovered" (created at the top level when missing):
    // image 2, description "Recovered code", a new creation stamp, colour 255.
    std::function<void(const QStringList &codes)> addRecoveredCodes;
    std::function<bool()> save; // TMain.SaveCode: false when the codes could not be written
};

// Why a code cannot take a name ('' when it can): empty, or holding a character that separates
// the parts of a coding's name.
QString CheckCodeName(const QString &name);

// Renames a code in every document and in the codebook. Throws AppError for a name the code may
// not take (empty, separators, or a code of that name already there).
WalkResult RenameCodeEverywhere(DbfTable &table, CodebookPort &codebook, const QString &oldCode,
                                const QString &newCode, const WalkProgress &progress = {});
// Moves the codings of source to target and removes source from the codebook.
WalkResult MergeCodeEverywhere(DbfTable &table, CodebookPort &codebook, const QString &source,
                               const QString &target, const WalkProgress &progress = {});
// Removes the codings of the codes everywhere and the codes from the codebook.
WalkResult DeleteCodesEverywhere(DbfTable &table, CodebookPort &codebook, const QStringList &codes,
                                 const WalkProgress &progress = {});
// Finds lost codes and adds them under "Recovered"; lostCodes gets them (nothing is added when
// the walk did not reach the end).
WalkResult RecoverLostCodes(DbfTable &table, CodebookPort &codebook, QStringList &lostCodes,
                            const WalkProgress &progress = {});

// The pattern FastChangeCodes takes for several codes: "|" then each code followed by "|".
QString CodePattern(const QStringList &codes);

// ---- interrupted operations
//
// Before its walk, every operation above that changes documents (rename, merge, deletion of
// codes, a change of codes made alone, coder changes, clearing all codings) writes its intent to a journal
// beside the case table ("<table>.WALK": the operation and its arguments), and before each record is stored
// it notes the record with a digest of each new document. The journal goes once the codebook agrees with the
// documents. A journal found at the next open means the program was stopped in between:
// FinishInterruptedOperation runs the operation again, skipping the documents whose digest shows them already
// changed, then brings the codebook into line, and removes the journal.

QString OperationJournalPath(const QString &tablePath);
// '' when there was no journal; else what was finished (or, when it could not be, why not: the
// journal then stays for the next open).
QString FinishInterruptedOperation(DbfTable &table, CodebookPort &codebook, bool *finished = nullptr);
// Test hook: called at each step where a kill would leave the journal behind (after the journal
// is written, before and after each record is stored, before the codebook is saved and before
// the journal is removed).
void SetOperationStepHook(std::function<void()> hook);

} // namespace corvanel
