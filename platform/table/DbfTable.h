#pragma once
// The case-table engine: one xBase table (".dbf") with its memo file, opened exclusively.
//
// Tables are written in the Visual FoxPro layout (version byte 0x30, cp1252 code page mark,
// ".FPT" memo file with 64-byte blocks), so other xBase tools and spreadsheet programs open them.
// A document field is a memo field with the binary flag (0x04) whose memos are stored as binary
// data; a plain memo field has no flag and holds text. Tables of dBASE III/IV (".DBT" memos),
// FoxPro 2, Visual FoxPro and dBASE 7 made elsewhere open too. Their texts are read and written
// in the code page that header byte 29 names (a character the page cannot hold is refused, never
// stored as "?"); Visual FoxPro null flags, varchar and varbinary fields are understood. A table
// cut short inside its last record opens its whole records and says so (openWarning()).
//
// The records live in memory while the table is open; every post writes through to the file
// (except new records between beginBulkAppend and endBulkAppend, and edits between
// beginBatchEdits and endBatchEdits, which are written in blocks):
// memo blocks first, then the record, then the header (record count and date). An interrupted
// post therefore leaves either the old or the new record and a header that matches whole
// records. An edited memo is written to new blocks; pack gives the old blocks back. Create (over
// an existing table), pack and restructure write a new table and memo file under temporary names
// and swap the pair in through a journal (SwapJournal), which the next open finishes after a
// crash; temporary files a kill left before its swap are cleared by the next open. Create takes
// the table's lock first: a table another handle or program holds is "in use" and stays whole.
//
// Record numbers start at 1. Navigation skips deleted records, records the filter rejects and,
// when an index is active, records its condition leaves out, and follows the index order.
// After every move the after-scroll callback runs (TableCursor walks without it).

