/*
 * Reads an Access file through libmdb. The constructor checks the file's signature, opens it and
 * lists the user tables. openTable() binds one buffer per readable column, sized after a scan of
 * the table's memo lengths, and next() fetches a row into those buffers under the C numeric locale
 * and turns each into an AccessValue. Handle owns the library's database and table along with the
 * bound buffers. next(), rewind() and rowCount() need an open table; without one they return
 * false, do nothing or give 0.
 */
#include "platform/conversion/AccessDatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

#include <mdbtools.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace corvanel
{

namespace
{

constexpr int ShortBindSize = 4096; // every value but a memo fits (255 characters of UTF-8)

// Maps libmdb's numeric and replication-ID codes onto AccessDecimal and AccessGuid; every other
// code is passed on as libmdb gives it.
int typeCode(int mdbType)
{
    switch (mdbType) {
    case MDB_NUMERIC:
        return AccessDecimal;
    case MDB_REPID:
        return AccessGuid;
    default:
        return mdbType;
    }
}

// The date of an Access date value: days since 30 December 1899, the time of day as the
// fraction's absolute value (also before 1899).
QString dateText(double value)
{
    // Values beyond 3.0e6 days either way, and NaN or infinity, give an empty text, which next()
    // reports as missing.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QString();
    const double days = std::trunc(value);
    double fraction = std::fabs(value - days);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    // 1.5 gives 1899-12-31 and 43200 seconds, so 12:00:00; -1.25 gives 1899-12-29 06:00:00, since
    // the fraction is taken without its sign.
    qint64 seconds = qint64(std::llround(fraction * 86400.0));
    // A fraction so close to 1 that it rounds to a whole day is held at 23:59:59 instead of
    // showing 24:00:00.
    if (seconds >= 86400)
        seconds = 86399;
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:%2:%3")
                                                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

struct AccessDatabase::Handle {
    MdbHandle *mdb = nullptr;
    MdbTableDef *table = nullptr;
    // One buffer per column, empty for unbound ones; the library writes into these and into
    // lengths through the pointers given at binding, so neither is resized while a table is bound.
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths;
    std::vector<MdbColumn *> columns;
    ~Handle()
    {
        if (table)
            mdb_free_tabledef(table);
        if (mdb)
            mdb_close(mdb);
    }
};

AccessDatabase::AccessDatabase(const QString &path) : m_handle(std::make_unique<Handle>()), m_path(path)
{
    const QString native = QDir::toNativeSeparators(path);
    QFile probe(path);
    // The file is checked with Qt first, so an unreadable file and a non-Access file each get
    // their own message before libmdb is tried.
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
        throw AccessError(
            QCoreApplication::translate("AccessDatabase", "The file %1 cannot be read.").arg(native));
    // The first page names the format: "Standard Jet DB" or "Standard ACE DB" at byte 4.
    const QByteArray head = probe.read(32);
    probe.close();
    if (head.size() < 32 || (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB"))
        throw AccessError(
            QCoreApplication::translate("AccessDatabase", "The file %1 is not an Access database.")
                .arg(native));
    const QByteArray name = QFile::encodeName(path);
    m_handle->mdb = mdb_open(name.constData(), MDB_NOFLAGS);
    if (!m_handle->mdb)
        throw AccessError(QCoreApplication::translate("AccessDatabase",
                                                      "The file %1 is not an Access database or is damaged.")
                              .arg(native));
    // Booleans come back as numbers and library-written dates in one fixed form; datetime columns
    // are decoded from their stored value in next() instead.
    mdb_set_bind_size(m_handle->mdb, ShortBindSize);
    mdb_set_boolean_fmt_numbers(m_handle->mdb);
    mdb_set_date_fmt(m_handle->mdb, "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(m_handle->mdb, MDB_TABLE))
        throw AccessError(QCoreApplication::translate("AccessDatabase",
                                                      "The file %1 is not an Access database or is damaged.")
                              .arg(native));
    for (unsigned int i = 0; i < m_handle->mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_handle->mdb->catalog, i));
        // Tables libmdb marks as system tables, and any name starting with MSys in any case, are
        // left out.
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        const QString table = QString::fromUtf8(entry->object_name);
        if (!table.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
            m_tables.append(table);
    }
}

AccessDatabase::~AccessDatabase() = default;

void AccessDatabase::openTable(const QString &name)
{
    Handle &h = *m_handle;
    // The previous table and all its column state go first, so no binding of the old table
    // survives, and the cut-memo count starts again for each table.
    if (h.table) {
        mdb_free_tabledef(h.table);
        h.table = nullptr;
    }
    m_columns.clear();
    h.buffers.clear();
    h.lengths.clear();
    h.columns.clear();
    m_cutMemos = 0;
    MdbCatalogEntry *found = nullptr;
    // The first catalogue table whose name matches exactly, case included; system tables can be
    // opened here although tables() leaves them out.
    for (unsigned int i = 0; i < h.mdb->num_catalog && !found; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(h.mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && QString::fromUtf8(entry->object_name) == name)
            found = entry;
    }
    if (!found)
        throw AccessError(QCoreApplication::translate("AccessDatabase", "The database %1 has no table %2.")
                              .arg(QDir::toNativeSeparators(m_path), name));
    h.table = mdb_read_table(found);
    if (!h.table || !mdb_read_columns(h.table) || mdb_rewind_table(h.table) != 0)
        throw AccessError(QCoreApplication::translate("AccessDatabase", "The table %1 of %2 cannot be read.")
                              .arg(name, QDir::toNativeSeparators(m_path)));
    const unsigned int count = h.table->num_cols;
    // The library takes a buffer of the bind size for every text and memo value it reads: the
    // size follows the table's longest memo (its stored length, read from the row without
    // binding anything, times 3 for its UTF-8 text), so that a table of many memos does not take
    // gigabytes of address space.
    bool memos = false;
    for (unsigned int i = 0; i < count; ++i)
        memos =
            memos || static_cast<MdbColumn *>(g_ptr_array_index(h.table->columns, i))->col_type == MDB_MEMO;
    qint64 longest = 0;
    // Only tables with a memo column are scanned: one pass over every row with no column bound
    // yet, then a rewind for the real reading.
    if (memos) {
        mdb_set_bind_size(h.mdb, ShortBindSize);
        while (mdb_fetch_row(h.table)) {
            for (unsigned int i = 0; i < count; ++i) {
                auto *col = static_cast<MdbColumn *>(g_ptr_array_index(h.table->columns, i));
                // Values too short for the 4-byte length header, or whose header would lie outside
                // the page buffer, are skipped.
                if (col->col_type != MDB_MEMO || col->cur_value_len < 4 || col->cur_value_start < 0 ||
                    col->cur_value_start + 4 > int(sizeof(h.mdb->pg_buf)))
                    continue;
                quint32 header;
                std::memcpy(&header, h.mdb->pg_buf + col->cur_value_start, 4);
                // The header is little-endian; its masked value is taken as the memo's stored
                // length.
                longest = std::max<qint64>(longest, qFromLittleEndian(header) & 0x3FFFFFFF);
            }
        }
        if (mdb_rewind_table(h.table) != 0)
            throw AccessError(
                QCoreApplication::translate("AccessDatabase", "The table %1 of %2 cannot be read.")
                    .arg(name, QDir::toNativeSeparators(m_path)));
    }
    // Three bytes per stored byte plus 16, clamped: a longest memo of 10000 gives 30016; no memo
    // gives 16, raised to 4096; 10 million gives 30000016, cut to MemoBindSize.
    m_bindSize = int(std::clamp<qint64>(longest * 3 + 16, ShortBindSize, MemoBindSize));
    mdb_set_bind_size(h.mdb, std::size_t(m_bindSize));
    h.buffers.resize(count);
    h.lengths.assign(count, 0);
    for (unsigned int i = 0; i < count; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(h.table->columns, i));
        h.columns.push_back(col);
        AccessColumn c;
        c.name = QString::fromUtf8(col->name);
        c.type = typeCode(col->col_type);
        // Text sizes are stored in bytes: two a character from Jet 4 on.
        c.size = col->col_type == MDB_TEXT && h.mdb->f->jet_version != MDB_VER_JET3 ? col->col_size / 2
                                                                                    : col->col_size;
        m_columns.push_back(c);
        if (col->col_type == MDB_OLE || col->col_type == MDB_BINARY || col->col_type == MDB_COMPLEX)
            continue; // left unbound: the library does not read them
        // A memo buffer is one byte longer than the bind size, so a full value still leaves a byte
        // after it; other bound columns need only the short size.
        h.buffers[i].assign(std::size_t(col->col_type == MDB_MEMO ? m_bindSize + 1 : ShortBindSize), '\0');
        mdb_bind_column(h.table, int(i) + 1, h.buffers[i].data(), &h.lengths[i]);
    }
}

qint64 AccessDatabase::rowCount() const
{
    return m_handle->table ? qint64(m_handle->table->num_rows) : 0;
}

void AccessDatabase::rewind()
{
    if (m_handle->table)
        mdb_rewind_table(m_handle->table);
}

bool AccessDatabase::next(std::vector<AccessValue> &values)
{
    Handle &h = *m_handle;
    if (!h.table)
        return false;
    // Each bound buffer and length is reset, so a column the library leaves unwritten on this row
    // is not read with the previous row's value.
    for (std::size_t i = 0; i < h.buffers.size(); ++i)
        if (!h.buffers[i].empty()) {
            h.buffers[i][0] = '\0';
            h.lengths[i] = 0;
        }
    // The library writes numbers with the C library, which follows the user's locale once the
    // application has set it ("0,15"): the row is read under the C numeric locale.
    bool fetched;
    {
        std::string saved;
        // The old locale name is copied because the pointer setlocale returns may be overwritten
        // by the next call.
        if (const char *old = std::setlocale(LC_NUMERIC, nullptr))
            saved = old;
        std::setlocale(LC_NUMERIC, "C");
        fetched = mdb_fetch_row(h.table) != 0;
        // Restored right after the fetch, so the rest of the program keeps its locale; with no
        // name to restore, C stays.
        std::setlocale(LC_NUMERIC, saved.empty() ? "C" : saved.c_str());
    }
    if (!fetched)
        return false;
    values.assign(h.columns.size(), AccessValue());
    for (std::size_t i = 0; i < h.columns.size(); ++i) {
        MdbColumn *col = h.columns[i];
        if (h.buffers[i].empty())
            continue;
        AccessValue &v = values[i];
        if (col->col_type == MDB_DATETIME) {
            // The stored number, read where the row holds it (the library's own text loses
            // the century outside 1900..2099).
            if (col->cur_value_len == 8 && col->cur_value_start >= 0 &&
                col->cur_value_start + 8 <= int(sizeof(h.mdb->pg_buf))) {
                // Read only when the value has exactly 8 bytes inside the page buffer; otherwise
                // the date stays missing.
                double d;
                std::memcpy(&d, h.mdb->pg_buf + col->cur_value_start, 8);
                v.text = dateText(d);
                v.missing = v.text.isEmpty();
            }
            continue;
        }
        const int length = h.lengths[i];
        if (length <= 0)
            continue;
        const std::size_t n = std::min<std::size_t>(std::size_t(length), h.buffers[i].size() - 1);
        // Counted as cut only when the value fills MemoBindSize; a table whose bind size came out
        // smaller never counts one.
        if (col->col_type == MDB_MEMO && n >= std::size_t(MemoBindSize))
            ++m_cutMemos;
        v.text = QString::fromUtf8(h.buffers[i].data(), qsizetype(n));
        v.missing = false;
    }
    return true;
}

} // namespace corvanel
