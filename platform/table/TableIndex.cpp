/*
 * Builds and keeps the sorted record order of one index. Each record's condition result and key
 * bytes are stored by record number in m_in and m_keys. The record numbers whose condition holds
 * are sorted by key bytes, then by record number, into m_order, and update() moves one record
 * after a post or an append. save() writes the tag, the expressions and the order. load() reads
 * back only the tag and expressions and runs the constructor, which compiles them and rebuilds the
 * order from the table.
 */
#include "platform/table/TableIndex.h"

#include "platform/table/DbfTable.h"
#include "platform/table/FileIo.h"
#include "platform/table/TableError.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Cpus.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace corvanel
{

namespace
{

const char kIndexMagic[8] = {'C', 'V', 'I', 'D', 'X', '0', '1', '\0'};

// Lowest byte first, as Reader::u32() reads it: 0x01020304 appends 04 03 02 01.
void putU32(QByteArray &out, quint32 v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

void putU16(QByteArray &out, quint16 v)
{
    const char b[2] = {char(v), char(v >> 8)};
    out.append(b, 2);
}

// Reads little-endian integers and UTF-8 texts at a moving offset and throws the damaged-file
// error when a read would pass the end; it holds references, so the bytes and the name must
// outlive it.
class Reader
{
  public:
    Reader(const QByteArray &data, const QString &file) : m_data(data), m_file(file) {}
    quint32 u32()
    {
        need(4);
        const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + m_pos);
        m_pos += 4;
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }
    quint16 u16()
    {
        need(2);
        const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + m_pos);
        m_pos += 2;
        return quint16(p[0] | (p[1] << 8));
    }
    QString text(quint32 len)
    {
        need(len);
        const QString s = QString::fromUtf8(m_data.constData() + m_pos, qsizetype(len));
        m_pos += len;
        return s;
    }
    void need(qint64 n)
    {
        // Lengths come from the file, so a text length of 4000 with 100 bytes left is refused
        // before anything is copied.
        if (n < 0 || m_pos + n > m_data.size())
            throw TableError(QStringLiteral("The index file %1 is damaged").arg(m_file));
    }
    qint64 m_pos = 0;

  private:
    const QByteArray &m_data;
    const QString &m_file;
};

} // namespace

TableIndex::TableIndex(const DbfTable &table, const QString &fileName, const QString &tag,
                       const QString &keyExpression, const QString &forExpression)
    : m_table(&table), m_fileName(fileName), m_tag(tag), m_keyText(keyExpression), m_forText(forExpression)
{
    m_key = table.compile(keyExpression);
    // A blank condition leaves m_for null, and compute() then puts every record in the index.
    if (!forExpression.trimmed().isEmpty()) {
        // On an ANSI table the condition is also bound to the record layout, with integers read
        // big-endian for either of the two version bytes tested, so compute() can test most
        // records without the table's evaluator.
        m_for = table.compile(forExpression);
        if (m_for.resultKind() != XValue::Logical)
            throw TableError(
                QStringLiteral("The index condition is not a logical expression: %1").arg(forExpression));
        // The condition is tested on every record when the index is built: on an ANSI table it
        // reads the record bytes directly where it can.
        if (table.codePage().isAnsi())
            m_for.bindRecords(table.fields(), table.versionByte() == 0x04 || table.versionByte() == 0x8C);
    }
    // Runs last, since it evaluates both compiled expressions on every record.
    rebuild();
}

