/*
 * Writes the dBASE-style table of coded segments in one of two layouts: ContentAnalysis, with five
 * fixed fields, and Project, with ten fixed fields plus the added variables. It also provides the
 * helpers that build label lines and positions. SegmentTableWriter creates the table from a
 * definition string and checks whether the created layout is one it can write itself. If so, it
 * closes the engine table, collects records and memo blocks in memory buffers and flushes them
 * into the files at known offsets. Otherwise each record goes through DbfTable's append, setValue
 * and post. close() must run to finish the files, and the destructor calls it but discards any
 * error. NumberedLabelLines numbers from 1, as LabelPositions does, so a record's integers match
 * its label lines.
 */
#include "workspace/handover/SegmentTable.h"

#include "platform/table/FieldDef.h"
#include "platform/table/TableError.h"
#include "platform/text/Cp1252.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvanel
{

namespace
{

// Gives the "type,length,decimals" part of a definition for an added variable. A character field's
// length is clamped, so 0 becomes 1 and 300 becomes 254. Date-time fields become date fields, and
// the writer passes only the day of a QDateTime value.
QString addedDefinition(const SegmentAddedVariable &v)
{
    switch (static_cast<FieldType>(v.fieldType)) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return QStringLiteral("I,4,0");
    case FieldType::Boolean:
        return QStringLiteral("L,10,1");
    case FieldType::Float:
        return QStringLiteral("DOUBLE,10,1");
    case FieldType::Date:
    case FieldType::DateTime:
        // A date-time keeps its day, as the coding date does.
        return QStringLiteral("D,10,0");
    case FieldType::Blob:
        return QStringLiteral("BINARY,10,0");
    case FieldType::Memo:
        return QStringLiteral("MEMO,10,0");
    default:
        return QStringLiteral("C,%1,0").arg(std::clamp(v.length, 1, 254));
    }
}

// A date field's eight characters "yyyyMMdd"; blanks for no date or a year of another width.
void putDate(char *p, const QDate &date)
{
    // Blanks come first, so an invalid date or a year outside 1 to 9999 leaves eight spaces.
    std::memset(p, ' ', 8);
    if (!date.isValid())
        return;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return;
    // The year is padded to four digits and month and day to two each, for example year 987 gives
    // "0987".
    const int digits[8] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10,
                           month / 10,  month % 10,      day / 10,       day % 10};
    for (int i = 0; i < 8; ++i)
        p[i] = char('0' + digits[i]);
}

// The kinds of the fields every record holds, in their order (see SegmentTableDefinitions).
QByteArray fixedKinds(SegmentTableForm form)
{
    return form == SegmentTableForm::ContentAnalysis ? QByteArrayLiteral("IIIIM")
                                                     : QByteArrayLiteral("IIIIDIIBMM");
}

} // namespace

// Each field is "NAME,type,length,decimals;". Added variables are appended only in Project form,
// and the ContentAnalysis form returns right after SEGMENT.
QString SegmentTableDefinitions(SegmentTableForm form, const QList<SegmentAddedVariable> &added)
{
    const QString integer = QStringLiteral(",I,4,0;");
    QString d = QStringLiteral("CATEGORY") + integer + QStringLiteral("CODE") + integer +
                QStringLiteral("CASE") + integer;
    if (form == SegmentTableForm::ContentAnalysis)
        return d + QStringLiteral("TEXTVAR") + integer + QStringLiteral("SEGMENT,BINARY,10,0;");
    d += QStringLiteral("CODER") + integer + QStringLiteral("CODEDATE,D,10,0;") + QStringLiteral("TEXTVAR") +
         integer + QStringLiteral("NBWORDS") + integer + QStringLiteral("PCTWORDS,DOUBLE,10,1;") +
         QStringLiteral("SEGMENT,BINARY,10,0;COMMENT,BINARY,10,0;");
    for (const SegmentAddedVariable &v : added)
        d += v.name + QLatin1Char(',') + addedDefinition(v) + QLatin1Char(';');
    return d;
}

