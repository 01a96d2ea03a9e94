/*
 * Implements DbfTable over an xBase table file and its memo file: open locks the file (exclusive
 * for open, shared for openReadOnly), reads the header, the field list and every record into
 * m_data, and opens the memo file, so navigation, filters, counts and value reads work on memory.
 * Edits go through an edit buffer (m_buf) and pending memo bytes, which post writes in the order
 * memo blocks, record, header count; bulk appends and batch edits hold records back, and flushBulk
 * writes them in large blocks in that same order. Pack, memo compaction, create and restructure
 * build new files under temporary sibling names and swap them in through SwapJournal. Changes of
 * records, filter, order or open state increment m_revision, which walks compare to stop on a
 * changed table. The tabletext functions give the text forms that text(), storeValue and setValue
 * use for numbers, dates and logicals.
 */
#include "platform/table/DbfTable.h"
#include "platform/table/FileIo.h"

#include "platform/table/MemoFile.h"
#include "platform/table/SwapJournal.h"
#include "platform/table/TableError.h"
#include "platform/table/TableIndex.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Cpus.h"
#include "platform/text/HugePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace corvanel
{

// ---------------------------------------------------------------- text forms

namespace tabletext
{

// Text of a double as the table writes it: NAN, INF or -INF for non-finite values, "0" for zero, a
// scientific form with an uppercase E outside [1e-5, 1e15), and otherwise up to 15 significant
// digits. Example: 1.5e20 comes from Qt as "1.50000000000000e+20"; the mantissa loses its trailing
// zeros and the exponent its sign and padding, giving "1.5E20".
QString floatText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN")
               : value > 0       ? QStringLiteral("INF")
                                 : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    if (a >= 1e15 || a < 1e-5) {
        // Scientific form: mantissa with up to 15 digits, "E", exponent without "+" or padding.
        QString s = QString::number(value, 'e', 14);
        const qsizetype e = s.indexOf(u'e');
        QString mant = s.left(e);
        const int exp = s.mid(e + 1).toInt();
        // Only a mantissa with a decimal point is stripped, and one that ends at the point loses
        // the point too: "1.00000000000000" becomes "1", so 1e-6 gives "1E-6".
        if (mant.contains(u'.')) {
            while (mant.endsWith(u'0'))
                mant.chop(1);
            if (mant.endsWith(u'.'))
                mant.chop(1);
        }
        return mant + QStringLiteral("E") + QString::number(exp);
    }
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) // 'g' may still choose an exponent for large whole numbers
        s = QString::number(value, 'f', 0);
    return s;
}

// Month/day/year with two-digit month and day and a four-digit year; an invalid date gives an
// empty string.
QString dateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

// Reads the two forms the table's texts use: eight characters without slashes are taken as year,
// month and day (the 'D' field's stored form), and anything else as month/day/year split on '/'.
// Any other shape gives an invalid QDate, as does a month or day out of range, since QDate refuses
// it.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() == 8 && !t.contains(u'/')) {
        bool ok = false;
        // The whole string must parse as a number before it is cut into year, month and day by
        // position.
        t.toInt(&ok);
        if (ok)
            return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    }
    const QStringList parts = t.split(u'/');
    if (parts.size() != 3)
        return {};
    bool ok1, ok2, ok3;
    const int m = parts[0].toInt(&ok1), d = parts[1].toInt(&ok2);
    int y = parts[2].toInt(&ok3);
    if (!(ok1 && ok2 && ok3))
        return {};
    // Only a year written with one or two digits is widened: below 50 it is put in the 2000s,
    // otherwise in the 1900s; a year with more digits stays as written.
    if (parts[2].size() <= 2)
        y += y < 50 ? 2000 : 1900;
    return QDate(y, m, d);
}

// The spellings match what storeValue's 'L' case accepts back (TRUE and FALSE, in any case).
QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Text of a value as value() returns it: an invalid QVariant (a null field) gives an empty string,
// doubles, dates and logicals use the forms above, a date-time adds HH:mm:ss to its date, and a
// byte array (a varbinary or blob value) is decoded as cp1252, not in the table's code page.
QString valueText(const QVariant &v)
{
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return boolText(v.toBool());
    case QMetaType::Double:
        return floatText(v.toDouble());
    case QMetaType::QDate:
        return dateText(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dateText(dt.date()) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return cp1252::decode(v.toByteArray());
    default:
        return v.toString();
    }
}

} // namespace tabletext

// ---------------------------------------------------------------- helpers

namespace
{

// Little-endian reads and writes of the header's and records' binary numbers; the bytes are taken
// unsigned so a byte above 0x7F is not sign-extended. Example: bytes 01 02 00 00 give 0x0201 =
// 513.
quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
void putLe32(char *p, quint32 v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
    p[2] = char(v >> 16);
    p[3] = char(v >> 24);
}
quint16 le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | (u[1] << 8));
}

using fileio::preadAll;
using fileio::pwriteAll;

// Version bytes for which readFile reads the descriptor's flag byte (offset 18), looks for an FPT
// memo file before a DBT one, and checks a 'B' field for 8 bytes (except with 0xF5 and 0xFB);
// writeEmptyTable writes 0x30, one of them.
bool isFoxProVersion(unsigned char v)
{
    return v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB;
}

// readFile refuses a first header byte outside this list before reading anything else.
bool knownVersion(unsigned char v)
{
    switch (v) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0x8C:
    case 0x8E:
    case 0xCB:
    case 0xF5:
    case 0xFB:
        return true;
    default:
        return false;
    }
}

// A file beside path with another extension: the same base name with the extension in any
// letter case ("CASES.fpt" for "CASES.DBF"). A table being read also finds its memo file under
// a base name in another letter case (anyCaseBase); a file that is written or replaced never
// does, as "cases.FPT" may belong to another table "cases.dbf". '' when none.
QString findCompanion(const QString &path, const QString &extension, bool anyCaseBase = false)
{
    const QFileInfo fi(path);
    const QString base = fi.completeBaseName();
    const QString exact = fi.absolutePath() + QLatin1Char('/') + base + QLatin1Char('.') + extension;
    if (QFileInfo::exists(exact))
        return exact;
    // The directory is listed, hidden files included, only when the exact name is missing. A name
    // matches when it is the base, a dot and the extension in any case, and nothing more: the
    // length test refuses "CASES.FPT.bak".
    const QStringList entries = QDir(fi.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    const auto sameExtension = [&](const QString &e) {
        return e.size() == base.size() + 1 + extension.size() && e.at(base.size()) == u'.' &&
               e.endsWith(extension, Qt::CaseInsensitive);
    };
    // The base is matched case-sensitively first, so a same-case base wins over one that differs
    // only in letter case.
    for (const QString &e : entries)
        if (e.startsWith(base) && sameExtension(e))
            return fi.absolutePath() + QLatin1Char('/') + e;
    if (anyCaseBase)
        for (const QString &e : entries)
            if (e.startsWith(base, Qt::CaseInsensitive) && sameExtension(e))
                return fi.absolutePath() + QLatin1Char('/') + e;
    return {};
}

// Replaces only the last suffix: "CASES~nw.DBF" with "FPT" gives "CASES~nw.FPT", and "a.b.DBF"
// keeps "a.b" as its base.
QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo fi(path);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') + extension;
}

// A temporary file beside path: "CASES.DBF" with the tag "~rs" gives "CASES~rs.DBF".
QString sibling(const QString &path, const QString &tag)
{
    const QFileInfo fi(path);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + tag + QLatin1Char('.') +
           fi.suffix();
}

// xBase Julian day numbers of date-time fields equal QDate's Julian day numbers. The time is
// rounded to the nearest second (08:29:59.999 is 08:30:00, carried into the next day at
// midnight). A stored date-time is a wall-clock value: it is built without a time zone (UTC), so
// that a time which a daylight-saving change skips locally stays valid.
QDateTime dateTimeFromJulian(quint32 day, quint32 ms)
{
    // Milliseconds beyond one day are dropped by the modulo before rounding. Example: 86 399 600
    // ms rounds to 86 400 s, which becomes 0 s of the next day.
    qint64 seconds = (qint64(ms % 86400000u) + 500) / 1000;
    qint64 jd = day;
    if (seconds >= 86400) {
        seconds -= 86400;
        ++jd;
    }
    return QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(int(seconds * 1000)), Qt::UTC);
}

// The field layout that reproduces a field in a new Visual FoxPro table.
FieldSpec specOf(const FieldDef &f)
{
    // Memo and blob fields become 4-byte 'M' fields whatever their source letter or length (a
    // 10-digit pointer included), so the new table's memo pointers take the binary form
    // setMemoPointer writes for length 4.
    FieldSpec s;
    s.name = f.name;
    s.type = f.type;
    s.length = f.length;
    s.decimals = f.decimals;
    s.dbfType = f.dbfType;
    switch (f.type) {
    case FieldType::Blob:
    case FieldType::Memo:
        s.dbfType = 'M';
        s.length = 4;
        s.decimals = 0;
        break;
    default:
        break;
    }
    // This switch looks at the source's type letter and maps the ones listed to the letter the new
    // field gets; letters not listed keep their letter, length and decimals.
    switch (f.dbfType) {
    case 'V':
        s.dbfType = 'C';
        break;
    case 'Q': // varbinary: copied as a character field of the same size
        s.dbfType = 'C';
        s.type = FieldType::String;
        break;
    case '+':
        s.dbfType = 'I';
        break;
    case '@':
        s.dbfType = 'T';
        break;
    case 'F':
        s.dbfType = 'N';
        break;
    case 'O':
        s.dbfType = 'B';
        break;
    default:
        break;
    }
    return s;
}

// A field name ends at its first NUL or after max bytes, is decoded in the table's code page and
// trimmed; readFile refuses an empty result.
QString decodeName(const char *p, int max, const CodePage &codePage)
{
    int n = 0;
    while (n < max && p[n] != '\0')
        ++n;
    return codePage.decode(QByteArrayView(p, n)).trimmed();
}

// Big-endian forms for dBASE 7 integers, whose sign bit the callers flip: 1 is stored as 80 00 00
// 01.
quint32 be32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

