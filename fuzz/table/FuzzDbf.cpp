// Fuzzes the table reader: the input is a table file, optionally followed by the marker
// "\xFF\xFE\xFD\xFC" and its memo file. Every value of every record is read, the records are
// walked through an index and a filter; any failure must be a TableError.

#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/table/TableError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace corvanel;

namespace
{

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(QByteArray("\xFF\xFE\xFD\xFC", 4));
    const QString table = dir.filePath(QStringLiteral("F.DBF"));
    const QString memo = dir.filePath(QStringLiteral("F.FPT"));
    writeFile(table, cut < 0 ? input : input.left(cut));
    if (cut < 0)
        QFile::remove(memo);
    else
        writeFile(memo, input.mid(cut + 4));
    try {
        DbfTable t;
        t.setFileName(table);
        t.open();
        TableCursor c(t);
        for (c.first(); !c.eof(); c.next())
            for (int i = 0; i < t.fieldCount(); ++i) {
                try {
                    c.value(i);
                    c.blob(i);
                } catch (const TableError &) {
                }
            }
        try {
            t.createIndex(dir.filePath(QStringLiteral("F.IDX")), QStringLiteral("MAIN"),
                          QStringLiteral("RECNO()"), QStringLiteral("!DELETED()"));
            t.setFilter(QStringLiteral("RECNO() % 2 = 1"));
            t.setFiltered(true);
            for (t.first(); !t.eof(); t.next())
                t.text(0);
        } catch (const TableError &) {
        }
    } catch (const TableError &) {
    }
    return 0;
}