SegmentTableWriter::SegmentTableWriter(const QString &path, SegmentTableForm form,
                                       const QList<SegmentAddedVariable> &added)
    : m_path(path), m_form(form)
{
    // The table is created over any old file of that name and then opened to read back its field
    // layout.
    DbfTable::createFromDefinitions(path, SegmentTableDefinitions(form, added));
    m_table.setFileName(path);
    m_table.open();
    m_fields = m_table.fields();
    m_memoPath = m_table.memoFileName();
    // 10 is the number of fixed fields in the Project form, so added variable i is field 10 + i.
    m_firstAdded = form == SegmentTableForm::Project ? 10 : int(m_fields.size());
    m_addedCount = form == SegmentTableForm::Project ? int(added.size()) : 0;

    // The layout the direct path writes: the fields one after the other behind the deletion
    // flag, of the kinds below, memos in a memo file with block pointers of four bytes.
    int length = 1;
    const QByteArray fixed = fixedKinds(form);
    bool known = !m_memoPath.isEmpty() && m_fields.size() >= fixed.size();
    for (int i = 0; known && i < fixed.size(); ++i)
        known = m_fields.at(i).dbfType == fixed.at(i);
    for (const FieldDef &f : m_fields) {
        length += f.length;
        switch (f.dbfType) {
        case 'I':
            known = known && f.length == 4;
            break;
        case 'B':
            known = known && f.length == 8;
            break;
        case 'D':
            known = known && f.length == 8;
            break;
        case 'L':
            known = known && f.length == 1;
            break;
        case 'C':
            break;
        case 'M':
            known = known && f.length == 4 && f.isMemo();
            break;
        default:
            known = false;
        }
    }
    QFile dbf(path), memo(m_memoPath);
    // Bytes 8–9 and 10–11 of the table header are the header and record lengths, little-endian.
    // The memo header holds the next free block in bytes 0–3 and the block size in bytes 6–7,
    // big-endian. The direct path needs an empty table whose stored record length equals the sum
    // computed above.
    if (known && dbf.open(QIODevice::ReadOnly) && memo.open(QIODevice::ReadOnly)) {
        const QByteArray h = dbf.read(32), mh = memo.read(8);
        if (h.size() == 32 && mh.size() == 8) {
            m_headerLength = qFromLittleEndian<quint16>(h.constData() + 8);
            m_recordLength = qFromLittleEndian<quint16>(h.constData() + 10);
            m_nextBlock = qFromBigEndian<quint32>(mh.constData());
            m_blockSize = qFromBigEndian<quint16>(mh.constData() + 6);
            m_memoFlushedBlock = m_nextBlock;
            m_direct = m_recordLength == length && m_blockSize > 0 && m_table.recordCount() == 0;
        }
    }
    if (m_direct) {
        // From here on, the writer writes the files itself, so the engine table is closed and
        // close() takes the direct branch.
        m_table.close();
        // The buffers keep their room from one flush to the next.
        m_records.reserve(FlushBytes / 4);
        m_memos.reserve(FlushBytes);
    }
}

// Errors of close() are lost here; a caller that needs them must call close() itself.
SegmentTableWriter::~SegmentTableWriter()
{
    try {
        close();
    } catch (...) {
    }
}

// Values in field order, for the engine path. An invalid coding date becomes a null value, and an
// added value past the end of r.added becomes an invalid QVariant, which is written as empty.
QList<QVariant> SegmentTableWriter::valuesOf(const SegmentRecord &r) const
{
    QList<QVariant> v;
    v.reserve(m_fields.size());
    v << r.category << r.code << r.caseNumber;
    if (m_form == SegmentTableForm::ContentAnalysis) {
        // The segment's plain text as the document field's bytes (the code page of the table).
        v << r.textVariable << QVariant(cp1252::encode(r.segment));
        return v;
    }
    v << r.coder << (r.codeDate.isValid() ? QVariant(r.codeDate) : QVariant()) << r.textVariable << r.words
      << r.wordShare << QVariant(cp1252::encode(r.segment)) << QVariant(cp1252::encode(r.comment));
    for (int i = 0; i < m_addedCount; ++i) {
        const QVariant value = r.added.value(i);
        v << (value.typeId() == QMetaType::QDateTime ? QVariant(value.toDateTime().date()) : value);
    }
    return v;
}