void putBe32(char *p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

// dBASE 7 keeps doubles ("O") big-endian, with the sign bit set for positive numbers and every
// bit inverted for negative ones, so that the bytes sort as the numbers do.
double dbase7Double(const char *p)
{
    // Example: 1.0 has the bits 3FF0…0 and is stored as BFF0…0; reading sees the top bit set and
    // clears it. A negative value's stored top bit is clear, so all bits are inverted back.
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | quint8(p[i]);
    bits = (bits & 0x8000000000000000ULL) ? (bits & ~0x8000000000000000ULL) : ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void putDbase7Double(char *p, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // The inverse: a negative value (sign bit set) is inverted whole, any other gets the sign bit;
    // the bytes are filled from the last one down so the most significant byte comes first.
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    for (int i = 7; i >= 0; --i) {
        p[i] = char(bits & 0xFF);
        bits >>= 8;
    }
}
} // namespace

// ---------------------------------------------------------------- expression context

class DbfTable::Context : public ExprContext
{
  public:
    // Evaluation context that XbaseExpr reads one record through: field values come from the given
    // record bytes (the stored record or the edit buffer), and memo fields from the pending memo
    // edits when pending is given and holds the field. It keeps pointers only, so the record and
    // the pending map must outlive it.
    Context(const DbfTable &table, const char *record, int recNo, const QHash<int, QByteArray> *pending)
        : m_t(table), m_rec(record), m_recNo(recNo), m_pending(pending)
    {
    }

    // Fills out with the field's value in the expression kinds: text, logical, date (a Julian day
    // number) or number.
    void fieldValue(int field, XValue &out) const override
    {
        const FieldDef &f = m_t.m_fields.at(field);
        const char *p = m_rec + f.offset;
        switch (f.type) {
        case FieldType::String:
            out.kind = XValue::Text;
            // A character field keeps its trailing blanks, as in every xBase dialect; a null one
            // is empty, and a varchar field is as long as its value.
            if (f.nullBit >= 0 && m_t.flagBit(m_rec, f.nullBit))
                out.s.clear();
            else if (f.dbfType == 'C')
                out.s = m_t.decodeText(QByteArrayView(p, f.length));
            else
                out.s = m_t.valueAt(m_rec, m_recNo, field).toString();
            return;
        case FieldType::Memo:
        case FieldType::Blob: {
            out.kind = XValue::Text;
            // A memo edited but not yet posted is read from the pending bytes, so a filter or
            // index key on the edit buffer sees the new text.
            const QByteArray data = m_pending && m_pending->contains(field)
                                        ? m_pending->value(field)
                                        : m_t.memoAt(m_rec, m_recNo, field);
            // Memo text is decoded in the table's code page, a blob's bytes as cp1252.
            out.s = f.type == FieldType::Memo ? m_t.decodeText(data) : cp1252::decode(data);
            return;
        }
        case FieldType::Boolean: {
            out.kind = XValue::Logical;
            // Any byte but T, t, Y or y, a blank or '?' included, counts as false: an expression
            // never sees a null logical.
            const char c = *p;
            out.b = c == 'T' || c == 't' || c == 'Y' || c == 'y';
            return;
        }
        case FieldType::Date:
        case FieldType::DateTime:
        case FieldType::Time: {
            out.kind = XValue::Date;
            const QVariant v = m_t.valueAt(m_rec, m_recNo, field);
            // A null date gives 0; a date-time keeps only its date.
            out.d = !v.isValid()                     ? 0
                    : v.typeId() == QMetaType::QDate ? v.toDate().toJulianDay()
                                                     : v.toDateTime().date().toJulianDay();
            return;
        }
        default: {
            out.kind = XValue::Number;
            const QVariant v = m_t.valueAt(m_rec, m_recNo, field);
            // Every other field type goes through valueAt; a null value is 0.
            out.n = v.isValid() ? v.toDouble() : 0;
            return;
        }
        }
    }
    int recNo() const override { return m_recNo; }
    // The deletion mark is the record's first byte, '*' for a deleted record.
    bool deleted() const override { return m_rec[0] == '*'; }

  private:
    const DbfTable &m_t;
    const char *m_rec;
    int m_recNo;
    const QHash<int, QByteArray> *m_pending;
};

// ---------------------------------------------------------------- creation

DbfTable::DbfTable() = default;

// close may post an open edit and write waiting records; an error it throws is dropped here, and
// close has released the file in that case too.
DbfTable::~DbfTable()
{
    try {
        close();
    } catch (...) {
    }
}

// Writes an empty table straight to path, and an empty memo file to memoPath when a field needs
// one; true when it did. Throws TableError for fields a table cannot hold.
bool DbfTable::writeEmptyTable(const QString &path, const QString &memoPath, const QList<FieldSpec> &fields,
                               unsigned char codePageMark)
{
    // Every check comes before any file is touched: names valid and unique without regard to case,
    // each length 1 to 255, and the record (one deletion byte plus the fields) at most 65500
    // bytes.
    if (fields.isEmpty())
        throw TableError(QStringLiteral("A table needs at least one field"));
    if (fields.size() > 255)
        throw TableError(QStringLiteral("A table holds at most 255 fields"));
    int recLen = 1;
    bool hasMemo = false;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldSpec &f = fields.at(i);
        if (!IsValidFieldName(f.name))
            throw TableError(QStringLiteral("Invalid field name \"%1\"").arg(f.name));
        for (int j = 0; j < i; ++j)
            if (fields.at(j).name.compare(f.name, Qt::CaseInsensitive) == 0)
                throw TableError(QStringLiteral("Duplicate field name \"%1\"").arg(f.name));
        if (f.length < 1 || f.length > 255)
            throw TableError(QStringLiteral("Invalid length of field \"%1\"").arg(f.name));
        recLen += f.length;
        hasMemo = hasMemo || f.type == FieldType::Blob || f.type == FieldType::Memo;
    }
    if (recLen > 65500)
        throw TableError(QStringLiteral("The records of this table would be too long"));

    // Header: 32 bytes, one 32-byte descriptor per field, the 0x0D end mark and 263 zero bytes
    // more, with the 0x1A end-of-file mark appended after it. Example: three fields give 32 + 96 +
    // 1 + 263 = 392 header bytes and a 393-byte file.
    const int headerLen = 32 + 32 * int(fields.size()) + 1 + 263;
    QByteArray h(headerLen, '\0');
    const QDate today = QDate::currentDate();
    h[0] = char(0x30);
    // Bytes 1 to 3 are the last update as years since 1900, month and day; bytes 4 to 7 the record
    // count, here 0.
    h[1] = char(today.year() - 1900);
    h[2] = char(today.month());
    h[3] = char(today.day());
    putLe32(h.data() + 4, 0);
    h[8] = char(headerLen & 0xFF);
    h[9] = char(headerLen >> 8);
    h[10] = char(recLen & 0xFF);
    h[11] = char(recLen >> 8);
    h[28] = char(hasMemo ? 0x02 : 0x00);
    h[29] = char(codePageMark); // Windows ANSI (0x03) unless a foreign table's copy keeps its own
    // Offsets start at 1, after the deletion byte, and follow the field order. The name is written
    // as Latin-1, cut to 10 bytes, and the zeroed header leaves the 11th byte as its terminator.
    int offset = 1;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldSpec &f = fields.at(i);
        char *d = h.data() + 32 + 32 * i;
        const QByteArray name = f.name.toLatin1();
        std::memcpy(d, name.constData(), size_t(qMin<qsizetype>(10, name.size())));
        d[11] = f.dbfType;
        putLe32(d + 12, quint32(offset));
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        // Blob fields get flag byte 0x04, other fields 0; header byte 28 is 0x02 when any field
        // needs a memo file.
        d[18] = char(f.type == FieldType::Blob ? 0x04 : 0x00);
        offset += f.length;
    }
    h[32 + 32 * fields.size()] = 0x0D;
    h.append(char(0x1A));

    // The memo file is made before the table, so a table that needs one is never written without
    // it; when the table write then fails, the memo file stays for the caller to remove, as
    // createTable does.
    if (hasMemo)
        MemoFile::create(memoPath, MemoFile::Kind::Fpt);
    QString error;
    if (!fileio::saveWholeFile(path, h, &error))
        throw TableError(QStringLiteral("Cannot create the table %1: %2").arg(path, error));
    return hasMemo;
}

// Tables made here name code page mark 0x03; copyTo and restructure pass the source table's own
// mark instead.
void DbfTable::create(const QString &path, const QList<FieldSpec> &fields)
{
    createTable(path, fields, 0x03);
}

void DbfTable::createTable(const QString &path, const QList<FieldSpec> &fields, unsigned char codePageMark)
{
    // The new pair is written under temporary names and swapped in, so that a crash never pairs
    // a new table with the memo file of a table it replaces.
    SwapJournal::recover(path);
    // An existing table is locked first, as an open would: one that another handle or program
    // holds is in use and stays as it is.
    fileio::FileLock lock;
    switch (lock.lock(path)) {
    case fileio::FileLock::Result::InUse:
        throw TableError(QStringLiteral("The table %1 is in use").arg(path));
    case fileio::FileLock::Result::Failed:
        throw TableError(QStringLiteral("Cannot create the table %1: %2").arg(path, fileio::lastError()));
    default:
        break;
    }
    // The temporary pair "<base>~nw.<ext>" and "<base>~nw.FPT" is what removeLeftoverFiles clears
    // after a kill; a stale temporary memo from an earlier attempt is removed first.
    const QString tmp = sibling(path, QStringLiteral("~nw"));
    const QString tmpMemo = withExtension(tmp, QStringLiteral("FPT"));
    bool hasMemo = false;
    try {
        QFile::remove(tmpMemo);
        hasMemo = writeEmptyTable(tmp, tmpMemo, fields, codePageMark);
    } catch (...) {
        QFile::remove(tmp);
        QFile::remove(tmpMemo);
        throw;
    }
    QList<SwapJournal::Rename> renames;
    // The new memo file takes the name of a memo file found beside the table with the exact base,
    // or else the table's base with FPT; it is listed before the table in the renames.
    if (hasMemo) {
        const QString existing = findCompanion(path, QStringLiteral("FPT"));
        renames.append({tmpMemo, existing.isEmpty() ? withExtension(path, QStringLiteral("FPT")) : existing});
    }
    renames.append({tmp, QFileInfo(path).absoluteFilePath()});
    SwapJournal::commit(path, renames);
}

void DbfTable::createFromDefinitions(const QString &path, const QString &definitions)
{
    create(path, ParseFieldDefinitions(definitions));
}

// ---------------------------------------------------------------- location

void DbfTable::setFileName(const QString &path)
{
    // Renaming an open table is refused; the two setters below keep the other part of the current
    // path.
    if (isOpen())
        throw TableError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_path = path;
}

void DbfTable::setDatabaseName(const QString &folder)
{
    const QString name = tableName();
    setFileName(QDir(folder).filePath(name));
}

void DbfTable::setTableName(const QString &name)
{
    const QString folder = databaseName();
    // Without a folder the name is taken as the whole path.
    setFileName(folder.isEmpty() ? name : QDir(folder).filePath(name));
}

QString DbfTable::databaseName() const
{
    // The folder part as given (a relative path stays relative), empty when no path is set.
    return m_path.isEmpty() ? QString() : QFileInfo(m_path).path();
}
QString DbfTable::tableName() const
{
    return QFileInfo(m_path).fileName();
}

QString DbfTable::memoFileName() const
{
    // Empty while the table is closed or has no memo fields; the found name may differ in letter
    // case from the table's.
    return m_memo ? m_memo->path() : QString();
}

// ---------------------------------------------------------------- open and close

void DbfTable::openReadOnly()
{
    // Does nothing on an open table, even one open for writing. The flag lives only for this one
    // open call, so a later open() takes the writable path again; it is cleared on failure too.
    if (isOpen())
        return;
    m_forceReadOnly = true;
    try {
        open();
    } catch (...) {
        m_forceReadOnly = false;
        throw;
    }
    m_forceReadOnly = false;
}

