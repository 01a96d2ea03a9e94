#pragma once
// The memo file next to a table: Visual FoxPro / FoxPro 2 ".FPT" files (big-endian header with the
// next free block and the block size; each memo starts a block with its type and length) and
// dBASE ".DBT" files (512-byte blocks; dBASE III memos end with 0x1A, dBASE IV memos start with
// FF FF 08 00 and their length).
//
// New memos are always appended after the last used block, then the header's next-free block is
// written: a memo that is replaced keeps its old blocks until the table is packed, copied or
// restructured, so an interrupted write never damages a memo that a record still points to.
// Nothing before the file's end but the header's next free block is ever written in place (pack,
// copy and restructure write a new file): the merge's snapshot keeps the file by a link, its length
// and its header block on the strength of it (ProjectSnapshot).

#include <QByteArray>
#include <QString>

namespace corvanel
{

class TableError;

class MemoFile
{
  public:
    enum class Kind { Fpt, Dbt };

    MemoFile() = default;
    ~MemoFile();
    MemoFile(const MemoFile &) = delete;
    MemoFile &operator=(const MemoFile &) = delete;

    // Writes an empty memo file (block size 64 for FPT, 512 for DBT). Throws TableError.
    static void create(const QString &path, Kind kind);

    // Opens and checks the header. Throws TableError.
    void open(const QString &path, Kind kind, bool writable);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    Kind kind() const { return m_kind; }
    int blockSize() const { return m_blockSize; }

    // The memo that starts at a block (0 gives an empty memo). binary (optional) tells whether
    // the memo was stored as binary data. Throws TableError for a block past the end.
    QByteArray read(quint32 block, bool *binary = nullptr) const;
    // The same memo appended to out (what a reader that gathers many memos in one buffer wants:
    // a memo served by the read-ahead window is copied once, with no buffer of its own).
    void readAppend(quint32 block, QByteArray &out) const;
    // The memo that starts at a block, read into out (whose room is used again) without the
    // read-ahead window or any other state of this object: several threads may read at once
    // while nothing is appended. What out holds on entry (the memo read into it before) tells how
    // much the first read takes.
    void readShared(quint32 block, QByteArray &out) const;
    // The blocks the memo that starts at a block takes, its header with its data (0 for block 0;
    // 1 in a DBT file, whose memos tell their length only by an end mark). Throws TableError for a block past
    // the end.
    quint32 blocksAt(quint32 block) const;
    // The blocks of the file handed out so far, the header's included.
    quint32 usedBlocks() const { return m_nextFree; }
    // Appends a memo and returns its first block (0 for empty data, nothing written).
    quint32 append(const QByteArray &data, bool binary);

    // Reading in file order: with a read-ahead, a memo that starts at or a little after the end of
    // the last one read is served from a window of that many bytes read at once, so that a pass
    // over memos stored one after another reads the file in large blocks; a memo elsewhere is
    // read by itself. 0 (the default) reads each memo by itself. Blocks once written never
    // change (new memos go after the file's end), so the window stays true.
    void setReadAhead(qint64 bytes);
    qint64 readAhead() const { return m_readAhead; }

    // Appending in bulk: until endBulk(), appended memos are kept in memory (and read from there)
    // until flushBulk() writes them in one block: the data first, then the header's next free
    // block. The blocks handed out are those that single appends would hand out, and the file
    // ends the same. The owner flushes (a table: before the records that point to the memos).
    void beginBulk();
    void flushBulk(); // throws TableError when a write fails (the pending memos are dropped)
    void endBulk();   // flushes and ends bulk appending
    bool bulk() const { return m_bulk; }
    qint64 bulkPendingBytes() const { return m_bulkData.size(); }

  private:
    QString m_path;
    Kind m_kind = Kind::Fpt;
    int m_fd = -1;
    int m_blockSize = 64;
    quint32 m_nextFree = 0;
    qint64 m_size = 0;
    mutable quint32 m_lastLength = 0; // length of the last memo read: the size of the next first read
    bool m_writable = false;
    qint64 m_readAhead = 0;
    mutable QByteArray m_window; // bytes of the file from m_windowStart
    mutable qint64 m_windowStart = 0;
    mutable qint64 m_lastEnd = 0; // the end of the last memo read
    bool m_bulk = false;
    quint32 m_bulkFrom = 0; // the first block of m_bulkData
    QByteArray m_bulkData;  // blocks appended in bulk and not yet written

    // Room for n more blocks, or TableError.
    void checkRoom(qint64 blocks) const;
    void writeNextFree(); // the header's next free block
    // The pending bytes from a block appended in bulk and not written (available: how many), or
    // nullptr for a block on the disk.
    const char *pendingBlock(quint32 block, qint64 *available) const;
    // The memo at start from the read-ahead window (reading a new window when reading goes
    // forward); false when it is not there.
    bool readFromWindow(qint64 start, QByteArray *data, bool *binary) const;
    // An FPT memo on the disk read into out: a first read of firstRead bytes (header included),
    // then what the memo has beyond it. Throws TableError for a memo past the file's end.
    void readFpt(quint32 block, qint64 firstRead, QByteArray &out, bool *binary) const;
    TableError pastEndError(quint32 block) const;
    // The same memo's bytes where the window holds them; nullptr when it is not there.
    const char *windowSpan(qint64 start, qint64 *length, bool *binary) const;
};

} // namespace corvanel