// Texts become one byte per cp1252 character. A character cp1252 lacks, or one it maps to 0xFF,
// becomes 0xFF followed by its 16-bit code (U+0416 gives FF 04 16), so it sorts after every
// one-byte character.
QByteArray TableIndex::keyBytes(const XValue &v)
{
    switch (v.kind) {
    case XValue::Text: {
        // ANSI bytes; a character outside the ANSI set (a Cyrillic or Chinese table) sorts after
        // them by its code, never as "?".
        QByteArray out;
        out.reserve(v.s.size());
        for (const QChar c : v.s) {
            if (c.unicode() < 0x80) { // ASCII is itself in the ANSI set
                out.append(char(c.unicode()));
                continue;
            }
            unsigned char b = 0;
            if (cp1252::fromUnicode(c.unicode(), b) && b != 0xFF) {
                out.append(char(b));
            } else {
                out.append(char(0xFF));
                out.append(char(c.unicode() >> 8));
                out.append(char(c.unicode() & 0xFF));
            }
        }
        return out;
    }
    case XValue::Logical:
        return QByteArray(1, v.b ? 'T' : 'F');
    case XValue::Number:
    case XValue::Date: {
        double d = v.kind == XValue::Number ? v.n : double(v.d);
        if (d == 0)
            d = 0; // one zero
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        // Positive values get the sign bit set and negative ones all bits flipped, so the bytes
        // rise with the value: 1.0 (3FF0...) becomes BFF0..., -1.0 (BFF0...) becomes 400F..., and
        // zero becomes 8000..., between them.
        bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
        QByteArray out(8, Qt::Uninitialized);
        for (int i = 0; i < 8; ++i)
            out[i] = char(bits >> (56 - 8 * i));
        return out;
    }
    }
    return {};
}

// Tries the bound byte test for the condition first and falls back to the table's evaluator when
// it answers -1. A record left out gets an empty key, which is never compared because the record
// is not in m_order.
void TableIndex::compute(int recNo)
{
    const size_t i = size_t(recNo - 1);
    bool in = true;
    if (!m_for.isNull()) {
        const int fast = m_for.testRecord(m_table->recordData(recNo), recNo);
        in = fast >= 0 ? fast == 1 : m_table->evaluateOn(recNo, m_for).b;
    }
    m_in[i] = in ? 1 : 0;
    m_keys[i] = in ? keyBytes(m_table->evaluateOn(recNo, m_key)) : QByteArray();
}

// Ties fall to the record number, so no two records compare equal, and positionOf() can find an
// exact record.
bool TableIndex::less(int a, int b) const
{
    const int c = m_keys[size_t(a - 1)].compare(m_keys[size_t(b - 1)]);
    return c != 0 ? c < 0 : a < b;
}

bool TableIndex::readsRecordsOnly() const
{
    for (const XbaseExpr *e : {&m_key, &m_for})
        for (int field : e->fieldsRead())
            if (field < 0 || field >= m_table->fieldCount() || m_table->field(field).isMemo())
                return false;
    return true;
}