void DbfTable::open()
{
    if (isOpen())
        return;
    if (m_path.isEmpty())
        throw TableError(QStringLiteral("No table name given"));
    // The path is converted with Qt's file-name encoding for the POSIX calls.
    const QByteArray native = QFile::encodeName(m_path);
    int fd = -1;
    if (m_forceReadOnly) {
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        m_readOnly = true;
    } else {
        SwapJournal::recover(m_path); // a swap of the table's files that a crash interrupted
        m_readOnly = false;
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        // A file the process may not write, or one on a read-only file system, is opened read-only
        // instead; edits then fail with the read-only error, but the lock taken below is still the
        // exclusive one.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            m_readOnly = true;
        }
    }
    if (fd < 0)
        throw TableError(QStringLiteral("Cannot open the table %1: %2").arg(m_path, fileio::lastError()));
    // The non-blocking flock turns a conflicting lock into a refusal, not a wait: a read-only open
    // shares with other read-only opens, and any other open needs the file alone. Any flock
    // failure is reported as in use.
    if (::flock(fd, (m_forceReadOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ::close(fd);
        throw TableError(QStringLiteral("The table %1 is in use").arg(m_path));
    }
    m_fd = fd;
    // Leftover temporaries are cleared only once the lock is held and only when the table may be
    // written.
    if (!m_forceReadOnly)
        removeLeftoverFiles();
    // A failed read leaves the table closed: descriptor, memo file, records and fields are dropped
    // and the state was never set to Browse.
    try {
        readFile();
    } catch (...) {
        m_memo.reset();
        ::close(m_fd);
        m_fd = -1;
        m_data.clear();
        m_fields.clear();
        throw;
    }
    m_state = State::Browse;
    m_pending.clear();
    // The filter is always compiled anew from its text against the fields just read.
    m_filter = XbaseExpr();
    if (!m_filterText.isEmpty()) {
        // A filter set while the table was closed is checked now; one that does not fit the
        // table's fields fails the open while filtering is on (it would otherwise be ignored
        // without a word), and waits for setFiltered(true) while it is off.
        try {
            m_filter = compileFilter(m_filterText);
        } catch (const TableError &) {
            if (m_filtered) {
                abandon();
                throw;
            }
        }
    }
    // No index is open yet, so this is the first visible record in record order, or none
    // (moveTo(-1)) when every record is deleted or filtered out; bof is set as first() does.
    m_cur = 0;
    m_pos = -1;
    int p = -1;
    try {
        p = seek(0, 1); // the filter may fail on a record (a division by zero)
    } catch (...) {
        abandon();
        throw;
    }
    moveTo(p);
    m_bof = true;
    // The after-scroll callback runs once the table is positioned.
    scrolled();
}

// Temporary files of a create, pack or restructure that a kill interrupted before its swap (or
// a journal that was never put in place) are cleared once the table is locked: every swap that
// can still finish has been finished by SwapJournal::recover, and no other handle can be
// writing such files while this one holds the table.
void DbfTable::removeLeftoverFiles() const
{
    for (const char *tag : {"~nw", "~pk", "~rs"}) {
        const QString tmp = sibling(m_path, QLatin1String(tag));
        const QString tmpMemo = withExtension(tmp, QStringLiteral("FPT"));
        QFile::remove(tmp);
        QFile::remove(tmpMemo);
        // The temporary files of the table's and the memo file's first writes, when the kill
        // came while they were being created, and the dictionary a restructure writes with the
        // table.
        RemoveStaleTemporaries(tmp);
        RemoveStaleTemporaries(tmpMemo);
        const QString tmpDictionary = withExtension(tmp, QStringLiteral("STR"));
        QFile::remove(tmpDictionary);
        RemoveStaleTemporaries(tmpDictionary);
    }
    QFile::remove(SwapJournal::journalPath(m_path) + QStringLiteral(".tmp"));
}

void DbfTable::readFile()
{
    // The revision grows first, so a walk started before a reread stops even when the reread
    // fails.
    ++m_revision;
    m_warning.clear();
    struct stat st {
    };
    if (::fstat(m_fd, &st) != 0)
        throw TableError(QStringLiteral("Cannot read the table %1: %2").arg(m_path, fileio::lastError()));
    const qint64 size = st.st_size;
    const auto damaged = [this](const QString &why) {
        return TableError(QStringLiteral("The table %1 is damaged: %2").arg(m_path, why));
    };
    char head[32];
    // A file shorter than the 32-byte prefix, or one whose prefix cannot be read, is refused as no
    // table at all.
    if (size < 32 || !preadAll(m_fd, head, 32, 0))
        throw TableError(QStringLiteral("%1 is not a table: the file is too short").arg(m_path));
    m_version = static_cast<unsigned char>(head[0]);
    if (!knownVersion(m_version))
        throw TableError(QStringLiteral("%1 is not a table of a known kind (version byte 0x%2)")
                             .arg(m_path)
                             .arg(int(m_version), 2, 16, QLatin1Char('0')));
    // Count, header length and record length are little-endian at bytes 4, 8 and 10. The header
    // must hold at least the prefix and the end mark (33 bytes) and fit the file; a record needs
    // its deletion byte and at least one byte of fields.
    m_count = le32(head + 4);
    m_headerLen = le16(head + 8);
    m_recLen = le16(head + 10);
    if (m_headerLen < 33 || m_headerLen > size)
        throw damaged(QStringLiteral("the header length is wrong"));
    if (m_recLen < 2)
        throw damaged(QStringLiteral("the record length is wrong"));
    // The whole header stays in m_header; writeHeaderCounts and rewrite change it in place.
    m_header.resize(m_headerLen);
    if (!preadAll(m_fd, m_header.data(), m_headerLen, 0))
        throw damaged(QStringLiteral("the header cannot be read"));

    m_fields.clear();
    m_systemFields.clear();
    m_nullFlagsOffset = -1;
    // The code page of the texts (header byte 29); 0 means none was named: Windows ANSI.
    const unsigned char mark = static_cast<unsigned char>(m_header.at(29));
    m_codePage = &CodePage::forMark(mark);
    if (!CodePage::knownMark(mark))
        m_warning =
            QStringLiteral(
                "The table %1 names an unknown code page (mark 0x%2): its texts are read as Windows ANSI")
                .arg(m_path)
                .arg(int(mark), 2, 16, QLatin1Char('0'));
    // dBASE 7 describes each field in 48 bytes (a 32-byte name) after a 68-byte header.
    const bool level7 = dbase7();
    const int first = level7 ? 68 : 32;
    const int descSize = level7 ? 48 : 32;
    const int nameSize = level7 ? 32 : 11;
    int offset = 1;
    bool needMemo = false;
    // The field list ends at the 0x0D mark or at the end of the header; a descriptor that crosses
    // the end, or a 256th field, marks the table as damaged.
    for (int i = 0;; ++i) {
        const int at = first + descSize * i;
        if (at >= m_headerLen || m_header.at(at) == '\r')
            break;
        if (at + descSize > m_headerLen)
            throw damaged(QStringLiteral("the field list is cut short"));
        if (i >= 255)
            throw damaged(QStringLiteral("too many fields"));
        const char *d = m_header.constData() + at;
        FieldDef f;
        f.name = decodeName(d, nameSize, *m_codePage);
        // Type letter, length and decimals sit at bytes 11, 16 and 17 of a 32-byte descriptor and
        // at 32, 33 and 34 of a dBASE 7 one. The letter is upper-cased, so 'n' reads as 'N'.
        const char *t = d + (level7 ? 32 : 11);
        f.dbfType = char(QChar::fromLatin1(t[0]).toUpper().toLatin1());
        f.length = static_cast<unsigned char>(t[level7 ? 1 : 5]);
        f.decimals = static_cast<unsigned char>(t[level7 ? 2 : 6]);
        f.flags = isFoxProVersion(m_version) ? static_cast<unsigned char>(d[18]) : 0;
        // Offsets are summed from the lengths in field order, not read from the descriptors, and
        // the fields must fit inside the record length; bytes left after the last field are
        // allowed.
        f.offset = offset;
        f.type = FieldTypeOf(f.dbfType, f.length, f.decimals, f.flags, m_version);
        if (level7 && (f.dbfType == '@' || f.dbfType == 'T'))
            f.type = FieldType::Unknown; // dBASE 7 time stamps are not read
        if (f.length == 0)
            throw damaged(QStringLiteral("field %1 has length 0").arg(i + 1));
        offset += f.length;
        if (offset > m_recLen)
            throw damaged(QStringLiteral("the fields do not fit the record length"));
        // System fields (flag bit 0x01 or letter '0') take record space but go to m_systemFields
        // and are never seen as fields. A field of unknown type is refused unless it is a system
        // field or a varbinary ('Q').
        const bool system = (f.flags & 0x01) != 0 || f.dbfType == '0';
        // A varbinary field has no kind of its own: it is read as bytes, and copied as text.
        if (!system && f.type == FieldType::Unknown && f.dbfType != 'Q')
            throw TableError(QStringLiteral("The table %1 has a field of an unsupported type '%2'")
                                 .arg(m_path, QString(QLatin1Char(f.dbfType))));
        if (!system) {
            // Fixed-size types must have their sizes; a 'B' field is held to 8 bytes only for the
            // FoxPro version bytes other than 0xF5 and 0xFB. Memo pointers are 4 bytes (binary) or
            // 10 (digits), numbers at most 50, and a varchar or varbinary needs at least 2, its
            // last byte being where a shorter value's length goes.
            int want = 0;
            switch (f.dbfType) {
            case 'I':
            case '+':
                want = 4;
                break;
            case 'L':
                want = 1;
                break;
            case 'D':
            case 'T':
            case '@':
            case 'Y':
            case 'O':
                want = 8;
                break;
            case 'B':
                want = isFoxProVersion(m_version) && m_version != 0xF5 && m_version != 0xFB ? 8 : 0;
                break;
            default:
                break;
            }
            if (f.isMemo() && f.length != 4 && f.length != 10)
                throw damaged(QStringLiteral("memo field %1 has length %2").arg(f.name).arg(f.length));
            if (want && f.length != want)
                throw damaged(QStringLiteral("field %1 has length %2").arg(f.name).arg(f.length));
            if ((f.dbfType == 'N' || f.dbfType == 'F') && f.length > 50)
                throw damaged(QStringLiteral("numeric field %1 has length %2").arg(f.name).arg(f.length));
            if ((f.dbfType == 'V' || f.dbfType == 'Q') && f.length < 2)
                throw damaged(QStringLiteral("field %1 has length %2").arg(f.name).arg(f.length));
            if (f.name.isEmpty())
                throw damaged(QStringLiteral("field %1 has no name").arg(i + 1));
            needMemo = needMemo || f.isMemo();
            m_fields.append(f);
        } else {
            m_systemFields.push_back(f);
        }
    }
    // Visual FoxPro's null flags: one bit, in field order, for each varchar or varbinary field
    // (set when the value is shorter than the field) and then for each field that may be null.
    for (const FieldDef &sf : m_systemFields) {
        // Only the system field named _NullFlags (in any case) carries the bits; the first one
        // found is used.
        if (sf.name.compare(QStringLiteral("_NullFlags"), Qt::CaseInsensitive) != 0)
            continue;
        m_nullFlagsOffset = sf.offset;
        int bit = 0;
        // Bits are given per field, in field order: a varchar or varbinary field takes the next
        // bit for "shorter than the field", then, when its flag 0x02 is set, the next one for
        // null. Example: a nullable 'V' field and then a nullable 'N' field get varBit 0, nullBit
        // 1 and nullBit 2. All bits must fit the _NullFlags field's bytes.
        for (FieldDef &f : m_fields) {
            if (f.dbfType == 'V' || f.dbfType == 'Q')
                f.varBit = bit++;
            if (f.flags & 0x02)
                f.nullBit = bit++;
        }
        if (bit > sf.length * 8)
            throw damaged(QStringLiteral("the null flags field is too short"));
        break;
    }
    if (m_fields.isEmpty())
        throw damaged(QStringLiteral("it has no fields"));
    qint64 dataBytes = qint64(m_count) * m_recLen;
    if (qint64(m_headerLen) + dataBytes > size) {
        // The file ends inside a record (a writer stopped half-way): the whole records open, and
        // the cut is reported. The next post writes the header's count anew.
        const quint32 whole = quint32((size - m_headerLen) / m_recLen);
        if (!m_warning.isEmpty())
            m_warning += QLatin1Char('\n');
        m_warning += QStringLiteral("The table %1 is cut short: %2 records announced, %3 whole records read")
                         .arg(m_path)
                         .arg(m_count)
                         .arg(whole);
        m_count = whole;
        dataBytes = qint64(m_count) * m_recLen;
    }
    // The whole record area is read into memory in one read; PreferHugePages is called on the
    // buffer before it is filled.
    m_data.resize(qsizetype(dataBytes));
    PreferHugePages(m_data.data(), size_t(dataBytes));
    if (dataBytes > 0 && !preadAll(m_fd, m_data.data(), dataBytes, m_headerLen))
        throw damaged(QStringLiteral("the records cannot be read"));

    // A table without memo fields gets no memo file, even when one lies beside it.
    m_memo.reset();
    if (needMemo) {
        // The kind the version suggests is tried first (FPT for the FoxPro version bytes, DBT
        // otherwise), then the other kind; base and extension match in any letter case. The memo
        // file is opened for writing unless the table is read-only.
        const bool fox = isFoxProVersion(m_version);
        QString memoPath = findCompanion(m_path, fox ? QStringLiteral("FPT") : QStringLiteral("DBT"), true);
        MemoFile::Kind kind = fox ? MemoFile::Kind::Fpt : MemoFile::Kind::Dbt;
        if (memoPath.isEmpty()) {
            memoPath = findCompanion(m_path, fox ? QStringLiteral("DBT") : QStringLiteral("FPT"), true);
            kind = fox ? MemoFile::Kind::Dbt : MemoFile::Kind::Fpt;
        }
        if (memoPath.isEmpty())
            throw TableError(QStringLiteral("The memo file of the table %1 is missing").arg(m_path));
        m_memo = std::make_unique<MemoFile>();
        m_memo->open(memoPath, kind, !m_readOnly);
        // Walks, copies and packs read the memos in the order they are stored.
        m_memo->setReadAhead(256 * 1024);
    }
}

// Finishes what is open before releasing: an edit is posted, waiting bulk records and batch edits
// are written, and a changed index is saved. When one of these writes fails, the edit is dropped,
// the table released anyway and the error passed on, so the table is closed in both cases.
void DbfTable::close()
{
    if (!isOpen())
        return;
    try {
        browseMode();
        if (m_bulk)
            endBulkAppend();
        if (m_batchEdits)
            endBatchEdits();
    } catch (...) {
        if (!isOpen())
            throw; // a failed bulk write closed it already
        cancel();
        closeIndexes();
        abandon();
        throw;
    }
    closeIndexes();
    abandon();
}

// Releases the table without writing anything: the index is dropped, waiting bulk records and
// edits are lost, and the record memory is given back (squeeze). The path, the filter text and the
// filtered flag stay for the next open.
void DbfTable::abandon()
{
    ++m_revision;
    m_index.reset();
    m_memo.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
    m_buf.clear();
    m_bulk = false;
    m_bulkRecords.clear();
    m_batchEdits = false;
    m_editedRecords.clear();
    m_data.clear();
    m_data.squeeze();
    m_fields.clear();
    m_systemFields.clear();
    m_warning.clear();
    m_state = State::Inactive;
    m_cur = 0;
    m_pos = -1;
    m_eof = m_bof = true;
}

// ---------------------------------------------------------------- fields

const FieldDef &DbfTable::field(int i) const
{
    checkField(i);
    return m_fields.at(i);
}

// Names compare trimmed and without regard to case; the first match wins, -1 when none.
int DbfTable::fieldIndex(const QString &name) const
{
    const QString n = name.trimmed();
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList DbfTable::fieldNames() const
{
    QStringList out;
    for (const FieldDef &f : m_fields)
        out << f.name;
    return out;
}

int DbfTable::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw TableError(QStringLiteral("Field %1 not found").arg(name));
    return i;
}

void DbfTable::requireOpen() const
{
    if (!isOpen())
        throw TableError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DbfTable::requireEditing() const
{
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        throw TableError(QStringLiteral("Dataset not in edit or insert mode"));
}

void DbfTable::checkField(int field) const
{
    if (field < 0 || field >= m_fields.size())
        throw TableError(QStringLiteral("Field index %1 out of range").arg(field));
}

// ---------------------------------------------------------------- navigation

int DbfTable::positionCount() const
{
    // Positions are places in the current order: with an index, the entries of its order, as many
    // as it holds; without one, position p is record p + 1.
    return m_index ? int(m_index->order().size()) : int(m_count);
}

int DbfTable::recordAtPosition(int pos) const
{
    // No range check: callers stay within 0 to positionCount() - 1.
    return m_index ? m_index->order()[size_t(pos)] : pos + 1;
}

int DbfTable::positionOfRecord(int recNo) const
{
    // -1 for a record number outside the table; inside it, the index's answer, or recNo - 1
    // without an index.
    if (recNo < 1 || recNo > int(m_count))
        return -1;
    return m_index ? m_index->positionOf(recNo) : recNo - 1;
}

const char *DbfTable::recordData(int recNo) const
{
    // Record recNo (1-based) starts (recNo - 1) × record length bytes into m_data, which holds no
    // header.
    return m_data.constData() + qint64(recNo - 1) * m_recLen;
}

// A record is visible when it is not marked deleted and, with filtering on and a filter set, the
// filter holds. The bound form reads the record bytes directly and answers 1, 0 or -1 for
// undecided; only an undecided record goes through the full evaluator on a Context.
bool DbfTable::visible(int recNo) const
{
    const char *rec = recordData(recNo);
    if (rec[0] == '*')
        return false;
    if (m_filtered && !m_filter.isNull()) {
        if (m_filter.isBound()) {
            const int r = m_filter.testRecord(rec, recNo);
            if (r >= 0)
                return r == 1;
        }
        const Context ctx(*this, rec, recNo, nullptr);
        return m_filter.isTrue(ctx);
    }
    return true;
}

namespace
{
// How many positions ahead of the tested one a record is prefetched.
constexpr int kPrefetchAhead = 16;
}

// The first two cache lines of a record (the fields filters read most) are fetched ahead.
void DbfTable::prefetchRecord(int recNo) const
{
    const char *rec = recordData(recNo);
    __builtin_prefetch(rec);
    if (m_recLen > 64)
        __builtin_prefetch(rec + 64);
}

// Scans from fromPos in steps of step (1 or -1) and returns the first visible position, or -1 once
// it runs off either end; fromPos may already lie outside. The cost grows with the hidden records
// passed over, and the filter may throw from inside the scan.
int DbfTable::seek(int fromPos, int step) const
{
    const int n = positionCount();
    for (int p = fromPos; p >= 0 && p < n; p += step) {
        const int ahead = p + kPrefetchAhead * step;
        if (ahead >= 0 && ahead < n)
            prefetchRecord(recordAtPosition(ahead));
        if (visible(recordAtPosition(p)))
            return p;
    }
    return -1;
}

// The cached position is trusted only while it still names the current record; otherwise it is
// looked up again and cached. -1 when there is no current record or the order does not hold it.
int DbfTable::currentPosition()
{
    if (m_cur == 0)
        return -1;
    if (m_pos >= 0 && m_pos < positionCount() && recordAtPosition(m_pos) == m_cur)
        return m_pos;
    m_pos = positionOfRecord(m_cur);
    return m_pos;
}

// A negative position leaves no current record, with both edges set; callers add bof or eof as
// their move needs.
void DbfTable::moveTo(int pos)
{
    if (pos < 0) {
        m_cur = 0;
        m_pos = -1;
        m_eof = m_bof = true;
        return;
    }
    m_pos = pos;
    m_cur = recordAtPosition(pos);
    m_eof = m_bof = false;
}

void DbfTable::scrolled()
{
    if (m_afterScroll)
        m_afterScroll();
}

// Posts an open edit or insert, so a move never loses it; a failing post throws and the move does
// not happen.
void DbfTable::browseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void DbfTable::first()
{
    requireOpen();
    browseMode();
    // The first visible record, with bof set even when one was found.
    moveTo(seek(0, 1));
    m_bof = true;
    scrolled();
}

void DbfTable::last()
{
    requireOpen();
    browseMode();
    // The last visible record, with eof set even when one was found.
    moveTo(seek(positionCount() - 1, -1));
    m_eof = true;
    scrolled();
}

void DbfTable::next()
{
    step(1);
}

void DbfTable::prior()
{
    step(-1);
}

// One record on in the current order (direction 1) or back (-1). At the end there is no move and
// no scroll callback; eof (or bof) is set instead.
void DbfTable::step(int direction)
{
    requireOpen();
    browseMode();
    // With no current record the move only sets the edge flag.
    bool &edge = direction > 0 ? m_eof : m_bof;
    if (m_cur == 0) {
        edge = true;
        return;
    }
    const int p = currentPosition(); // -1: the current record is not in the order
    // A current record that the order does not hold restarts the scan at the order's first
    // position (forward) or last (backward).
    const int from = p >= 0 ? p + direction : direction > 0 ? 0 : positionCount() - 1;
    const int np = seek(from, direction);
    if (np < 0) {
        edge = true;
        return;
    }
    moveTo(np);
    scrolled();
}

// Moves by record number to any record of the table, deleted, filtered out or left out by the
// index alike; the position is found later, when a step needs it.
void DbfTable::go(int recNo)
{
    requireOpen();
    browseMode();
    if (recNo < 1 || recNo > int(m_count))
        throw TableError(QStringLiteral("Record %1 does not exist").arg(recNo));
    m_cur = recNo;
    m_pos = -1;
    m_eof = m_bof = false;
    scrolled();
}

namespace
{
// Below this many records per worker a count stays on the calling thread; a parallel count
// hands out stretches of this many positions.
constexpr int kCountPerWorker = 32768;
constexpr int kCountStretch = 4096;
} // namespace

// Counts the visible records among positions from to to - 1. A bound logical filter counts the
// whole stretch in one call; otherwise each record is tested in the loop. Records the bound form
// cannot decide go to general when it is given, for the caller to evaluate on its own thread, and
// are evaluated here with visible otherwise.
int DbfTable::countPositions(int from, int to, std::vector<int> *general) const
{
    const bool test = m_filtered && !m_filter.isNull();
    const bool bound = test && m_filter.isBound();
    if (bound && m_filter.resultKind() == XValue::Logical) {
        std::vector<int> undecided;
        int n =
            m_filter.countRecords(m_data.constData(), m_recLen, m_index ? m_index->order().data() : nullptr,
                                  from, to, general ? *general : undecided);
        for (int recNo : undecided)
            n += visible(recNo) ? 1 : 0;
        return n;
    }
    int n = 0;
    for (int p = from; p < to; ++p) {
        // The records are far larger than a cache line: the next ones are fetched while this one
        // is tested.
        if (p + kPrefetchAhead < to)
            prefetchRecord(recordAtPosition(p + kPrefetchAhead));
        const int recNo = recordAtPosition(p);
        const char *rec = recordData(recNo);
        if (rec[0] == '*')
            continue;
        if (!test) {
            ++n;
            continue;
        }
        // Without a bound form r is -1, so every record goes to general or to visible.
        const int r = bound ? m_filter.testRecord(rec, recNo) : -1;
        if (r >= 0)
            n += r;
        else if (general)
            general->push_back(recNo); // left to the full evaluator, on the calling thread
        else
            n += visible(recNo) ? 1 : 0;
    }
    return n;
}

int DbfTable::count() const
{
    requireOpen();
    const int total = positionCount();
    const bool test = m_filtered && !m_filter.isNull();
    // A filter the bound form evaluates (or none) is counted on every usable CPU: the order is
    // cut into stretches that the calling thread and the workers take in turn, so a worker that
    // starts late takes fewer. Records the bound form cannot decide are evaluated afterwards here,
    // in order, as the full evaluator may read memos and report errors.
    const int workers = !test || m_filter.isBound() ? qMin(UsableCpuCount(), total / kCountPerWorker) : 1;
    if (workers < 2)
        return countPositions(0, total, nullptr);
    const int stretches = (total + kCountStretch - 1) / kCountStretch;
    // Each stretch has its own count and its own list of undecided records, so no two threads
    // write the same element; next hands out the stretch indexes.
    std::vector<int> counts(static_cast<size_t>(stretches), 0);
    std::vector<std::vector<int>> general(static_cast<size_t>(stretches));
    std::atomic<int> next{0};
    const auto take = [&] {
        for (int i = next++; i < stretches; i = next++) {
            const int from = i * kCountStretch;
            counts[size_t(i)] = countPositions(from, qMin(total, from + kCountStretch), &general[size_t(i)]);
        }
    };
    {
        std::vector<std::thread> pool;
        pool.reserve(size_t(workers - 1));
        for (int w = 1; w < workers; ++w)
            pool.emplace_back(take);
        // The calling thread takes stretches too and then waits for every worker; count is const
        // and nothing on this path changes m_data or the filter while the workers read them.
        take();
        for (std::thread &t : pool)
            t.join();
    }
    // Undecided records are evaluated on the calling thread in stretch order, which is position
    // order.
    int n = 0;
    for (int i = 0; i < stretches; ++i) {
        n += counts[size_t(i)];
        for (int recNo : general[size_t(i)]) {
            const Context ctx(*this, recordData(recNo), recNo, nullptr);
            n += m_filter.isTrue(ctx) ? 1 : 0;
        }
    }
    return n;
}

bool DbfTable::isDeleted() const
{
    // While editing this reads the edit buffer's mark; false with no current record.
    const char *rec = currentRecord();
    return rec && rec[0] == '*';
}

// ---------------------------------------------------------------- values

const char *DbfTable::currentRecord() const
{
    // During an edit or insert the edit buffer is the current record, so reads see the values set
    // so far; an insert has no stored record yet.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buf.constData();
    if (m_cur == 0)
        return nullptr;
    return recordData(m_cur);
}

// A 4-byte pointer is binary little-endian; a 10-byte one is decimal digits with blanks around
// them. Example: "       123" gives block 123, all blanks give 0 (no memo). Digits that do not
// parse, or a value above 32 bits, mark the table as damaged.
quint32 DbfTable::memoPointer(const char *record, const FieldDef &f, int recNo) const
{
    const char *p = record + f.offset;
    if (f.length == 4)
        return le32(p);
    QByteArray digits = QByteArray(p, f.length).trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFULL)
        throw TableError(QStringLiteral("The table %1 is damaged: bad memo pointer in field %2 of record %3")
                             .arg(m_path, f.name)
                             .arg(recNo));
    return quint32(v);
}

// The digit form is right-aligned in blanks: block 123 in 10 bytes is seven blanks and "123";
// block 0 is all blanks, which memoPointer reads back as 0.
void DbfTable::setMemoPointer(char *record, const FieldDef &f, quint32 block) const
{
    char *p = record + f.offset;
    if (f.length == 4) {
        putLe32(p, block);
        return;
    }
    const QByteArray digits = block == 0 ? QByteArray() : QByteArray::number(block);
    std::memset(p, ' ', size_t(f.length));
    std::memcpy(p + f.length - digits.size(), digits.constData(), size_t(digits.size()));
}

// A non-memo field gives its raw record bytes; block 0, or no memo file, gives an empty array. The
// memo file is read on every call.
QByteArray DbfTable::memoAt(const char *record, int recNo, int field) const
{
    const FieldDef &f = m_fields.at(field);
    if (!f.isMemo())
        return QByteArray(record + f.offset, f.length);
    const quint32 block = memoPointer(record, f, recNo);
    if (block == 0 || !m_memo)
        return {};
    return m_memo->read(block);
}

// Like memoAt, but adds to out, so a caller can gather several documents in one buffer; nothing is
// added for block 0.
void DbfTable::appendMemoAt(const char *record, int recNo, int field, QByteArray &out) const
{
    const FieldDef &f = m_fields.at(field);
    if (!f.isMemo()) {
        out.append(record + f.offset, f.length);
        return;
    }
    const quint32 block = memoPointer(record, f, recNo);
    if (block != 0 && m_memo)
        m_memo->readAppend(block, out);
}

// 0 also for a non-memo field and when no memo file is open.
quint32 DbfTable::memoBlockAt(const char *record, int recNo, int field) const
{
    const FieldDef &f = m_fields.at(field);
    return f.isMemo() && m_memo ? memoPointer(record, f, recNo) : 0;
}

// Without a memo file out is emptied; otherwise MemoFile::readShared fills it.
void DbfTable::readMemoShared(quint32 block, QByteArray &out) const
{
    if (!m_memo) {
        out.resize(0);
        return;
    }
    m_memo->readShared(block, out);
}

// Typed value of one field of the given record bytes: an invalid QVariant for a null (a set null
// bit, blank numbers, unset logicals, blank dates), and a TableError naming field, record and
// table for bytes that do not parse.
QVariant DbfTable::valueAt(const char *record, int recNo, int field) const
{
    const FieldDef &f = m_fields.at(field);
    const char *p = record + f.offset;
    const auto bad = [&](const QByteArray &raw) {
        return TableError(QStringLiteral("Invalid value \"%1\" in field %2 of record %3 of %4")
                              .arg(decodeText(raw), f.name)
                              .arg(recNo)
                              .arg(m_path));
    };
    if (f.nullBit >= 0 && flagBit(record, f.nullBit))
        return {};
    switch (f.dbfType) {
    case 'C': {
        // Trailing blanks and NULs are cut here, unlike the expression context, which keeps a
        // character field's blanks.
        qsizetype n = f.length;
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
            --n;
        return decodeText(QByteArrayView(p, n));
    }
    case 'V':
    case 'Q': {
        // A shorter value keeps its length in the field's last byte; a full one fills the field.
        qsizetype n = f.length;
        // Example: a 10-byte field holding "abc" has its bit set and 3 in byte 9, giving 3 bytes;
        // the length is capped at 9, so a larger byte cannot reach past the field.
        if (f.varBit >= 0 && flagBit(record, f.varBit))
            n = qMin<qsizetype>(quint8(p[f.length - 1]), f.length - 1);
        if (f.dbfType == 'Q')
            return QByteArray(p, n);
        return decodeText(QByteArrayView(p, n));
    }
    case 'I':
    case '+':
        // Example: stored 80 00 00 01 reads as 1, 7F FF FF FF as -1.
        if (dbase7()) // big-endian with the sign bit flipped
            return int(qint32(be32(p) ^ 0x80000000u));
        return int(qint32(le32(p)));
    case 'L':
        // Any other byte (a blank or '?') is an unset logical and reads as null.
        switch (*p) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        default:
            return {};
        }
    case 'N':
    case 'F': {
        const QByteArray raw = QByteArray(p, f.length).trimmed();
        // A field of blanks, or one made only of '*', reads as null; a decimal comma is read as a
        // point, so " 12,50" gives 12.5.
        if (raw.isEmpty() || raw.count('*') == raw.size())
            return {};
        bool ok = false;
        QByteArray num = raw;
        num.replace(',', '.');
        const double v = num.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw bad(raw);
        // Integer-typed numeric fields give an int when the value is whole and within 32 bits, and
        // a double otherwise.
        if (f.type == FieldType::SmallInt || f.type == FieldType::Integer)
            return v == std::trunc(v) && std::fabs(v) < 2147483648.0 ? QVariant(int(v)) : QVariant(v);
        return v;
    }
    case 'B':
        // A 'B' field is a double only when its type is Float; otherwise it falls through to the
        // memo path below.
        if (f.type == FieldType::Float) {
            double v;
            std::memcpy(&v, p, 8);
            return v;
        }
        break;
    case 'O':
        return dbase7Double(p);
    // Currency is a 64-bit integer of ten-thousandths: 125000 reads as 12.5.
    case 'Y': {
        qint64 v;
        std::memcpy(&v, p, 8);
        return double(v) / 10000.0;
    }
    case 'D': {
        const QByteArray raw(p, 8);
        // Blanks or all zeros read as null; other bytes must be digits of a valid year, month and
        // day, or the value throws.
        if (raw.trimmed().isEmpty() || raw == "00000000")
            return {};
        bool ok1, ok2, ok3;
        const int y = raw.left(4).toInt(&ok1), m = raw.mid(4, 2).toInt(&ok2), d = raw.mid(6, 2).toInt(&ok3);
        const QDate date(y, m, d);
        if (!(ok1 && ok2 && ok3) || !date.isValid())
            throw bad(raw);
        return date;
    }
    case 'T':
    case '@': {
        // Julian day, then milliseconds of the day, both little-endian; day 0 reads as null.
        const quint32 day = le32(p), ms = le32(p + 4);
        if (day == 0)
            return {};
        return dateTimeFromJulian(day, ms);
    }
    default:
        break;
    }
    // Memo and blob fields reach here: blobs give their bytes, memos text in the table's code
    // page. Any other field gives an invalid value.
    if (f.isMemo()) {
        const QByteArray data = memoAt(record, recNo, field);
        if (f.type == FieldType::Blob)
            return data;
        return decodeText(data);
    }
    return {};
}

