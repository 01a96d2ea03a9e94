#pragma once
// The table of coded segments that two hand-overs write: one record per coded segment, its
// category, code, case and document variable as numbers that the label file (".VLB") beside the
// table names. The content-analysis hand-over writes the short form (CATEGORY, CODE, CASE,
// TEXTVAR, SEGMENT); the export of retrieved segments writes the project form, which adds the
// coder, the coding date, word counts, the comment and the variables the user added.

#include "platform/table/DbfTable.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace corvanel
{

enum class SegmentTableForm { ContentAnalysis, Project };

// A variable of the open project copied into every record of the project form.
struct SegmentAddedVariable {
    QString name;
    int fieldType = 0;      // type number of the variable (FieldType)
    int length = 0;         // of a character variable
    QStringList labelLines; // its value-label lines as the dictionary holds them
};

struct SegmentRecord {
    int category = 0;
    int code = 0;
    int caseNumber = 0;
    int coder = 0;  // project form
    QDate codeDate; // project form; an invalid date leaves the field empty
    int textVariable = 0;
    int words = 0;      // project form
    QVariant wordShare; // project form: percentage of the document's words (invalid: empty)
    QString segment;
    QString comment;       // project form
    QList<QVariant> added; // project form: one value per added variable (invalid: empty)
};

// The definition text of the table ("CATEGORY,I,4,0;CODE,I,4,0;...").
QString SegmentTableDefinitions(SegmentTableForm form, const QList<SegmentAddedVariable> &added = {});

// Creates the table at path (over an existing one) and appends records to it. The table is new
// and nobody else holds it, so the records and memos are gathered in memory and written in large
// pieces, the header's counts last (by close()); a table whose layout holds a field kind this
// writer does not know is written record by record through the table engine.
class SegmentTableWriter
{
  public:
    SegmentTableWriter(const QString &path, SegmentTableForm form,
                       const QList<SegmentAddedVariable> &added = {});
    ~SegmentTableWriter();
    SegmentTableWriter(const SegmentTableWriter &) = delete;
    SegmentTableWriter &operator=(const SegmentTableWriter &) = delete;

    void append(const SegmentRecord &record);
    int count() const { return m_count; }
    void close();

  private:
    QList<QVariant> valuesOf(const SegmentRecord &record) const;
    void encode(char *out, const FieldDef &field, const QVariant &value);
    // The direct path's writers of the fields every record holds, without a QVariant between.
    void appendDirect(const SegmentRecord &record);
    void encodeMemo(char *out, bool binary, QStringView text);
    // A new memo of length data bytes at the end of the pending memos, its header written and its
    // last block's padding cleared: where its data goes (block: its first block).
    char *newMemo(qsizetype length, bool binary, quint32 &block);
    void flush();

    // Records and memos held before they are written: small enough to stay in the cache and to
    // touch few fresh pages, large enough for few writes.
    static constexpr qsizetype FlushBytes = 1 << 20;

    DbfTable m_table; // the engine's path only
    bool m_direct = false;
    QString m_path, m_memoPath;
    QList<FieldDef> m_fields;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_blockSize = 64;
    quint32 m_nextBlock = 0;
    QByteArray m_records, m_memos;
    qint64 m_recordsWritten = 0;    // bytes of records already in the file
    quint32 m_memoFlushedBlock = 0; // the first block not yet in the memo file
    SegmentTableForm m_form;
    int m_count = 0;
    int m_firstAdded = 0;
    int m_addedCount = 0;
    bool m_closed = false;
};

// One block of a label file: the variable's name and its lines.
struct SegmentLabelBlock {
    QString name;
    QStringList lines;
};
// "1 = 'first'", "2 = 'second'", ... for a list of names.
QStringList NumberedLabelLines(const QStringList &texts);
// The label file's bytes: each block's header (name, tab, number of lines) and lines, then one
// empty line; cp1252, CR LF.
QByteArray SegmentLabelBytes(const QList<SegmentLabelBlock> &blocks);

// Distinct texts sorted ascending (compared without case), duplicates compared without case
// dropped (the first spelling met stays).
QStringList DistinctSortedLabels(const QStringList &texts);
// Positions (from 1) of texts in a label list, compared without case; 0 for a text that is not
// there.
class LabelPositions
{
  public:
    explicit LabelPositions(const QStringList &labels);
    int operator()(const QString &text) const;

  private:
    QHash<QString, int> m_positions; // by the case-folded text
    QHash<QString, int> m_spellings; // by the labels' own spellings
};

} // namespace corvanel