#include "platform/table/FieldDef.h"
#include "platform/table/XbaseExpr.h"
#include "platform/text/CodePage.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace corvanel
{

class MemoFile;
class TableIndex;
class TableCursor;

class DbfTable
{
  public:
    enum class State { Inactive, Browse, Edit, Insert };

    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // ---- creation (static: no open table needed) ----
    // Creates a new empty table (and its ".FPT" when it has memo fields); an existing table of that
    // name is replaced (with its memo file, when the new table has memo fields). Throws TableError.
    static void create(const QString &path, const QList<FieldSpec> &fields);
    // The same from a definition text ("AGE,I,4,0;NAME,C,40,0;INTERVIEW,BINARY,10,0;").
    static void createFromDefinitions(const QString &path, const QString &definitions);

    // ---- location, open and close ----
    void setFileName(const QString &path);
    QString fileName() const { return m_path; }
    void setDatabaseName(const QString &folder); // the folder of the table
    void setTableName(const QString &name);      // the file name inside the folder
    QString databaseName() const;
    QString tableName() const;

    // Opens exclusively. Throws TableError when the file is missing, damaged or in use.
    void open();
    // Opens for reading only, sharing the lock with other readers: nothing of the table, its memo
    // file or an unfinished swap is written. Throws TableError like open(); a table another handle
    // holds exclusively is "in use".
    void openReadOnly();
    void close(); // posts a pending edit first; closes the index too
    bool isOpen() const { return m_fd >= 0; }
    bool active() const { return isOpen(); }
    State state() const { return m_state; }
    bool readOnly() const { return m_readOnly; }
    unsigned char versionByte() const { return m_version; }
    // The code page the table's texts are stored in (header byte 29; ANSI for tables we write).
    const CodePage &codePage() const { return *m_codePage; }
    QString memoFileName() const;
    // What the last open found wrong but could work around (a table cut short inside its last
    // record opens its whole records); '' when nothing.
    QString openWarning() const { return m_warning; }

    // ---- fields ----
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &field(int i) const;
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // without regard to case; -1 when missing
    QStringList fieldNames() const;

    // ---- record pointer ----
    void first();
    void last();
    void next();
    void prior();
    void go(int recNo); // throws for a record number that does not exist
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_cur; }
    int recordCount() const { return int(m_count); } // records in the file, deleted ones included
    int count() const; // fresh count of the records that navigation shows (filter, index, deleted)
    bool isEmpty() const { return m_cur == 0; }
    bool isDeleted() const;

    // ---- editing ----
    void edit();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Appending in bulk: until endBulkAppend(), posted new records are kept in memory and written
    // in blocks of about a quarter megabyte, each block as single posts write a record: the memo
    // data first, then the records, then the header with the record count and date. The files
    // end byte for byte as the same posts one by one leave them; a kill in the middle loses the
    // records not yet written, and the header always matches whole records. Only new records
    // wait: any other write (an edit's post, a delete, a pack, close) writes the waiting ones
    // first. A failed write closes the table (writing nothing more) and throws TableError.
    void beginBulkAppend();
    void endBulkAppend(); // writes what waits and ends bulk appending; throws TableError
    bool bulkAppending() const { return m_bulk; }
    // Posting edits in batches: until endBatchEdits(), the posts of edited records wait in memory
    // (the records in the table's own, their new memos as appended in bulk) and are written
    // together at about every quarter megabyte and at the end, each time as single posts write:
    // the memos first, then the memo file's header, then the records (neighbours in one write),
    // then the table's header. A kill in the middle loses the edits not yet written; every record
    // on the disk is whole, old or new, with its memos. Any other write (an append, a delete, a
    // pack, close) writes the waiting edits first. A failed write closes the table (writing
    // nothing more) and throws TableError.
    void beginBatchEdits();
    void endBatchEdits(); // writes what waits and ends batch editing; throws TableError
    bool batchEditing() const { return m_batchEdits; }
    // Removes deleted records (record numbers change) and, with an FPT memo file, writes the memo
    // file anew with only the kept records' memos. Goes to the first record. When the swap of the
    // files fails half-way the table is closed (the next open finishes the swap) and the error
    // is thrown.
    void pack();
    // The share (0 to 1) of an FPT memo file's blocks that no record points to any more: memos
    // replaced by later posts. 0 without an FPT memo file.
    double memoDeadShare() const;
    // Writes the FPT memo file anew with only the memos the records point to (deleted records'
    // included), swapped in as pack() does; the records, their numbers and the current record
    // stay. Nothing to do without an FPT memo file. Throws as pack() does.
    void compactMemo();

    // ---- values of the current record (the edit buffer while editing) ----
    bool isNull(int field) const;
    QVariant value(int field) const; // QString, int, double, bool, QDate, QDateTime, QByteArray
    QVariant value(const QString &name) const { return value(requireField(name)); }
    // The text form: numbers as written, "True"/"False", dates MM/DD/YYYY, memos as text.
    QString text(int field) const;
    QString text(const QString &name) const { return text(requireField(name)); }
    QByteArray blob(int field) const; // a memo's bytes (a character field's bytes)
    // Memos read in the order they are stored come through a read-ahead window of that many
    // bytes (0, the default: each memo by itself); walks over all records turn it on.
    void setMemoReadAhead(qint64 bytes) const;
    qint64 memoReadAhead() const;
    QString memoText(int field) const { return text(field); }

    void setValue(int field, const QVariant &value); // an invalid QVariant clears the field
    void setValue(const QString &name, const QVariant &v) { setValue(requireField(name), v); }
    void setText(int field, const QString &text);
    void setBlob(int field, const QByteArray &bytes);
    void setMemoText(int field, const QString &text) { setText(field, text); }
    void clear(int field) { setValue(field, QVariant()); }

    // ---- expressions, filter, index ----
    XbaseExpr compile(const QString &expression) const;
    // Evaluates an expression on the current record (false/empty when there is none).
    XValue evaluate(const QString &expression) const;
    bool evalLogical(const QString &expression) const;
    XValue evaluateOn(int recNo, const XbaseExpr &expr) const;
    // Evaluates on the record being edited or appended (its buffer and changed memos).
    XValue evaluateEditBuffer(const XbaseExpr &expr) const;

    // Compiled at once on an open table (throws TableError, the old filter stays); on a closed one
    // when it opens: a filter that does not compile then fails the open while filtering is on.
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Creates an index file with one tag on a key expression and an optional FOR condition, and
    // makes it the table's order. Throws TableError (the table keeps its previous order).
    void createIndex(const QString &indexFile, const QString &tag, const QString &keyExpression,
                     const QString &forExpression = QString());
    void openIndex(const QString &indexFile);
    void closeIndexes(); // back to the natural order
    bool hasIndex() const { return m_index != nullptr; }
    QString indexExpression() const;
    QString indexFileName() const;

    // ---- whole-table operations ----
    // Copies the records the current order shows (filter respected), with their memos, to a new
    // table (not the table itself). The table stays open and on its record.
    void copyTo(const QString &path) const;
    // Changes the fields of a closed table: add (definition text), delete (names separated by ";"
    // or ","), change (entries "old name,new name,type,length[,decimals]" separated by ";"). The
    // data is carried across (renamed fields keep their values, changed types are converted). The
    // new table is written beside the old one and swapped in. An empty or invalid new name, an
    // unknown field or type fails the whole restructure and leaves the table as it was. Throws
    // TableError; on an open table "Cannot perform this operation on an open dataset".
    // addedValues: the values the added fields take in every record, in the order of add (a
    // missing or invalid entry leaves its field empty). Fields kept as they were are copied as
    // their bytes. fill (optional) is called for every record once its values are carried across
    // and before it is written, with its record number (the same in both tables) and the new
    // table, whose record being appended it may change (setValue and the like; isDeleted() tells
    // a deleted record); it must not move, post or cancel. An exception from fill fails the
    // restructure as any other error does. The new table is written in bulk.
    // companions: other files of the table's folder (its dictionary, say) that take the given
    // bytes in the same swap as the table, so that no stop leaves one without the other.
    using RecordFill = std::function<void(int recNo, DbfTable &table)>;
    struct CompanionWrite {
        QString path;
        QByteArray bytes;
    };
    void restructure(const QString &add, const QString &del, const QString &change,
                     const QList<QVariant> &addedValues = {}, const RecordFill &fill = {},
                     const QList<CompanionWrite> &companions = {});

    // ---- callbacks ----
    void setAfterScroll(std::function<void()> callback) { m_afterScroll = std::move(callback); }
    // Grows with every change of the records, the memos, the filter or the order, and at every
    // open and close: a walk that sees it change stops instead of reading stale records.
    quint64 revision() const { return m_revision; }
    void disableControls() { ++m_controlsDisabled; }
    void enableControls() { m_controlsDisabled = qMax(0, m_controlsDisabled - 1); }
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    // ---- used by TableCursor, TableIndex and the copy ----
    int positionCount() const; // entries of the current order
    int recordAtPosition(int pos) const;
    int positionOfRecord(int recNo) const; // -1 when the order leaves it out
    bool visible(int recNo) const;         // deleted, filter, index condition
    int seek(int fromPos, int step) const; // next visible position from fromPos (inclusive); -1
    const char *recordData(int recNo) const;
    QVariant valueAt(const char *record, int recNo, int field) const;
    QByteArray memoAt(const char *record, int recNo, int field) const;
    // The same bytes appended to out: a reader that gathers the memos of many records in one
    // buffer (and reuses it) makes no buffer per memo.
    void appendMemoAt(const char *record, int recNo, int field, QByteArray &out) const;
    // The first block of a memo field's value in a record (0 for none). Throws TableError for a
    // damaged pointer.
    quint32 memoBlockAt(const char *record, int recNo, int field) const;
    // A memo by its first block, read into out (whose room is used again) without touching the
    // table's state: several threads may read at once while nothing is written to the table.
    void readMemoShared(quint32 block, QByteArray &out) const;

  private:
    friend class TableCursor;
    class Context;

    QString m_path;
    QString m_warning;
    int m_fd = -1;
    bool m_readOnly = false;
    bool m_forceReadOnly = false;
    unsigned char m_version = 0x30;
    int m_headerLen = 0;
    int m_recLen = 0;
    quint32 m_count = 0;
    QByteArray m_header;
    QList<FieldDef> m_fields;
    std::vector<FieldDef> m_systemFields; // hidden fields such as _NullFlags
    const CodePage *m_codePage = &CodePage::ansi();
    int m_nullFlagsOffset = -1; // the _NullFlags field in a record, -1 when none
    QByteArray m_data;
    std::unique_ptr<MemoFile> m_memo;

    State m_state = State::Inactive;
    QByteArray m_buf;
    QHash<int, QByteArray> m_pending; // memo fields changed in the buffer
    int m_cur = 0;
    int m_pos = -1; // position of m_cur in the current order, -1 unknown
    bool m_eof = true;
    bool m_bof = true;

    QString m_filterText;
    XbaseExpr m_filter;
    bool m_filtered = false;
    std::unique_ptr<TableIndex> m_index;

    bool m_bulk = false;
    QByteArray m_bulkRecords; // the last records, posted in bulk and not yet written
    bool m_batchEdits = false;
    std::vector<int> m_editedRecords; // edited records whose posts wait (in m_data)

    std::function<void()> m_afterScroll;
    int m_controlsDisabled = 0;
    quint64 m_revision = 0;

    int requireField(const QString &name) const;
    void requireOpen() const;
    void requireEditing() const;
    void checkField(int field) const;
    void readFile();
    bool dbase7() const { return m_version == 0x04 || m_version == 0x8C; }
    QString decodeText(QByteArrayView bytes) const { return m_codePage->decode(bytes); }
    // A text in the table's code page; throws TableError for a character the code page cannot hold.
    QByteArray encodeText(const QString &text, const QString &fieldName) const;
    bool flagBit(const char *record, int bit) const;
    void setFlagBit(char *record, int bit, bool on) const;
    void removeLeftoverFiles() const;
    void prefetchRecord(int recNo) const;
    // The records shown at positions [from, to) of the order; with general, records the bound
    // filter cannot decide are listed there instead of being evaluated.
    int countPositions(int from, int to, std::vector<int> *general) const;
    void scrolled();
    void moveTo(int pos);
    void step(int direction);
    void browseMode();
    int currentPosition();
    const char *currentRecord() const;
    void writeBytes(qint64 offset, const char *data, qsizetype size); // what waits in bulk first
    void writeRaw(qint64 offset, const char *data, qsizetype size);
    void flushBulk();
    void writeHeaderCounts();
    QByteArray blankRecord() const;
    void storeValue(char *record, const FieldDef &f, const QVariant &value);
    // pack() (without deleted records) and compactMemo() (every record kept).
    void rewrite(bool dropDeleted);
    void setMemoPointer(char *record, const FieldDef &f, quint32 block) const;
    quint32 memoPointer(const char *record, const FieldDef &f, int recNo) const;
    void rebuildIndex();
    XbaseExpr compileFilter(const QString &expression) const;
    void abandon(); // closes at once, writing nothing (after a failed swap of the files)
    static bool writeEmptyTable(const QString &path, const QString &memoPath, const QList<FieldSpec> &fields,
                                unsigned char codePageMark);
    // create() with the code-page mark of the new table (a copy or restructure keeps its source's).
    static void createTable(const QString &path, const QList<FieldSpec> &fields, unsigned char codePageMark);
};

// Text forms of values, as the program shows and reads them.
namespace tabletext
{
QString floatText(double value);          // shortest form with up to 15 significant digits, "1E20"
QString dateText(const QDate &date);      // MM/DD/YYYY, '' for an invalid date
QDate parseDate(const QString &text);     // MM/DD/YYYY (also M/D/YY, YYYYMMDD); invalid when not a date
QString boolText(bool value);             // "True" / "False"
QString valueText(const QVariant &value); // a field value in the text forms above
} // namespace tabletext

} // namespace corvanel