// Bit number bit of the _NullFlags field, counted from the lowest bit of its first byte; false
// when the table has no such field. Example: bit 10 is bit 2 of the second byte.
bool DbfTable::flagBit(const char *record, int bit) const
{
    return m_nullFlagsOffset >= 0 && (quint8(record[m_nullFlagsOffset + bit / 8]) >> (bit % 8)) & 1;
}

// Does nothing without a null flags field or for bit -1, so callers pass a field's varBit or
// nullBit unchecked.
void DbfTable::setFlagBit(char *record, int bit, bool on) const
{
    if (m_nullFlagsOffset < 0 || bit < 0)
        return;
    char &byte = record[m_nullFlagsOffset + bit / 8];
    byte = on ? char(quint8(byte) | (1u << (bit % 8))) : char(quint8(byte) & ~(1u << (bit % 8)));
}

// Encodes in the table's code page and refuses any character it lacks, naming the character and
// its code point in at least four uppercase hex digits.
QByteArray DbfTable::encodeText(const QString &text, const QString &fieldName) const
{
    QByteArray out;
    QChar bad;
    if (!m_codePage->encode(text, out, &bad))
        throw TableError(
            QStringLiteral("The character \"%1\" (U+%2) cannot be stored in the field %3: the table's "
                           "code page %4 has no such character")
                .arg(QString(bad))
                .arg(QString::number(bad.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(fieldName, m_codePage->name()));
    return out;
}

// Checks in order: a pending memo edit decides first (empty means null), then the null bit, then a
// memo pointer of 0; a character field is otherwise never null, and any other field is null when
// valueAt gives no value.
bool DbfTable::isNull(int field) const
{
    requireOpen();
    checkField(field);
    const char *rec = currentRecord();
    if (!rec)
        return true;
    const FieldDef &f = m_fields.at(field);
    if (m_pending.contains(field))
        return m_pending.value(field).isEmpty();
    if (f.nullBit >= 0 && flagBit(rec, f.nullBit))
        return true;
    if (f.isMemo())
        return memoPointer(rec, f, m_cur) == 0;
    if (f.type == FieldType::String)
        return false;
    return !valueAt(rec, m_cur, field).isValid();
}

// A pending memo is shown as it will be posted: bytes for a blob, decoded text for a memo.
QVariant DbfTable::value(int field) const
{
    requireOpen();
    checkField(field);
    const char *rec = currentRecord();
    if (!rec)
        return {};
    if (m_pending.contains(field)) {
        const QByteArray &data = m_pending[field];
        return m_fields.at(field).type == FieldType::Blob ? QVariant(data) : QVariant(decodeText(data));
    }
    return valueAt(rec, m_cur, field);
}

QString DbfTable::text(int field) const
{
    return tabletext::valueText(value(field));
}

// Raw bytes of a field: a varchar gives its value encoded again in the code page, a varbinary its
// bytes; a character field loses trailing blanks only (NULs stay), other fixed fields give all
// their bytes, and memo fields their memo.
QByteArray DbfTable::blob(int field) const
{
    requireOpen();
    checkField(field);
    const char *rec = currentRecord();
    if (!rec)
        return {};
    if (m_pending.contains(field))
        return m_pending.value(field);
    const FieldDef &f = m_fields.at(field);
    if (f.dbfType == 'V' || f.dbfType == 'Q') {
        const QVariant v = valueAt(rec, m_cur, field);
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : encodeText(v.toString(), f.name);
    }
    if (!f.isMemo()) {
        qsizetype n = f.length;
        const char *p = rec + f.offset;
        if (f.type == FieldType::String)
            while (n > 0 && p[n - 1] == ' ')
                --n;
        return QByteArray(p, n);
    }
    return memoAt(rec, m_cur, field);
}

// Writes value into the field's bytes in record (an edit buffer or a blank record) in the stored
// form, throwing TableError for values the field cannot take. Null is an invalid or null QVariant;
// for most non-text fields blank text counts as null too. The null bit is set or cleared first,
// from null alone.
void DbfTable::storeValue(char *record, const FieldDef &f, const QVariant &value)
{
    char *p = record + f.offset;
    const bool null = !value.isValid() || value.isNull();
    // Text of the value for text fields and messages: logicals, doubles and dates in the tabletext
    // forms, byte arrays decoded in the table's code page.
    const auto textOf = [&]() -> QString {
        switch (value.typeId()) {
        case QMetaType::Bool:
            return tabletext::boolText(value.toBool());
        case QMetaType::Double:
        case QMetaType::Float:
            return tabletext::floatText(value.toDouble());
        case QMetaType::QDate:
            return tabletext::dateText(value.toDate());
        case QMetaType::QByteArray:
            return decodeText(value.toByteArray());
        default:
            return value.toString();
        }
    };
    if (f.nullBit >= 0)
        setFlagBit(record, f.nullBit, null);
    const auto bad = [&]() {
        return TableError(
            QStringLiteral("\"%1\" is not a valid value for the field %2").arg(textOf(), f.name));
    };
    // Numbers come from logicals as 1 or 0, from strings and byte arrays by parsing their trimmed
    // text, and from other types through QVariant; anything that does not convert throws the
    // field's error.
    const auto number = [&]() -> double {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            bool ok = false;
            const double d = textOf().trimmed().toDouble(&ok);
            if (!ok)
                throw bad();
            return d;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw bad();
        return d;
    };
    // The bytes of a text that fit the field: a multi-byte character is never cut in half.
    const auto fitted = [&](QString text) {
        QByteArray bytes = encodeText(text, f.name);
        // Only a multi-byte code page drops whole characters; with a single-byte one the bytes are
        // just truncated. Example: a 5-byte field and three two-byte characters make 6 bytes, one
        // character is dropped, 4 bytes remain.
        while (bytes.size() > f.length && !m_codePage->singleByte() && !text.isEmpty()) {
            text.chop(1);
            bytes = encodeText(text, f.name);
        }
        bytes.truncate(f.length);
        return bytes;
    };
    switch (f.dbfType) {
    case 'C': {
        // Left-aligned and padded with blanks; null leaves it all blanks.
        std::memset(p, ' ', size_t(f.length));
        if (null)
            return;
        const QByteArray bytes = fitted(textOf());
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case 'V':
    case 'Q': {
        // A varchar is padded with blanks, a varbinary with NULs; a varbinary given bytes keeps
        // them, cut to the field's length, while text goes through the code page.
        std::memset(p, f.dbfType == 'V' ? ' ' : '\0', size_t(f.length));
        QByteArray bytes;
        if (!null)
            bytes = f.dbfType == 'Q' && value.typeId() == QMetaType::QByteArray
                        ? value.toByteArray().left(f.length)
                        : fitted(textOf());
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        // A shorter value records its length in the field's last byte and sets its varBit; a full
        // one clears the bit. Example: "abc" in 10 bytes puts 3 into byte 9. Without a varBit no
        // length is written.
        const bool shorter = bytes.size() < f.length;
        if (shorter && f.varBit >= 0)
            p[f.length - 1] = char(bytes.size());
        setFlagBit(record, f.varBit, shorter);
        return;
    }
    case 'I':
    case '+': {
        // Null or blank text stores 0; in the dBASE 7 form that is 80 00 00 00, which reads back
        // as 0.
        if (null || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())) {
            if (dbase7())
                putBe32(p, 0x80000000u);
            else
                putLe32(p, 0);
            return;
        }
        const double d = number();
        // Values outside the 32-bit range, NaN among them since every comparison with it fails,
        // are refused; the others are rounded to an integer by nearbyint.
        if (!(d >= -2147483648.0 && d <= 2147483647.0))
            throw bad();
        const quint32 v = quint32(qint32(std::nearbyint(d)));
        if (dbase7())
            putBe32(p, v ^ 0x80000000u);
        else
            putLe32(p, v);
        return;
    }
    // Null is a blank byte. Text is accepted as T, TRUE, Y, YES, 1, .T. or F, FALSE, N, NO, 0, .F.
    // in any case; blank text stays unset, anything else throws.
    case 'L': {
        if (null) {
            *p = ' ';
            return;
        }
        if (value.typeId() == QMetaType::Bool) {
            *p = value.toBool() ? 'T' : 'F';
            return;
        }
        const QString t = textOf().trimmed().toUpper();
        if (t.isEmpty())
            *p = ' ';
        else if (t == u"T" || t == u"TRUE" || t == u"Y" || t == u"YES" || t == u"1" || t == u".T.")
            *p = 'T';
        else if (t == u"F" || t == u"FALSE" || t == u"N" || t == u"NO" || t == u"0" || t == u".F.")
            *p = 'F';
        else
            throw bad();
        return;
    }
    case 'N':
    case 'F': {
        std::memset(p, ' ', size_t(f.length));
        if (null || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return;
        const double d = number();
        // Fixed decimals, right-aligned: 3.14159 in a 6-byte field with 2 decimals is "  3.14". A
        // value whose text is longer than the field throws instead of being cut.
        QByteArray s = QByteArray::number(d, 'f', f.decimals);
        if (s.size() > f.length)
            throw TableError(QStringLiteral("The value %1 does not fit the field %2").arg(textOf(), f.name));
        std::memcpy(p + f.length - s.size(), s.constData(), size_t(s.size()));
        return;
    }
    case 'B':
    case 'O': {
        // Null or blank text stores 0.0; 'O' uses the sortable dBASE 7 byte form, 'B' the
        // machine's byte order.
        double d = 0;
        if (!null && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            d = number();
        if (f.dbfType == 'O')
            putDbase7Double(p, d);
        else
            std::memcpy(p, &d, 8);
        return;
    }
    case 'Y': {
        qint64 v = 0;
        if (!null && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())) {
            // Stored as ten-thousandths rounded half away from zero: 12.34567 gives 123457. The
            // bound keeps the product inside the 64-bit range.
            const double d = number() * 10000.0;
            if (!(std::fabs(d) < 9.2e18))
                throw bad();
            v = qint64(std::llround(d));
        }
        std::memcpy(p, &v, 8);
        return;
    }
    case 'D': {
        // Null or blank text leave eight blanks, which valueAt reads as null; text is parsed as
        // month/day/year or as eight digits.
        std::memset(p, ' ', 8);
        if (null)
            return;
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else {
            const QString t = textOf().trimmed();
            if (t.isEmpty())
                return;
            date = tabletext::parseDate(t);
        }
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            throw bad();
        const QByteArray s = QStringLiteral("%1%2%3")
                                 .arg(date.year(), 4, 10, QLatin1Char('0'))
                                 .arg(date.month(), 2, 10, QLatin1Char('0'))
                                 .arg(date.day(), 2, 10, QLatin1Char('0'))
                                 .toLatin1();
        std::memcpy(p, s.constData(), 8);
        return;
    }
    case 'T':
    case '@': {
        // Null leaves eight zero bytes (day 0, read back as null). A date alone is stored at
        // midnight; text is a date, optionally followed by a time in H:mm:ss.
        std::memset(p, 0, 8);
        if (null)
            return;
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        else {
            const QString t = textOf().trimmed();
            if (t.isEmpty())
                return;
            const QStringList parts = t.split(u' ', Qt::SkipEmptyParts);
            dt = QDateTime(tabletext::parseDate(parts.value(0)),
                           parts.size() > 1 ? QTime::fromString(parts.value(1), QStringLiteral("H:mm:ss"))
                                            : QTime(0, 0),
                           Qt::UTC);
        }
        // The wall-clock date and time are stored as they are, whatever zone the value carries.
        if (!dt.date().isValid() || !dt.time().isValid())
            throw bad();
        // The Julian day, then milliseconds since midnight; the milliseconds are kept here, and
        // dateTimeFromJulian rounds them to the second when reading.
        putLe32(p, quint32(dt.date().toJulianDay()));
        putLe32(p + 4, quint32(dt.time().msecsSinceStartOfDay()));
        return;
    }
    default:
        return;
    }
}

// Sets a field of the edit buffer, only during an edit or insert of a writable table. A memo value
// is converted to bytes now (text in the table's code page, byte arrays as they are) and kept in
// m_pending until post writes it; its null bit goes into the buffer at once. Every other field is
// stored into the buffer by storeValue.
void DbfTable::setValue(int field, const QVariant &value)
{
    requireEditing();
    checkField(field);
    if (m_readOnly)
        throw TableError(QStringLiteral("The table %1 is read-only").arg(m_path));
    const FieldDef &f = m_fields.at(field);
    if (f.isMemo()) {
        QByteArray bytes;
        if (value.isValid() && !value.isNull()) {
            if (value.typeId() == QMetaType::QByteArray)
                bytes = value.toByteArray();
            else if (value.typeId() == QMetaType::Bool)
                bytes = encodeText(tabletext::boolText(value.toBool()), f.name);
            else if (value.typeId() == QMetaType::Double)
                bytes = encodeText(tabletext::floatText(value.toDouble()), f.name);
            else if (value.typeId() == QMetaType::QDate)
                bytes = encodeText(tabletext::dateText(value.toDate()), f.name);
            else
                bytes = encodeText(value.toString(), f.name);
        }
        if (!m_memo)
            throw TableError(QStringLiteral("The table %1 has no memo file").arg(m_path));
        if (f.nullBit >= 0)
            setFlagBit(m_buf.data(), f.nullBit, !value.isValid() || value.isNull());
        m_pending.insert(field, bytes);
        return;
    }
    storeValue(m_buf.data(), f, value);
}

// An empty text means null for every non-character field; a character field takes it as blanks.
void DbfTable::setText(int field, const QString &text)
{
    checkField(field);
    setValue(field,
             text.isEmpty() && m_fields.at(field).type != FieldType::String ? QVariant() : QVariant(text));
}

// Bytes go to a varbinary as they are, to other non-memo fields as text decoded in the code page,
// and to memo fields as bytes, a null array being passed on as an empty one.
void DbfTable::setBlob(int field, const QByteArray &bytes)
{
    checkField(field);
    if (m_fields.at(field).dbfType == 'Q') {
        setValue(field, QVariant(bytes));
        return;
    }
    if (!m_fields.at(field).isMemo()) {
        setValue(field, decodeText(bytes));
        return;
    }
    setValue(field, QVariant(bytes.isNull() ? QByteArray("") : bytes));
}

// ---------------------------------------------------------------- editing

QByteArray DbfTable::blankRecord() const
{
    // A new record's bytes: all blanks, system fields (the null flags among them) zeroed, memo
    // pointers 0, every other field in the form storeValue writes for null. storeValue sets the
    // null bit for that null, so the bit is cleared after each field; storeValue changes only the
    // record it is given, which is what makes the const_cast harmless to this const method's
    // object.
    QByteArray rec(m_recLen, ' ');
    for (const FieldDef &f : m_systemFields)
        std::memset(rec.data() + f.offset, 0, size_t(f.length));
    auto *self = const_cast<DbfTable *>(this);
    for (const FieldDef &f : m_fields) {
        if (f.isMemo())
            setMemoPointer(rec.data(), f, 0);
        else
            self->storeValue(rec.data(), f, QVariant());
        setFlagBit(rec.data(), f.nullBit, false); // a new record's values are empty, not null
    }
    return rec;
}

// Starts editing a copy of the current record; with no current record it starts an insert instead.
// Called during an edit, it keeps the open one.
void DbfTable::edit()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_readOnly)
        throw TableError(QStringLiteral("The table %1 is read-only").arg(m_path));
    if (m_cur == 0) {
        append();
        return;
    }
    m_buf = QByteArray(recordData(m_cur), m_recLen);
    m_pending.clear();
    m_state = State::Edit;
}

// Posts an open edit first, then starts an insert into a blank buffer; the record gets number
// count + 1 at post. The after-scroll callback runs although no stored record became current.
void DbfTable::append()
{
    requireOpen();
    browseMode();
    if (m_readOnly)
        throw TableError(QStringLiteral("The table %1 is read-only").arg(m_path));
    m_buf = blankRecord();
    m_pending.clear();
    m_state = State::Insert;
    m_eof = m_bof = false;
    scrolled();
}

// Every direct write to the table file goes through here, so records that bulk appends or batch
// edits still hold reach the file before anything written after them.
void DbfTable::writeBytes(qint64 offset, const char *data, qsizetype size)
{
    if (m_bulk || m_batchEdits)
        flushBulk(); // memos and records in their order: what waits goes before
    writeRaw(offset, data, size);
}

// Grows the revision with every write, so running walks stop; a short or failed write throws.
void DbfTable::writeRaw(qint64 offset, const char *data, qsizetype size)
{
    ++m_revision;
    if (!pwriteAll(m_fd, data, size, offset))
        throw TableError(QStringLiteral("Cannot write the table %1: %2").arg(m_path, fileio::lastError()));
}

namespace
{

// The date of the header's last update. QDate::currentDate() reads the time zone each time (a
// file system look-up when TZ is not set), several microseconds that a long run of posts (an
// import, a restructure) would pay per record: the date is taken again once a second.
QDate headerDate()
{
    thread_local QDate date;
    thread_local std::chrono::steady_clock::time_point taken;
    const auto now = std::chrono::steady_clock::now();
    if (!date.isValid() || now - taken >= std::chrono::seconds(1)) {
        date = QDate::currentDate();
        taken = now;
    }
    return date;
}

} // namespace

// Writes header bytes 1 to 7, the update date and the record count, into m_header and into the
// file.
void DbfTable::writeHeaderCounts()
{
    const QDate today = headerDate();
    char h[7];
    h[0] = char(today.year() - 1900);
    h[1] = char(today.month());
    h[2] = char(today.day());
    putLe32(h + 3, m_count);
    std::memcpy(m_header.data() + 1, h, 7);
    writeBytes(1, h, 7);
}

// Writes the edit buffer in this order: memo blocks, the record, then the header's count. An
// insert becomes record count + 1 and is written with a new 0x1A end mark after it; an edit
// overwrites its record in place. m_data is updated at once in both cases, so reads see the posted
// record while a bulk or batch write still waits.
void DbfTable::post()
{
    requireEditing();
    // The index entry is computed before anything is written: a key that fails leaves the
    // record unposted (still being edited) and the error goes to the caller.
    TableIndex::Entry entry;
    if (m_index)
        entry = m_index->entryOfEditBuffer();
    // The count stays below 0x7FFFFFF0, so count + 1 always fits in an int record number.
    if (m_state == State::Insert && m_count >= 0x7FFFFFF0u)
        throw TableError(QStringLiteral("The table %1 is full").arg(m_path));
    // Memo blocks first: the record that points to them is written after them.
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        const FieldDef &f = m_fields.at(it.key());
        // Each pending memo is appended to the memo file, marked binary for a blob, and the buffer
        // takes its new block number.
        const quint32 block = m_memo->append(it.value(), f.type == FieldType::Blob);
        setMemoPointer(m_buf.data(), f, block);
    }
    int recNo;
    const bool waits = m_bulk && m_state == State::Insert;
    const bool editWaits = m_batchEdits && m_state == State::Edit;
    if (m_state == State::Insert) {
        recNo = int(m_count) + 1;
        // In a bulk append the record only joins m_bulkRecords; the revision still grows because
        // m_data changes without a file write.
        if (waits) {
            m_bulkRecords.append(m_buf);
            ++m_revision;
        } else {
            QByteArray out = m_buf;
            out.append(char(0x1A));
            writeBytes(m_headerLen + qint64(m_count) * m_recLen, out.constData(), out.size());
        }
        m_data.append(m_buf);
        ++m_count;
    } else {
        recNo = m_cur;
        // In a batch edit only the record number is noted; flushBulk later writes the record from
        // m_data, so several edits of one record cost one write.
        if (editWaits) {
            m_editedRecords.push_back(recNo);
            ++m_revision;
        } else {
            writeBytes(m_headerLen + qint64(recNo - 1) * m_recLen, m_buf.constData(), m_recLen);
        }
        std::memcpy(m_data.data() + qint64(recNo - 1) * m_recLen, m_buf.constData(), size_t(m_recLen));
    }
    if (!waits && !editWaits)
        writeHeaderCounts(); // the header last
    m_pending.clear();
    m_buf.clear();
    m_state = State::Browse;
    m_cur = recNo;
    m_pos = -1;
    m_eof = m_bof = false;
    // The index takes the new key after the record is stored; entry was computed before any write.
    if (m_index)
        m_index->update(recNo, std::move(entry));
    // Blocks of a quarter megabyte: large enough to make the writes few, small enough to stay in
    // the processor's caches until the system copies them.
    constexpr qsizetype kBulkBlock = 256 * 1024;
    // Example: with 200-byte records, 1 311 noted edits make 262 200 bytes, past the 262 144-byte
    // block, and the batch is written.
    if ((waits || editWaits) &&
        (m_bulkRecords.size() >= kBulkBlock || (m_memo && m_memo->bulkPendingBytes() >= kBulkBlock) ||
         qsizetype(m_editedRecords.size()) * m_recLen >= kBulkBlock))
        flushBulk();
}