void SegmentTableWriter::encode(char *p, const FieldDef &f, const QVariant &value)
{
    // An invalid, null or blank string value counts as empty and writes the field's empty form.
    const bool empty = !value.isValid() || value.isNull() ||
                       (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    const auto number = [&]() {
        bool ok = true;
        // A bool counts as 1 or 0; any other value must convert to a number, or a TableError names
        // the value and field.
        const double d =
            value.typeId() == QMetaType::Bool ? (value.toBool() ? 1.0 : 0.0) : value.toDouble(&ok);
        if (!ok)
            throw TableError(
                QStringLiteral("\"%1\" is not a valid value for the field %2").arg(value.toString(), f.name));
        return d;
    };
    switch (f.dbfType) {
    case 'I': {
        qint32 v = 0;
        if (!empty) {
            const double d = number();
            // A NaN fails this test too, since all its comparisons are false. nearbyint rounds in
            // the current mode, which by default sends 2.5 to 2.
            if (!(d >= -2147483648.0 && d <= 2147483647.0))
                throw TableError(QStringLiteral("The value %1 does not fit the field %2").arg(d).arg(f.name));
            v = qint32(std::nearbyint(d));
        }
        qToLittleEndian(v, p);
        return;
    }
    case 'B': {
        const double d = empty ? 0.0 : number();
        std::memcpy(p, &d, 8);
        return;
    }
    case 'D':
        putDate(p, empty ? QDate() : value.toDate());
        return;
    case 'L':
        *p = empty ? ' ' : (value.toBool() ? 'T' : 'F');
        return;
    case 'C': {
        // The field is space-padded. Text with characters outside cp1252 throws, and longer text
        // is cut to the field's length in bytes.
        std::memset(p, ' ', size_t(f.length));
        if (empty)
            return;
        const QString text =
            value.typeId() == QMetaType::QByteArray ? cp1252::decode(value.toByteArray()) : value.toString();
        if (!cp1252::canEncode(text))
            throw TableError(QStringLiteral("The field %1 cannot hold the characters %2")
                                 .arg(f.name, cp1252::unencodableCharacters(text)));
        const QByteArray bytes = cp1252::encode(text).left(f.length);
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case 'M': {
        const QByteArray data =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : cp1252::encode(value.toString());
        quint32 block = 0;
        // Empty data writes no memo and leaves block pointer 0. A Blob field gets a memo of binary
        // kind.
        if (!data.isEmpty())
            std::memcpy(newMemo(data.size(), f.type == FieldType::Blob, block), data.constData(),
                        size_t(data.size()));
        qToLittleEndian(block, p);
        return;
    }
    default:
        throw TableError(QStringLiteral("The field %1 cannot be written").arg(f.name));
    }
}

char *SegmentTableWriter::newMemo(qsizetype length, bool binary, quint32 &block)
{
    // A memo block: its kind (0 binary, 1 text) and length, big-endian, then the data, padded to
    // whole blocks.
    const qint64 bytes = 8 + length;
    // Example: block size 64 and 100 data bytes give 108 bytes, which is 2 blocks or 128 bytes, so
    // the last 20 bytes are zeros. The check keeps block numbers within 32 bits.
    const qint64 blocks = (bytes + m_blockSize - 1) / m_blockSize;
    if (qint64(m_nextBlock) + blocks > 0xFFFFFFFFLL)
        throw TableError(QStringLiteral("The memo file %1 is full").arg(m_memoPath));
    const qsizetype at = m_memos.size();
    const qsizetype size = qsizetype(blocks * m_blockSize);
    if (at + size > m_memos.capacity())
        m_memos.reserve(std::max(at + size, 2 * m_memos.capacity()));
    m_memos.resize(at + size);
    // The returned pointer is valid only until m_memos is resized again, so callers fill the data
    // at once.
    char *q = m_memos.data() + at;
    qToBigEndian(binary ? 0u : 1u, q);
    qToBigEndian(quint32(length), q + 4);
    std::memset(q + bytes, 0, size_t(size - bytes));
    block = m_nextBlock;
    m_nextBlock += quint32(blocks);
    return q + 8;
}

void SegmentTableWriter::encodeMemo(char *p, bool binary, QStringView text)
{
    // As encode() writes a memo of the text's cp1252 bytes (one byte per unit).
    quint32 block = 0;
    // Writes one byte per UTF-16 unit, so the memo's length is text.size(). A unit that cp1252
    // cannot hold, including each half of a surrogate pair, becomes '?'.
    if (!text.isEmpty()) {
        char *d = newMemo(text.size(), binary, block);
        const char16_t *u = text.utf16();
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            const char16_t c = u[i];
            unsigned char b = 0;
            d[i] = c < 0x80 ? char(c) : (cp1252::fromUnicode(c, b) ? char(b) : '?');
        }
    }
    qToLittleEndian(block, p);
}

void SegmentTableWriter::appendDirect(const SegmentRecord &r)
{
    // The record goes straight into the buffer; a value that fails takes back the record and
    // its memos.
    const qsizetype recordsSize = m_records.size();
    const qsizetype memoSize = m_memos.size();
    const quint32 nextBlock = m_nextBlock;
    if (recordsSize + m_recordLength > m_records.capacity())
        m_records.reserve(std::max(recordsSize + m_recordLength, 2 * m_records.capacity()));
    m_records.resize(recordsSize + m_recordLength);
    char *record = m_records.data() + recordsSize;
    // Space-filling marks the record as not deleted, through its first byte, and leaves C fields
    // blank.
    std::memset(record, ' ', size_t(m_recordLength));
    const auto at = [&](int field) { return record + m_fields.at(field).offset; };
    const auto binary = [&](int field) { return m_fields.at(field).type == FieldType::Blob; };
    try {
        // Integers are stored as their 32-bit two's complement, so -1 becomes FF FF FF FF.
        qToLittleEndian(quint32(r.category), at(0));
        qToLittleEndian(quint32(r.code), at(1));
        qToLittleEndian(quint32(r.caseNumber), at(2));
        if (m_form == SegmentTableForm::ContentAnalysis) {
            qToLittleEndian(quint32(r.textVariable), at(3));
            encodeMemo(at(4), binary(4), r.segment);
        } else {
            qToLittleEndian(quint32(r.coder), at(3));
            putDate(at(4), r.codeDate);
            qToLittleEndian(quint32(r.textVariable), at(5));
            qToLittleEndian(quint32(r.words), at(6));
            const QVariant &share = r.wordShare;
            // A null share writes 0.0 here, not a blank.
            const double d = share.isValid() && !share.isNull() ? share.toDouble() : 0.0;
            std::memcpy(at(7), &d, 8);
            encodeMemo(at(8), binary(8), r.segment);
            encodeMemo(at(9), binary(9), r.comment);
            for (int i = 0; i < m_addedCount; ++i) {
                const QVariant value = r.added.value(i);
                encode(at(m_firstAdded + i), m_fields.at(m_firstAdded + i),
                       value.typeId() == QMetaType::QDateTime ? QVariant(value.toDateTime().date()) : value);
            }
        }
    } catch (...) {
        m_records.resize(recordsSize);
        m_memos.resize(memoSize);
        m_nextBlock = nextBlock;
        throw;
    }
    ++m_count;
    // Once both buffers together pass FlushBytes, they go to disk.
    if (m_records.size() + m_memos.size() > FlushBytes)
        flush();
}

void SegmentTableWriter::append(const SegmentRecord &r)
{
    if (m_direct) {
        appendDirect(r);
        return;
    }
    // The engine's path, record by record.
    const QList<QVariant> values = valuesOf(r);
    DbfTable &t = m_table;
    t.append();
    try {
        for (int f = 0; f < m_fields.size(); ++f) {
            const QVariant &v = values.at(f);
            // Memo fields get raw bytes: byte arrays as they are, and text encoded in cp1252.
            if (m_fields.at(f).isMemo())
                t.setBlob(f, v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                 : cp1252::encode(v.toString()));
            else
                t.setValue(f, v);
        }
        t.post();
    } catch (...) {
        // Cancel drops the half-filled record, so a failed value adds nothing.
        t.cancel();
        throw;
    }
    ++m_count;
}

void SegmentTableWriter::flush()
{
    const auto writeAt = [](const QString &path, qint64 offset, const QByteArray &bytes) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes) != bytes.size())
            throw TableError(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
    };
    // Memos first: the records that point to them follow.
    if (!m_memos.isEmpty()) {
        // Buffered memos start at the first block not yet flushed, and records follow the header
        // plus the bytes already written.
        writeAt(m_memoPath, qint64(m_memoFlushedBlock) * m_blockSize, m_memos);
        m_memoFlushedBlock = m_nextBlock;
        m_memos.resize(0);
    }
    if (!m_records.isEmpty()) {
        writeAt(m_path, m_headerLength + m_recordsWritten, m_records);
        m_recordsWritten += m_records.size();
        m_records.resize(0);
    }
}

