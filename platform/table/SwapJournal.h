#pragma once
// Crash-safe replacement of a table's files. An operation that rewrites a table and its memo file
// (create over an existing table, pack, restructure) writes the new files under temporary names
// beside the table and hands them to commit():
//   1. every new file is flushed to the disk;
//   2. the journal "<table file name>.swap" is written beside the table (under a temporary name,
//      flushed, locked, then renamed into place): it lists the renames "temporary name -> final
//      name" and the old files to remove afterwards;
//   3. the old files to drop first are removed (so that a reader of the folder never meets a new
//      file beside an old one: the final names stand empty until the new files take them), then
//      the renames are done in order, then the removals;
//   4. the journal is removed.
// A crash after step 2 leaves the journal behind, and the next open of the table finishes the
// swap first (recover): while the last rename is still to do, the drops are done again; every
// rename whose temporary file still exists is done again, then the removals. So a new table never meets the
// old memo file, and an old table never meets the new one. A crash before step 2 leaves the old pair
// untouched and some temporary files, which the next operation overwrites.
//
// Journal layout (UTF-8 text, one entry a line, file names without a folder: every file lies in
// the table's folder):
//   CORVANEL SWAP 1
//   drop<TAB>name
//   rename<TAB>temporary name<TAB>final name
//   remove<TAB>name
//   end
// The journal is locked while a swap runs, so a second program opening the table meanwhile is
// told that the table is in use. A journal that is cut short, or names a file outside the
// folder, was not written by a swap: it is set aside (removed) and the files stay as they are.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvanel
{

class SwapJournal
{
  public:
    struct Rename {
        QString from; // full paths, both in the table's folder
        QString to;
    };

    // Replaces files as described above. Throws TableError; after a failure in step 3 the journal
    // stays, and the next recover() finishes the swap.
    static void commit(const QString &tablePath, const QList<Rename> &renames,
                       const QStringList &removals = {}, const QStringList &dropsFirst = {});

    // Finishes a swap that a crash interrupted. True when a journal was found and carried out.
    // Throws TableError when the swap is still running in another program or cannot be finished.
    static bool recover(const QString &tablePath);

    static QString journalPath(const QString &tablePath);

    // Test hook: called in step 3 before drop j (0-based) with -(j + 1), before rename i
    // (0-based) with i and, with the number of renames, before the removals. A hook that throws stops the
    // swap there, as a crash would.
    static void setTestHook(std::function<void(int step)> hook);
};

} // namespace corvanel