void DbfTable::setMemoReadAhead(qint64 bytes) const
{
    if (m_memo)
        m_memo->setReadAhead(bytes);
}

qint64 DbfTable::memoReadAhead() const
{
    return m_memo ? m_memo->readAhead() : 0;
}

// Inserts posted from now on wait in memory until a block is full, another direct write comes, or
// endBulkAppend. The memo file's bulk mode is shared with batch edits: it starts with whichever
// begins first and ends with the last of the two to end.
void DbfTable::beginBulkAppend()
{
    requireOpen();
    if (m_readOnly)
        throw TableError(QStringLiteral("The table %1 is read-only").arg(m_path));
    if (m_bulk)
        return;
    if (m_memo)
        m_memo->beginBulk();
    m_bulk = true;
}

void DbfTable::endBulkAppend()
{
    if (!m_bulk)
        return;
    flushBulk();
    m_bulk = false;
    if (m_memo && !m_batchEdits)
        m_memo->endBulk();
}

// Like beginBulkAppend, for edits of stored records: posts only note the record numbers, and
// flushBulk writes them grouped.
void DbfTable::beginBatchEdits()
{
    requireOpen();
    if (m_readOnly)
        throw TableError(QStringLiteral("The table %1 is read-only").arg(m_path));
    if (m_batchEdits)
        return;
    if (m_memo)
        m_memo->beginBulk();
    m_batchEdits = true;
}