void SegmentTableWriter::close()
{
    if (!m_direct) {
        if (m_table.isOpen())
            m_table.close();
        return;
    }
    // Guards against a second finish when the destructor runs after an explicit close().
    if (m_closed)
        return;
    m_closed = true;
    flush();
    QFile dbf(m_path);
    QFile memo(m_memoPath);
    if (!dbf.open(QIODevice::ReadWrite) || !memo.open(QIODevice::ReadWrite))
        throw TableError(QStringLiteral("Cannot write the file %1").arg(m_path));
    // The end-of-file mark, then the header's date and record count; the memo file's next
    // free block.
    dbf.seek(m_headerLength + m_recordsWritten);
    // The 0x1A end mark follows the last record, and the resize cuts off anything beyond it.
    dbf.write("\x1A", 1);
    dbf.resize(m_headerLength + m_recordsWritten + 1);
    const QDate today = QDate::currentDate();
    char h[7];
    // Header bytes 1–3 hold year minus 1900, month and day, and bytes 4–7 the record count,
    // little-endian. The memo file's first four bytes get the next free block, big-endian.
    h[0] = char(today.year() - 1900);
    h[1] = char(today.month());
    h[2] = char(today.day());
    qToLittleEndian(quint32(m_count), h + 3);
    dbf.seek(1);
    dbf.write(h, 7);
    char next[4];
    qToBigEndian(m_nextBlock, next);
    memo.seek(0);
    memo.write(next, 4);
    if (!dbf.flush() || !memo.flush())
        throw TableError(QStringLiteral("Cannot write the file %1").arg(m_path));
}