void TableIndex::computeAll()
{
    const int n = m_table->recordCount();
    // Keys that read only the records' own bytes (no memo file) are computed on every usable
    // CPU, each worker taking stretches of records in turn. A key that fails stops its stretch;
    // the failure of the lowest record is reported, as computing them in order would.
    constexpr int stretch = 4096;
    // With 100000 records, 100000 / 8192 = 12, so at most 12 workers share 25 stretches; below
    // 16384 records everything runs on this thread.
    const int workers = readsRecordsOnly() ? qMin(UsableCpuCount(), n / (2 * stretch)) : 1;
    if (workers < 2) {
        for (int r = 1; r <= n; ++r)
            compute(r);
        return;
    }
    const int stretches = (n + stretch - 1) / stretch;
    std::atomic<int> next{0};
    std::mutex failed;
    int failedRecord = 0;
    std::exception_ptr failure;
    // Each worker claims stretch numbers from the atomic counter. Workers write disjoint slots of
    // m_keys and m_in, which rebuild() sized beforehand, so only the failure needs the mutex.
    const auto take = [&] {
        for (int i = next++; i < stretches; i = next++) {
            const int last = qMin(n, (i + 1) * stretch);
            for (int r = i * stretch + 1; r <= last; ++r) {
                try {
                    compute(r);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(failed);
                    if (!failure || r < failedRecord) {
                        failure = std::current_exception();
                        failedRecord = r;
                    }
                    break;
                }
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers - 1));
    for (int w = 1; w < workers; ++w)
        pool.emplace_back(take);
    // This thread works too and joins the others before rethrowing, so no worker still touches the
    // index when the error leaves.
    take();
    for (std::thread &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

// An exception from computeAll() leaves m_order empty, because it is cleared first.
void TableIndex::rebuild()
{
    const int n = m_table->recordCount();
    m_keys.assign(size_t(n), QByteArray());
    m_in.assign(size_t(n), 0);
    m_order.clear();
    m_order.reserve(size_t(n));
    computeAll();
    for (int r = 1; r <= n; ++r)
        if (m_in[size_t(r - 1)])
            m_order.push_back(r);
    std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return less(a, b); });
    m_dirty = true;
}

int TableIndex::positionOf(int recNo) const
{
    if (!contains(recNo))
        return -1;
    // The binary search is exact because m_order is sorted by less(), which never calls two
    // records equal.
    const auto it =
        std::lower_bound(m_order.begin(), m_order.end(), recNo, [this](int a, int b) { return less(a, b); });
    if (it != m_order.end() && *it == recNo)
        return int(it - m_order.begin());
    return -1;
}

bool TableIndex::contains(int recNo) const
{
    return recNo >= 1 && size_t(recNo) <= m_in.size() && m_in[size_t(recNo - 1)];
}

TableIndex::Entry TableIndex::entryOfEditBuffer() const
{
    Entry e;
    // The key is computed only when the condition holds, so a key that fails on a record the
    // condition leaves out does not stop the post.
    e.in = m_for.isNull() || m_table->evaluateEditBuffer(m_for).b;
    if (e.in)
        e.key = keyBytes(m_table->evaluateEditBuffer(m_key));
    return e;
}

void TableIndex::update(int recNo, Entry entry)
{
    if (recNo < 1)
        return;
    // The old place must be found with the stored key, before m_keys is overwritten. A record
    // number past the end grows the vectors for an append.
    const int pos = positionOf(recNo);
    if (pos >= 0)
        m_order.erase(m_order.begin() + pos);
    if (size_t(recNo) > m_keys.size()) {
        m_keys.resize(size_t(recNo));
        m_in.resize(size_t(recNo), 0);
    }
    m_in[size_t(recNo - 1)] = entry.in ? 1 : 0;
    m_keys[size_t(recNo - 1)] = std::move(entry.key);
    if (entry.in) {
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), recNo,
                                         [this](int a, int b) { return less(a, b); });
        m_order.insert(it, recNo);
    }
    m_dirty = true;
}

void TableIndex::save() const
{
    QByteArray out(kIndexMagic, 8);
    putU32(out, 1);
    // Cut to 65535 bytes so that its length fits the u16.
    const QByteArray tag = m_tag.toUtf8().left(0xFFFF);
    putU16(out, quint16(tag.size()));
    out += tag;
    const QByteArray key = m_keyText.toUtf8();
    putU32(out, quint32(key.size()));
    out += key;
    const QByteArray cond = m_forText.toUtf8();
    putU32(out, quint32(cond.size()));
    out += cond;
    putU32(out, quint32(m_table->recordCount()));
    putU32(out, quint32(m_order.size()));
    for (int r : m_order)
        putU32(out, quint32(r));
    QString error;
    if (!fileio::saveWholeFile(m_fileName, out, &error))
        throw TableError(QStringLiteral("Cannot write the index file %1: %2").arg(m_fileName, error));
    m_dirty = false;
}

TableIndex TableIndex::load(const DbfTable &table, const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw TableError(QStringLiteral("Cannot open the index file %1: %2").arg(fileName, f.errorString()));
    // The order stored after the expressions is not read; the constructor recomputes it from the
    // table's current records.
    const QByteArray data = f.read(1 << 20); // the header part is all we need
    if (data.size() < 8 || std::memcmp(data.constData(), kIndexMagic, 8) != 0)
        throw TableError(QStringLiteral("%1 is not an index file of this program").arg(fileName));
    Reader r(data, fileName);
    r.m_pos = 8;
    if (r.u32() < 1)
        throw TableError(QStringLiteral("The index file %1 holds no tag").arg(fileName));
    const QString tag = r.text(r.u16());
    const QString key = r.text(r.u32());
    const QString cond = r.text(r.u32());
    TableIndex index(table, fileName, tag, key, cond);
    // The constructor's rebuild() set m_dirty; clearing it makes dirty() false for an index just
    // loaded.
    index.m_dirty = false;
    return index;
}

} // namespace corvanel