void DbfTable::endBatchEdits()
{
    if (!m_batchEdits)
        return;
    flushBulk();
    m_batchEdits = false;
    if (m_memo && !m_bulk)
        m_memo->endBulk();
}

// Writes what bulk appends and batch edits hold: memo blocks, then the new records, then the
// edited ones, then the header count. Any failure closes the table with abandon, since memory then
// holds records the file may lack.
void DbfTable::flushBulk()
{
    try {
        if (m_memo)
            m_memo->flushBulk(); // the memos before the records that point to them
        if (m_bulkRecords.isEmpty() && m_editedRecords.empty())
            return;
        if (!m_bulkRecords.isEmpty()) {
            // The waiting records are the table's last ones.
            const qint64 offset = m_headerLen + qint64(m_count) * m_recLen - m_bulkRecords.size();
            m_bulkRecords.append(char(0x1A));
            writeRaw(offset, m_bulkRecords.constData(), m_bulkRecords.size());
            m_bulkRecords.resize(0); // the buffer is kept for the next records
        }
        // The edited records as they are now (after the new ones: an edit of a record that
        // waited there is newer), neighbours in one write; records a few apart take the unchanged
        // ones between them along, as they are on the disk.
        std::sort(m_editedRecords.begin(), m_editedRecords.end());
        for (std::size_t i = 0; i < m_editedRecords.size();) {
            const int first = m_editedRecords[i];
            int last = first;
            // Example: edits of records 3, 5 and 20 give two writes, records 3 to 5 (record 4,
            // unchanged, taken along) and record 20; a record noted twice sorts next to itself and
            // is written once.
            while (++i < m_editedRecords.size() && m_editedRecords[i] - last <= 8)
                last = m_editedRecords[i];
            const qint64 at = qint64(first - 1) * m_recLen;
            writeRaw(m_headerLen + at, m_data.constData() + at, qsizetype(last - first + 1) * m_recLen);
        }
        m_editedRecords.clear();
        writeHeaderCounts(); // the header last
    } catch (...) {
        // The file holds whole records up to its header's count; the memory holds more.
        abandon();
        throw;
    }
}