QStringList NumberedLabelLines(const QStringList &texts)
{
    QStringList lines;
    lines.reserve(texts.size());
    // Example: ["Anger", "Joy"] gives "1 = 'Anger'" and "2 = 'Joy'".
    for (int i = 0; i < texts.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(" = '") + texts.at(i) + QLatin1Char('\''));
    return lines;
}

QByteArray SegmentLabelBytes(const QList<SegmentLabelBlock> &blocks)
{
    QString out;
    for (const SegmentLabelBlock &b : blocks) {
        // Each block is its name, a tab and its line count, then its lines, all with CRLF. A blank
        // line ends the file, which is encoded in cp1252.
        out += b.name + QLatin1Char('\t') + QString::number(b.lines.size()) + QStringLiteral("\r\n");
        for (const QString &line : b.lines)
            out += line + QStringLiteral("\r\n");
    }
    out += QStringLiteral("\r\n");
    return cp1252::encode(out);
}

QStringList DistinctSortedLabels(const QStringList &texts)
{
    // Duplicates go first (the first spelling met stays), then the few texts left are sorted.
    QSet<QString> seen;
    QStringList distinct;
    // Example: ["b", "A", "a", "B"] keeps "b" and "A", which sort to ["A", "b"].
    for (const QString &t : texts) {
        const QString folded = t.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            distinct.append(t);
        }
    }
    std::stable_sort(distinct.begin(), distinct.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return distinct;
}

LabelPositions::LabelPositions(const QStringList &labels)
{
    m_positions.reserve(labels.size());
    m_spellings.reserve(labels.size());
    // Each case-folded label maps to the 1-based position of its first spelling.
    for (int i = 0; i < labels.size(); ++i) {
        const QString key = labels.at(i).toCaseFolded();
        if (!m_positions.contains(key)) // the first of two spellings keeps its place
            m_positions.insert(key, i + 1);
    }
    // Each exact spelling maps to the position of its folded form, so ["Joy", "joy"] gives 1 for
    // both.
    for (const QString &label : labels)
        if (!m_spellings.contains(label))
            m_spellings.insert(label, m_positions.value(label.toCaseFolded()));
}

int LabelPositions::operator()(const QString &text) const
{
    // Most texts come in a label's own spelling: found without folding their case.
    const auto spelled = m_spellings.constFind(text);
    if (spelled != m_spellings.cend())
        return *spelled;
    // Example: with labels ["Joy"], "JOY" misses the exact map and is found folded as 1, while
    // "Fear" gives 0.
    return m_positions.value(text.toCaseFolded(), 0);
}

} // namespace corvanel
