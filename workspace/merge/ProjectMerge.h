#pragma once
// The merge of another project into the open one, without any window: the variables the two
// case tables share, the case keys and the counts of the match, and the merge itself (codebook,
// value labels, new variables, codings placed again in the paired documents, unpaired cases
// appended). The open project's table is DM.Table1; the other project's table is DM.Table2,
// opened read-only. Documents are read and rewritten as bytes through BookmarkDoc; no widget
// is made per document. Worker threads read the documents of a table that is only read (both
// while the keys are counted, the other one while codings are placed); this project's table is
// written on the calling thread alone.
//
// Positions are compared without coding marks: a passage preceded by codings stands two
// positions further on for each of them, so a coded passage of the other document and its
// match here are compared by their places in the text alone.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/text/HugePages.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace corvanel
{

class DbfTable;
class MergeWorkers;
class ProjectSnapshot;

// ---- text rules of the keys and the placements
// Capital letters only (letters upper-cased, everything else dropped), at most 200.
QString NormalizeKeyText(QStringView text);
// A case key's part of a document, from the first units of its position text: as
// NormalizeKeyText(BookmarkDoc::plainTextOf(units.left(400)).left(400)), in one pass.
QString OpeningKeyText(QStringView units);
// The letters of a text, upper-cased, nothing else.
QString LettersOnly(QStringView text);
// The length of the run of non-letters that ends a text (0 for an empty text).
int TrailingNonLetters(QStringView text);
// The text with its leading non-letters removed.
QString WithoutLeadingNonLetters(QStringView text);
// The plain text of position units as the result grids show it: marks and pictures left out,
// paragraph ends, line breaks and control characters as one blank each (a CR LF pair as one),
// blanks at both ends cut off.
QString GridText(QStringView units);
// The group of a bookmark's mark, byte for byte as RtfWriter::bookmarkGroup writes it, each
// character escaped by a table that the writer's own escapes fill (many names, few characters).
QByteArray BookmarkGroup(QStringView name, bool start);
// The singular text when count is below 2, else the plural.
QString PluralText(int count, const QString &singular, const QString &plural);

// The other project's case table: the chosen file with its extension changed to ".dbf" (an
// existing companion spelled in another letter case is found).
QString MergeTableFile(const QString &chosenFile);
// True when the chosen file's case table is the open project's table (one file by canonical
// path, or the same path without regard to case).
bool IsSameProjectFile(const QString &chosenFile, const QString &projectTable);

// ---- the variables both tables offer
struct MergeFileInfo {
    QStringList DocVar;   // document fields of the same name in both tables
    QStringList MatchVar; // fields of the same name and type, neither document nor memo
    QStringList NewVar;   // fields of the other table that this one lacks
    // Fields of the same name and another type (shown to the user, never emptied silently).
    QStringList TypeConflicts;
    bool HasCommonDocument = false;
};
MergeFileInfo ReadMergeFileInfo(const DbfTable &own, const DbfTable &other);

// ---- placing one coding
// The text of a document seen without its marks: letters and positions by mark-free index.
class MarkFreeIndex
{
  public:
    // Positions alone serve where only freeAt is asked. Everything keeps the text too (and counts
    // the letters when asked): the document codings are placed in is searched in it, and the
    // document they are taken from gives their texts from it.
    enum Parts { PositionsOnly, Everything };
    MarkFreeIndex() = default;
    explicit MarkFreeIndex(const BookmarkDoc &doc, Parts parts = Everything) { build(doc, parts); }
    // Indexes another document in the same memory (what a walk over many documents wants: no
    // fresh memory for each).
    void build(const BookmarkDoc &doc, Parts parts = Everything)
    {
        build(doc.positionText(), doc.scan().marks, parts);
    }
    // The same from a document's position text and its marks (ascending positions).
    void build(QStringView units, const std::vector<RtfMark> &marks, Parts parts = Everything);
    // The same with everything, where every unit that ends a block or a line is known: a paragraph
    // end before each paragraph start after the first, a line break at each of lineBreaks, no cell
    // start or table end (a document read lightly). The units are copied whole, those set after.
    void build(QStringView units, const std::vector<RtfMark> &marks, const std::vector<int> &paragraphStarts,
               const std::vector<int> &lineBreaks);
    // Mark-free index of a position (the number of non-mark positions before it).
    int freeAt(int pos) const
    {
        return pos - int(std::lower_bound(m_markPositions.begin(), m_markPositions.end(), pos) -
                         m_markPositions.begin());
    }
    // The position of a mark-free index (the document's length past the end).
    int positionOf(int freeIndex) const;
    // The units without marks, block ends and line breaks as line feeds, by mark-free index (built
    // with Everything only).
    bool hasText() const { return m_hasText; }
    QStringView text() const { return m_text; }
    // Upper-cased letters of the whole document, and the number of letters before a position.
    // Counted when first asked (most codings are placed by their text alone): an index is read by
    // one thread at a time.
    const QString &letters() const
    {
        countLetters();
        return m_letters;
    }
    int lettersBefore(int pos) const
    {
        countLetters();
        return m_lettersBeforeFree[std::size_t(freeAt(pos))];
    }
    QStringView lettersOf(int start, int length) const;
    // The first exact match of a needle (paragraph ends and line breaks given as line feeds) at a
    // mark-free index from `from` on: its start position and the positions it covers, marks inside
    // it included. Not found: start -1.
    FindMatch find(QStringView needle, int fromFree) const;
    // The mark-free starts of every exact match of each needle of MinFindEachLength units or more
    // (overlapping ones too), ascending: what find gives from 0 on, match after match, for many
    // needles in one pass over the text. Shorter needles get no starts (they are searched alone).
    // Returns false when no needle was long enough (nothing searched).
    static constexpr int MinFindEachLength = 8;
    bool findEach(const std::vector<QStringView> &needles, std::vector<std::vector<int>> &starts) const;

  private:
    // Both ways between positions and mark-free indexes go through the marks alone: a document
    // holds some hundred marks against thousands of positions.
    std::vector<int> m_markPositions; // ascending
    std::vector<int> m_markFree;      // the mark-free index of each mark (non-decreasing)
    QString m_text;                   // the units without marks, block ends and line breaks as "\n"
    int m_freeCount = 0;              // positions that are not marks
    bool m_hasText = false;
    void countLetters() const;
    // The marks' positions and mark-free indexes, and what depends on the parts asked; false when
    // nothing more is to be built.
    bool indexMarks(QStringView units, const std::vector<RtfMark> &marks, Parts parts);
    // The letters, counted from m_text when first asked.
    mutable bool m_lettersCounted = false;
    mutable std::vector<int> m_lettersBeforeFree; // by mark-free index; size m_freeCount + 1
    mutable QString m_letters;
};

enum class PlacementStep { None, ExactText, GrowMatch, WindowMatch };

struct Placement {
    PlacementStep step = PlacementStep::None;
    int start = -1; // selection in the target document (positions), when placed
    int length = 0;
    // Mark-free starts and lengths of the exact matches that lay too far from the old place.
    std::vector<std::pair<int, int>> notSure;
    bool placed() const { return step != PlacementStep::None; }
};

// Where the coding `name` of source goes in target: the exact text near its old place, then its
// first ten characters grown letter by letter (GrowMatch), then a window around its old place
// (WindowMatch).
Placement PlaceCoding(const BookmarkDoc &source, const MarkFreeIndex &sourceIndex, const QString &name,
                      const BookmarkDoc &target, const MarkFreeIndex &targetIndex);

// ---- the merge
// One row of the result grids as the merge keeps it: the coding's name and text and where it
// stands. The columns the grids show are made when asked (ProjectMerge::RowCells), so a merge of
// many codings keeps little more than their texts. The name and the text are kept together in a
// pool of the merge that made the row (MergeTextPool), valid while that merge lives.
struct MergeRow {
    QString Name() const; // the coding's name
    QString Text() const; // its text, line breaks blanked
    int RecNo = 0;        // this project's record
    int Start = 0;        // the place in the document: start position and length
    int Length = 0;
    int Variable = 0; // index in ProjectMerge::RowVariables
    int Case = 0;     // index in ProjectMerge::CaseDescriptions

    // Where the name and then the text are kept: each in one ANSI (cp1252) byte a unit when every
    // unit has one, else in two bytes a unit.
    const char *Kept = nullptr;
    int NameUnits = 0, TextUnits = 0;
    bool NameWide = false, TextWide = false;
};

// The names and texts of result rows, copied into blocks that live as long as the pool: a merge
// lists hundreds of thousands of rows, and a string of their own each would cost more in memory
// than the texts themselves. Not shared between threads.
class MergeTextPool
{
  public:
    MergeTextPool() = default;
    MergeTextPool(const MergeTextPool &) = delete;
    MergeTextPool &operator=(const MergeTextPool &) = delete;
    // Copies name and text into the pool and points the row at them.
    void keep(MergeRow &row, QStringView name, QStringView text);
    void clear();

  private:
    char *take(std::size_t bytes);
    struct FreeBlock {
        std::size_t bytes = 0;
        void operator()(char *block) const noexcept { FreeLargeBlock(block, bytes); }
    };
    std::vector<std::unique_ptr<char[], FreeBlock>> m_blocks;
    char *m_free = nullptr;
    std::size_t m_left = 0;
};

// The rows of a result grid, in blocks of huge pages once they are many.
using MergeRows = std::vector<MergeRow, LargeBlockAllocator<MergeRow>>;

struct MergeOptions {
    QStringList MatchVars; // checked MatchVar items, in list order
    QStringList DocVars;   // checked DocVar items, in list order
    QStringList NewVars;   // the new variables to import (none unless "Import selected variables")
    bool ImportCoding = false;
    bool ImportUnmatchedCases = false;
};

struct MergeHooks {
    // Merges the other project's codebook into this one and saves it.
    std::function<void(const QString &otherFile)> MergeCodebook;
    // The category of a code ('' when the code tree has none).
    std::function<QString(const QString &code)> CategoryOfCode;
    // The description of a case of this project (the record is current).
    std::function<QString(int recNo)> CaseDescription;
    // The parts of a coding's name as the main window shows them (asked when the result grids are
    // filled).
    std::function<void(const QString &name, QString &code, QString &date, QString &coder, QString &comment)>
        CodeInfo;
    // Progress in per cent; returns true when the user asked to stop.
    std::function<bool(int percent)> Progress;
};

// The merge was stopped by the user.
class MergeCancelled : public std::exception
{
  public:
    const char *what() const noexcept override { return "merge cancelled"; }
};

// A test hook called as the merge passes its steps ("codebook", "labels", "variables", "case"):
// a throw there stands for a failure at that point.
void SetMergeStepHook(std::function<void(const char *step)> hook);

class ProjectMerge
{
  public:
    // otherFile: the chosen file of the other project; its table goes on DM.Table2.
    explicit ProjectMerge(const QString &otherFile);
    ~ProjectMerge(); // closes DM.Table2
    ProjectMerge(const ProjectMerge &) = delete;
    ProjectMerge &operator=(const ProjectMerge &) = delete;

    QString MergeFileName;
    // Opens the other table read-only and lists the variables (ReadFileInfo). Throws TableError.
    const MergeFileInfo &ReadFileInfo();
    const MergeFileInfo &Info() const { return m_info; }

    // Builds the keys of both projects and counts (CheckForMatches). progress: 0..100.
    void CheckForMatches(const QStringList &matchVars, const QStringList &docVars,
                         const std::function<void(int percent)> &progress = {});
    bool IdenticalKeys = false;
    int NewCodingCount = 0, ExistingCodingCount = 0, NewCaseCount = 0, ExistingCaseCount = 0;
    // The keys with their record numbers (a repeated key kept once, for its first case), found by
    // their text: nothing asks them in an order.
    QHash<QString, int> ProjectCaseKeys, MergedCaseKeys;

    // Merges (DoMerge). Writes into the open project as the steps go; the caller keeps a
    // snapshot (MergeSnapshot) from before the call, commits it when this returns and restores it
    // when this throws.
    void DoMerge(const MergeOptions &options, const MergeHooks &hooks);
    int MergedVariableCount = 0, ImportedCaseCount = 0, AddedCodingCount = 0, UnmatchedCodingCount = 0;
    int NotSureCount = 0;
    MergeRows FoundRows, NotFoundRows, NotSureRows;
    // What the rows refer to: the document variables and the descriptions of the rows' cases.
    QStringList RowVariables;
    std::vector<QString> CaseDescriptions;
    // A row's columns: category, code, case, variable, text, coder, date, comment, then the hidden
    // key (record number, tab, start, tab, length, tab, document variable) and the coding's name.
    // The code's parts and category are asked of the merge's hooks.
    QStringList RowCells(const MergeRow &row) const;
    // The hooks RowCells asks (DoMerge keeps those of the merge).
    void SetRowHooks(const MergeHooks &hooks)
    {
        m_hooks = hooks;
        m_categoryOf.clear();
    }
    QString RowKey(const MergeRow &row) const;
    // Fields of the same name and another type that were left out of appended cases.
    QStringList SkippedTypeConflicts;

  private:
    void mergeLabels(const QStringList &newVars, QStringList &conversions);
    void addNewVariables(const QStringList &newVars, QStringList &added);
    // A batch of paired cases (this project's record, the other's) whose codings are placed on
    // worker threads while the previous batch is posted here.
    struct PlacingBatch;
    std::unique_ptr<PlacingBatch> startBatch(const std::vector<std::pair<int, int>> &pairs,
                                             const QStringList &docVars);
    // Waits for a batch's placings, posts its documents and adds its rows to the grids with their
    // cases' descriptions.
    void finishBatch(PlacingBatch &batch, const MergeHooks &hooks);
    void appendCase(int otherRec, const QStringList &conversions);

    MergeFileInfo m_info;
    QStringList m_keyMatchVars, m_keyDocVars;
    // The threads the stages hand their documents to, each with a buffer of its own.
    MergeWorkers &workers();
    std::unique_ptr<MergeWorkers> m_workers;
    std::vector<QByteArray> m_workerBytes;
    // The names and texts of the rows, one pool for each worker that makes rows.
    std::vector<std::unique_ptr<MergeTextPool>> m_rowTexts;
    MergeHooks m_hooks;                           // the hooks of the last merge, for RowCells
    mutable QHash<QString, QString> m_categoryOf; // code -> category, as asked
    std::vector<QByteArray> m_spareBytes;         // document buffers of finished batches, for the next
    QHash<int, QString> m_otherKeyOf; // record number of the other project -> its key (first cases)
};

// The open project's files kept beside it before a merge writes anything (a ProjectSnapshot):
// put back whole when the merge fails or is cancelled, and by the next open of the project when
// the program is stopped before the merge was committed.
class MergeSnapshot
{
  public:
    // Copies every file of the project whose case table is dataFile into a folder beside it (the
    // memo file, which the merge only grows or replaces, by a link where the disk has links) and
    // writes the journal. Throws AppError when a file cannot be copied (a full disk): the project
    // is then untouched.
    explicit MergeSnapshot(const QString &dataFile);
    // Neither committed nor restored: the journal stays, and the next open puts the project back.
    ~MergeSnapshot();
    MergeSnapshot(const MergeSnapshot &) = delete;
    MergeSnapshot &operator=(const MergeSnapshot &) = delete;
    // The merge is complete: its files go to the disk, then the journal and the copies go. Throws
    // AppError when the files cannot be flushed (restore() then puts the project back).
    void commit();
    // Puts the project's files back as they were by renaming the copies over them (no free space
    // needed; files made since go); DM.Table1 is closed first and left closed. Throws AppError
    // when a file cannot be put back: the next open of the project then finishes the job.
    void restore();

  private:
    std::unique_ptr<ProjectSnapshot> m_kept;
};

} // namespace corvanel