// Drops the edit buffer and pending memos; nothing was written, so the stored record is as it was.
// An insert begun with no current record leaves both edges set again.
void DbfTable::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_pending.clear();
    m_buf.clear();
    m_state = State::Browse;
    if (m_cur == 0)
        m_eof = m_bof = true;
}

// An insert is only cancelled. Otherwise an open edit is dropped, not posted, and the current
// record gets the '*' mark in the file and in memory; it stays in the file until a pack, and the
// record count does not change.
void DbfTable::deleteRecord()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_cur == 0)
        throw TableError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (m_readOnly)
        throw TableError(QStringLiteral("The table %1 is read-only").arg(m_path));
    const int p = currentPosition();
    char flag = '*';
    writeBytes(m_headerLen + qint64(m_cur - 1) * m_recLen, &flag, 1);
    m_data[qint64(m_cur - 1) * m_recLen] = '*';
    // The next visible record becomes current, or the previous one when none follows; a record the
    // order did not hold restarts the scan at position 0 and never looks back.
    int np = seek(p < 0 ? 0 : p + 1, 1);
    if (np < 0)
        np = p < 0 ? -1 : seek(p - 1, -1);
    moveTo(np);
    scrolled();
}

void DbfTable::pack()
{
    rewrite(true);
}

// Share of the FPT memo file's used blocks that no record points to, found by adding up the blocks
// each memo pointer covers, deleted records included; 0 for DBT, a closed table or a memo file
// with only its header. Example: 1000 used blocks of 64 bytes have ceil(512 / 64) = 8 header
// blocks; with 792 live blocks the share is (992 - 792) / 1000 = 0.2.
double DbfTable::memoDeadShare() const
{
    if (!isOpen() || !m_memo || m_memo->kind() != MemoFile::Kind::Fpt)
        return 0;
    const quint32 used = m_memo->usedBlocks();
    const quint32 header = quint32((512 + m_memo->blockSize() - 1) / m_memo->blockSize());
    if (used <= header)
        return 0;
    quint64 live = 0;
    for (quint32 r = 0; r < m_count; ++r) {
        const char *rec = m_data.constData() + qint64(r) * m_recLen;
        for (const FieldDef &f : std::as_const(m_fields))
            if (f.isMemo())
                live += m_memo->blocksAt(memoPointer(rec, f, int(r) + 1));
    }
    const quint64 data = used - header;
    return live >= data ? 0.0 : double(data - live) / double(used);
}

// Rewrites the FPT memo file without dropping deleted records, so record numbers stay and the
// current record is found again by its number.
void DbfTable::compactMemo()
{
    requireOpen();
    if (!m_memo || m_memo->kind() != MemoFile::Kind::Fpt)
        return;
    const int current = m_cur;
    rewrite(false);
    if (current > 0 && current <= int(m_count))
        go(current);
}

// Writes the kept records (all, or those not marked deleted) to "<base>~pk", with their memos
// copied into "<base>~pk.FPT" for an FPT file, locks the new table and swaps both in through the
// journal; the object then works on the new file and memory. Dropping deleted records renumbers
// the rest, so the index is rebuilt.
void DbfTable::rewrite(bool dropDeleted)
{
    requireOpen();
    browseMode();
    if (m_readOnly)
        throw TableError(QStringLiteral("The table %1 is read-only").arg(m_path));
    if (m_bulk || m_batchEdits)
        flushBulk(); // the new files are made from the records and memos on the disk
    // The kept records go to a new table; with an FPT memo file, their memos go to a new memo
    // file too, so that the blocks of deleted records and of replaced memos are given back. The
    // pair is swapped in through the journal. (A DBT memo file is kept as it is: the records keep
    // their pointers into it.)
    const bool compactMemo = m_memo && m_memo->kind() == MemoFile::Kind::Fpt;
    const QString tmp = sibling(m_path, QStringLiteral("~pk"));
    const QString tmpMemo = withExtension(tmp, QStringLiteral("FPT"));
    QByteArray kept;
    kept.reserve(m_data.size());
    quint32 n = 0;
    // The old header is copied with only its record count changed; its update date stays as it
    // was.
    QByteArray header = m_header;
    try {
        QFile::remove(tmpMemo);
        MemoFile newMemo;
        if (compactMemo) {
            MemoFile::create(tmpMemo, MemoFile::Kind::Fpt);
            newMemo.open(tmpMemo, MemoFile::Kind::Fpt, true);
        }
        for (quint32 r = 0; r < m_count; ++r) {
            const char *rec = m_data.constData() + qint64(r) * m_recLen;
            if (dropDeleted && rec[0] == '*')
                continue;
            kept.append(rec, m_recLen);
            ++n;
            if (!compactMemo)
                continue;
            // out points into kept at the record just appended; its memo pointers are replaced by
            // the blocks in the new memo file.
            char *out = kept.data() + kept.size() - m_recLen;
            for (const FieldDef &f : std::as_const(m_fields)) {
                if (!f.isMemo())
                    continue;
                const quint32 block = memoPointer(rec, f, int(r) + 1);
                bool binary = false;
                // The memo's binary mark is carried over, so a blob stays a blob in the new file.
                const QByteArray data = m_memo->read(block, &binary);
                setMemoPointer(out, f, newMemo.append(data, binary));
            }
        }
        putLe32(header.data() + 4, n);
        // The new file is the header, the kept records and the 0x1A end mark.
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(header) != header.size() ||
            f.write(kept) != kept.size() || f.write("\x1A", 1) != 1 || !f.flush())
            throw TableError(QStringLiteral("Cannot pack the table %1: %2").arg(m_path, f.errorString()));
    } catch (...) {
        QFile::remove(tmp);
        QFile::remove(tmpMemo);
        throw;
    }
    // The new table is locked before it takes the table's name.
    const int fd = ::open(QFile::encodeName(tmp).constData(), O_RDWR | O_CLOEXEC);
    // The new file is locked before it is renamed, so the table stays held through the swap: by
    // the old descriptor until it is closed below, and by the new one after.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const QString why = fileio::lastError();
        if (fd >= 0)
            ::close(fd);
        QFile::remove(tmp);
        QFile::remove(tmpMemo);
        throw TableError(QStringLiteral("Cannot pack the table %1: %2").arg(m_path, why));
    }
    QList<SwapJournal::Rename> renames;
    if (compactMemo)
        renames.append({tmpMemo, m_memo->path()});
    renames.append({tmp, QFileInfo(m_path).absoluteFilePath()});
    try {
        SwapJournal::commit(m_path, renames);
    } catch (...) {
        // The files on disk may be half swapped (the next open finishes the swap): the table is
        // closed so that nothing is written to the old files meanwhile.
        ::close(fd);
        abandon();
        throw;
    }
    ::close(m_fd);
    m_fd = fd;
    m_header = header;
    m_data = kept;
    m_count = n;
    // The memo path now names the new file; it is reopened and, when bulk appends or batch edits
    // are on, put back in bulk mode.
    if (compactMemo) {
        try {
            const QString memoPath = m_memo->path();
            m_memo->open(memoPath, MemoFile::Kind::Fpt, true);
            if (m_bulk || m_batchEdits)
                m_memo->beginBulk();
        } catch (...) {
            abandon();
            throw;
        }
    }
    rebuildIndex();
    // The table moves to its first visible record with bof set, as after open.
    moveTo(seek(0, 1));
    m_bof = true;
    scrolled();
}

// ---------------------------------------------------------------- expressions, filter, index

XbaseExpr DbfTable::compile(const QString &expression) const
{
    return XbaseExpr::compile(expression, m_fields);
}

// Evaluates on the stored record, ignoring any open edit.
XValue DbfTable::evaluateOn(int recNo, const XbaseExpr &expr) const
{
    const Context ctx(*this, recordData(recNo), recNo, nullptr);
    return expr.evaluate(ctx);
}

// Evaluates on the edit buffer with its pending memos; an insert is given the record number it
// will get, count + 1.
XValue DbfTable::evaluateEditBuffer(const XbaseExpr &expr) const
{
    requireEditing();
    const Context ctx(*this, m_buf.constData(), m_state == State::Insert ? int(m_count) + 1 : m_cur,
                      &m_pending);
    return expr.evaluate(ctx);
}

// Compiles and evaluates on the current record (the edit buffer while editing); with no current
// record it evaluates on a blank record numbered 0.
XValue DbfTable::evaluate(const QString &expression) const
{
    requireOpen();
    const XbaseExpr e = compile(expression);
    const char *rec = currentRecord();
    if (!rec) {
        const QByteArray blank = blankRecord();
        const Context ctx(*this, blank.constData(), 0, nullptr);
        return e.evaluate(ctx);
    }
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    const Context ctx(*this, rec, m_state == State::Insert ? int(m_count) + 1 : m_cur,
                      editing ? &m_pending : nullptr);
    return e.evaluate(ctx);
}

bool DbfTable::evalLogical(const QString &expression) const
{
    const XValue v = evaluate(expression);
    if (v.kind != XValue::Logical)
        throw TableError(QStringLiteral("Expression is not logical: %1").arg(expression));
    return v.b;
}

// Refuses an expression whose result is not logical. The byte-reading form is bound only for the
// ANSI code page; with any other code page every record goes through the full evaluator.
XbaseExpr DbfTable::compileFilter(const QString &expression) const
{
    XbaseExpr e = compile(expression);
    if (e.resultKind() != XValue::Logical)
        throw TableError(QStringLiteral("The filter is not a logical expression: %1").arg(expression));
    // Walks test the filter on every record: where it can, it reads the record bytes directly.
    if (m_codePage->isAnsi())
        e.bindRecords(m_fields, dbase7());
    return e;
}

// Blank text removes the filter; filtering may stay on with nothing to test. On an open table the
// text is compiled now and a failure throws with the old filter and text kept; on a closed one the
// text is kept and compiled at open. The revision grows either way.
void DbfTable::setFilter(const QString &expression)
{
    ++m_revision;
    if (expression.trimmed().isEmpty()) {
        m_filterText.clear();
        m_filter = XbaseExpr();
        return;
    }
    if (isOpen())
        m_filter = compileFilter(expression);
    m_filterText = expression;
}

// Turning filtering on compiles a filter that is not compiled yet (one that failed at open while
// filtering was off); if that throws, the flag keeps its old state.
void DbfTable::setFiltered(bool on)
{
    if (on && isOpen() && m_filter.isNull() && !m_filterText.isEmpty())
        m_filter = compileFilter(m_filterText); // throws; filtering stays as it was
    m_filtered = on;
    ++m_revision;
}

// The new index is made and saved before it replaces the open one, so an error leaves the old
// order in place; the cached position is dropped afterwards.
void DbfTable::createIndex(const QString &indexFile, const QString &tag, const QString &keyExpression,
                           const QString &forExpression)
{
    requireOpen();
    browseMode();
    auto index = std::make_unique<TableIndex>(*this, indexFile, tag, keyExpression, forExpression);
    index->save();
    m_index = std::move(index);
    m_pos = -1;
    ++m_revision;
}

// Loads an index file and makes it the order; unlike closeIndexes, no save of the old index is
// asked for here.
void DbfTable::openIndex(const QString &indexFile)
{
    requireOpen();
    browseMode();
    m_index = std::make_unique<TableIndex>(TableIndex::load(*this, indexFile));
    m_pos = -1;
    ++m_revision;
}

// Saves a changed index and then drops it, leaving record order.
void DbfTable::closeIndexes()
{
    if (m_index && m_index->dirty()) {
        try {
            m_index->save();
        } catch (const TableError &) {
            // The file only mirrors the order; it is rebuilt from the expression when opened.
        }
    }
    m_index.reset();
    m_pos = -1;
    ++m_revision;
}

QString DbfTable::indexExpression() const
{
    return m_index ? m_index->keyExpression() : QString();
}
QString DbfTable::indexFileName() const
{
    return m_index ? m_index->fileName() : QString();
}

// Rebuilds the order from the records now in memory, as needed after a pack renumbers them.
void DbfTable::rebuildIndex()
{
    ++m_revision;
    if (m_index)
        m_index->rebuild();
    m_pos = -1;
}

// ---------------------------------------------------------------- copy and restructure

namespace
{

// Copies one source record into the destination's edit buffer, which must be in edit or insert:
// destination field i takes source field from[i], and -1 leaves it as it is. Values go through
// setValue and setBlob, so the destination converts them to its own types and code page.
void copyRecordValues(const DbfTable &src, const char *rec, int recNo, DbfTable &dst,
                      const std::vector<int> &from)
{
    for (int i = 0; i < int(from.size()); ++i) {
        const int s = from[size_t(i)];
        if (s < 0)
            continue;
        const FieldDef &sf = src.field(s);
        const FieldDef &df = dst.field(i);
        // An empty memo is skipped, leaving the destination's blank pointer. Text memos between
        // tables of different code pages are decoded and encoded again; any other memo or blob
        // keeps its bytes.
        if (sf.isMemo() && df.isMemo()) {
            const QByteArray data = src.memoAt(rec, recNo, s);
            if (data.isEmpty())
                continue;
            if (sf.type == FieldType::Memo && df.type == FieldType::Memo &&
                &src.codePage() != &dst.codePage())
                dst.setValue(i, src.codePage().decode(data)); // a text moves to the new code page, or fails
            else
                dst.setBlob(i, data);
            continue;
        }
        QVariant v = src.valueAt(rec, recNo, s);
        // A blank character value going to a non-character field becomes null instead of failing
        // to parse.
        if (sf.type == FieldType::String && df.type != FieldType::String && v.toString().trimmed().isEmpty())
            v = QVariant();
        QByteArray encoded;
        if (df.type == FieldType::String && v.typeId() == QMetaType::QString &&
            !dst.codePage().encode(v.toString(), encoded))
            dst.setValue(i, v); // a text the new code page cannot hold fails the copy with its error
        // Any other TableError of the conversion (a number too long, a text that is not a date)
        // leaves the field cleared, and the copy goes on.
        try {
            dst.setValue(i, v);
        } catch (const TableError &) {
            dst.clear(i); // a value the new type cannot hold is left empty
        }
    }
}

} // namespace

// Creates a new table at path with the same fields, in the forms specOf gives, and the same code
// page mark, then appends the records the current order and filter show, deleted ones left out,
// with one post each. A target that is this table's own file is refused; this table's position and
// state stay as they were.
void DbfTable::copyTo(const QString &path) const
{
    requireOpen();
    const QFileInfo target(path);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(m_path).canonicalFilePath())
        throw TableError(QStringLiteral("Cannot copy the table %1 onto itself").arg(m_path));
    QList<FieldSpec> specs;
    std::vector<int> from;
    for (int i = 0; i < m_fields.size(); ++i) {
        specs.append(specOf(m_fields.at(i)));
        from.push_back(i);
    }
    createTable(path, specs, m_codePage->mark());
    DbfTable dst;
    dst.setFileName(path);
    dst.open();
    for (int p = seek(0, 1); p >= 0; p = seek(p + 1, 1)) {
        const int r = recordAtPosition(p);
        dst.append();
        copyRecordValues(*this, recordData(r), r, dst, from);
        dst.post();
    }
    dst.close();
}

// Rebuilds the closed table with fields deleted, changed and added, copying every record (deleted
// ones too, with their marks, so record numbers stay), and swaps the new files in through the
// journal. Deletions come first, then changes, each matched by name against the list as it stands,
// then additions at the end; companion files are written after the copy and swapped with the
// table.
void DbfTable::restructure(const QString &add, const QString &del, const QString &change,
                           const QList<QVariant> &addedValues, const RecordFill &fill,
                           const QList<CompanionWrite> &companions)
{
    if (isOpen())
        throw TableError(QStringLiteral("Cannot perform this operation on an open dataset"));
    DbfTable src;
    src.setFileName(m_path);
    src.open();

    QList<FieldSpec> specs;
    std::vector<int> from;
    for (int i = 0; i < src.fieldCount(); ++i) {
        specs.append(specOf(src.field(i)));
        from.push_back(i);
    }
    const auto find = [&](const QString &name) {
        for (int i = 0; i < specs.size(); ++i)
            if (specs.at(i).name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        throw TableError(QStringLiteral("Field %1 not found").arg(name.trimmed()));
    };
    // Deleted names are separated by ';' or ','; empty items are ignored, an unknown name throws.
    for (const QString &raw : del.split(QRegularExpression(QStringLiteral("[;,]")))) {
        if (raw.trimmed().isEmpty())
            continue;
        const int i = find(raw);
        specs.removeAt(i);
        from.erase(from.begin() + i);
    }
    // Each change is "old name, new name, type[, length[, decimals]]", changes separated by ';'.
    // The changed field still takes its values from the source field at that place, through a
    // conversion.
    for (const QString &raw : change.split(u';')) {
        if (raw.trimmed().isEmpty())
            continue;
        const QStringList parts = raw.split(u',');
        if (parts.size() < 3 || parts.size() > 5)
            throw TableError(QStringLiteral("Invalid field change \"%1\"").arg(raw.trimmed()));
        const int i = find(parts.at(0));
        FieldSpec s = ParseFieldType(parts.at(2), parts.value(3), parts.value(4));
        s.name = parts.at(1).trimmed(); // an empty new name is refused, never taken as "keep"
        if (!IsValidFieldName(s.name))
            throw TableError(QStringLiteral("Invalid field name \"%1\"").arg(s.name));
        specs[i] = s;
    }
    std::vector<std::pair<int, QVariant>> initial; // added field, its value in every record
    // Added fields go at the end with no source field; addedValues gives each, by position, the
    // value every record starts with, and null or missing values are then dropped from the list.
    for (const FieldSpec &s : ParseFieldDefinitions(add)) {
        const QVariant v = addedValues.value(qsizetype(initial.size()));
        specs.append(s);
        from.push_back(-1);
        initial.emplace_back(int(from.size()) - 1, v);
    }
    std::erase_if(initial, [](const auto &e) { return !e.second.isValid() || e.second.isNull(); });

    const QString tmp = sibling(m_path, QStringLiteral("~rs"));
    const QString tmpMemo = withExtension(tmp, QStringLiteral("FPT"));
    const QString oldMemo = src.memoFileName();
    // Whether the old memo file is a DBT decides, below, both where the new FPT goes and whether
    // the old file is removed.
    const bool oldMemoIsDbt = src.m_memo && src.m_memo->kind() == MemoFile::Kind::Dbt;
    bool newHasMemo = false;
    try {
        QFile::remove(tmpMemo);
        // The new table keeps the source's code page mark and is written straight to the temporary
        // name, without a swap.
        newHasMemo = writeEmptyTable(tmp, tmpMemo, specs, src.m_codePage->mark());
        DbfTable dst;
        dst.setFileName(tmp);
        dst.open();
        // dst appends in bulk mode with m_data reserved for every record, so the copy writes in
        // large blocks.
        dst.beginBulkAppend();
        dst.m_data.reserve(qsizetype(src.recordCount()) * dst.m_recLen);
        // A field kept as it was (same kind, size and code page, no null or varchar flags) is
        // copied as its record bytes; the others go through their values.
        struct RawField {
            int srcOffset;
            int dstOffset;
            int length;
        };
        std::vector<RawField> raw;
        std::vector<int> byValue = from;
        for (int i = 0; i < int(from.size()); ++i) {
            const int s = from[size_t(i)];
            if (s < 0)
                continue;
            const FieldDef &sf = src.field(s);
            const FieldDef &df = dst.field(i);
            // byValue is from with the fields copied as bytes set to -1, so copyRecordValues skips
            // them; memo fields always go by value, their data lying in the memo file.
            if (sf.isMemo() || sf.type != df.type || sf.dbfType != df.dbfType || sf.length != df.length ||
                sf.decimals != df.decimals || sf.flags != df.flags || sf.nullBit >= 0 || sf.varBit >= 0 ||
                df.nullBit >= 0 || df.varBit >= 0 || &src.codePage() != &dst.codePage())
                continue;
            raw.push_back({sf.offset, df.offset, sf.length});
            byValue[size_t(i)] = -1;
        }
        // Every record starts as the first new record stands once the added fields hold their
        // values (memo values are set record by record: they are not part of the record bytes).
        QByteArray start;
        for (int r = 1; r <= src.recordCount(); ++r) {
            const char *rec = src.recordData(r);
            dst.append();
            // The first buffer, blank plus the non-memo added values, is kept and copied over
            // every later buffer, so those values are converted only once.
            if (start.isEmpty()) {
                for (const auto &[field, value] : initial)
                    if (!dst.field(field).isMemo())
                        dst.setValue(field, value);
                start = dst.m_buf;
            } else {
                std::memcpy(dst.m_buf.data(), start.constData(), size_t(start.size()));
            }
            for (const auto &[field, value] : initial)
                if (dst.field(field).isMemo())
                    dst.setValue(field, value);
            for (const RawField &f : raw)
                std::memcpy(dst.m_buf.data() + f.dstOffset, rec + f.srcOffset, size_t(f.length));
            copyRecordValues(src, rec, r, dst, byValue);
            // The source record's deletion mark is carried over, so deleted records keep their
            // place until a pack.
            dst.m_buf[0] = rec[0] == '*' ? '*' : ' ';
            // fill may set further values of the new record; it is given the source record number.
            if (fill)
                fill(r, dst);
            dst.post();
        }
        dst.endBulkAppend();
        dst.close();
    } catch (...) {
        src.close();
        QFile::remove(tmp);
        QFile::remove(tmpMemo);
        throw;
    }
    // The companions are written whole under temporary names beside the new table.
    QList<SwapJournal::Rename> companionRenames;
    for (const CompanionWrite &c : companions) {
        // Each companion is written to the temporary table's base with its own suffix,
        // "<base>~rs.<suffix>"; a failed write removes the new table, its memo and the companions
        // written so far.
        const QString temporary = withExtension(tmp, QFileInfo(c.path).suffix());
        QString why;
        if (!fileio::saveWholeFile(temporary, c.bytes, &why)) {
            src.close();
            QFile::remove(tmp);
            QFile::remove(tmpMemo);
            for (const SwapJournal::Rename &r : std::as_const(companionRenames))
                QFile::remove(r.from);
            throw TableError(QStringLiteral("Cannot write %1: %2").arg(c.path, why));
        }
        companionRenames.append({temporary, QFileInfo(c.path).absoluteFilePath()});
    }
    // Swap in through the journal, the old table still open and locked: the memo file first,
    // then the table; an old memo file the new table does not use goes afterwards.
    QList<SwapJournal::Rename> renames = companionRenames;
    QStringList removals;
    // The new FPT takes the old memo file's name when that was an FPT, otherwise the table's base
    // with FPT; an old DBT, or an old memo file the new table does not need, is removed by the
    // commit.
    if (newHasMemo)
        renames.append({tmpMemo, !oldMemo.isEmpty() && !oldMemoIsDbt
                                     ? oldMemo
                                     : withExtension(m_path, QStringLiteral("FPT"))});
    renames.append({tmp, QFileInfo(m_path).absoluteFilePath()});
    if (!oldMemo.isEmpty() && (oldMemoIsDbt || !newHasMemo))
        removals.append(oldMemo);
    try {
        // The source stays open and locked through the commit and is closed afterwards whether or
        // not the commit succeeds; a commit error goes to the caller.
        SwapJournal::commit(m_path, renames, removals);
    } catch (...) {
        src.close();
        throw;
    }
    src.close();
}

} // namespace corvanel
