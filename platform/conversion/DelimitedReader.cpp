/*
 * Reads delimited text records from a file mapped into memory, or read whole when mapping fails.
 * open() decides the encoding (a byte order mark or valid UTF-8 means UTF-8, else code page 1252),
 * finds the separator and takes the column names from the first record, then rewinds so transfer()
 * returns that record again as data. nextRecord() parses one record at m_pos into reused strings,
 * skipping empty and "*" lines unless every line is kept, and counts records with more fields than
 * columns; transfer() swaps those strings into the caller's values, so both sides reuse their
 * buffers.
 */
#include "platform/conversion/DelimitedReader.h"

#include "platform/text/Cp1252.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>

namespace corvanel
{

// Checks strict UTF-8: lead bytes C0, C1 and above F4 fail, as do truncated sequences, overlong
// forms, surrogates and values above 0x10FFFF.
bool IsValidUtf8(const char *data, qint64 size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *end = p + size;
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        quint32 cp;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence needs more + 1 bytes: a lone C3 as the last byte gives end - p = 1, not above
        // more = 1, and fails.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and fails as an overlong three-byte form.
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

DelimitedReader::~DelimitedReader()
{
    close();
}

int DelimitedReader::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = QCoreApplication::translate("Conversion", "The file %1 cannot be read: %2")
                      .arg(QDir::toNativeSeparators(path), m_file.errorString());
        return ConversionOpenFailed;
    }
    m_size = m_file.size();
    if (m_size > 0) {
        uchar *mapped = m_file.map(0, m_size);
        if (mapped) {
            m_data = reinterpret_cast<const char *>(mapped);
        } else {
            m_buffer = m_file.readAll();
            if (m_buffer.size() != m_size) {
                m_error = QCoreApplication::translate("Conversion", "The file %1 cannot be read: %2")
                              .arg(QDir::toNativeSeparators(path), m_file.errorString());
                close();
                return ConversionOpenFailed;
            }
            m_data = m_buffer.constData();
        }
    }
    m_start = 0;
    // A leading UTF-8 byte order mark decides the encoding and is skipped; otherwise the whole
    // file must be valid UTF-8, or its bytes are read as code page 1252.
    if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0) {
        m_utf8 = true;
        m_start = 3;
    } else {
        m_utf8 = IsValidUtf8(m_data, m_size);
    }

    // The separator and the columns come from the first record.
    m_pos = m_start;
    m_line = 1;
    // Any other file starts with separator 0, so nextRecord() detects it on the header; rewind()
    // keeps it.
    m_separator = m_options.tabOnly ? '\t' : 0;
    m_columns.clear();
    std::vector<QString> first;
    m_countOverflow = false;
    // The header's fields become the columns; limit is unbounded while m_columns is empty, and
    // m_countOverflow stays off so the header is never counted.
    if (nextRecord(first)) {
        for (const QString &name : first) {
            ConversionColumn c;
            c.name = name;
            c.kind = ColumnKind::Text;
            m_columns.push_back(std::move(c));
        }
    }
    m_countOverflow = true;
    // The header is read again by the first transfer(), as a record of data.
    return rewind();
}

int DelimitedReader::rewind()
{
    m_pos = m_start;
    m_line = 1;
    m_overflowRecords = 0;
    m_firstOverflowLine = 0;
    return ConversionOk;
}

void DelimitedReader::close()
{
    if (m_file.isOpen())
        m_file.close(); // unmaps
    m_buffer.clear();
    m_data = nullptr;
    m_size = 0;
}

// ASCII values are widened in place after one scan; at the first high byte the whole value is
// decoded as UTF-8, or byte by byte through code page 1252, which keeps one UTF-16 unit per byte.
void DelimitedReader::decode(const char *p, qsizetype n, QString &out) const
{
    // Most values are plain ASCII: widened into the string's own buffer, which the next record
    // reuses, instead of a new string per value.
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    qsizetype i = 0;
    while (i < n && u[i] < 0x80)
        ++i;
    if (i == n) {
        out.resize(n);
        char16_t *d = reinterpret_cast<char16_t *>(out.data());
        for (qsizetype k = 0; k < n; ++k)
            d[k] = char16_t(u[k]);
        return;
    }
    if (m_utf8) {
        out = QString::fromUtf8(p, n);
        return;
    }
    out.resize(n);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype k = 0; k < n; ++k)
        d[k] = cp1252::toUnicode(u[k]);
}

bool DelimitedReader::nextRecord(std::vector<QString> &fields)
{
    const char *data = m_data;
    const qint64 end = m_size;
    qint64 pos = m_pos;
    // The strings of the previous record keep their buffers: a value is decoded into the
    // string of its place, and the list is cut to the record's fields at the end.
    std::size_t count = 0;
    // Strings are added only when a record has more fields than any earlier one; otherwise the
    // existing ones are overwritten.
    const auto nextValue = [&]() -> QString & {
        if (count == fields.size())
            fields.emplace_back();
        return fields[count++];
    };
    for (;;) {
        count = 0;
        if (pos >= end) {
            fields.clear();
            m_pos = pos;
            return false;
        }
        // Skip a line that is empty or begins with "*" (unless every line is a record).
        const char c0 = data[pos];
        // An empty line then gives a record of one empty field, the other columns missing.
        if (m_options.keepEveryLine) {
            // no line is skipped
        } else if (c0 == '\r' || c0 == '\n') {
            pos += (c0 == '\r' && pos + 1 < end && data[pos + 1] == '\n') ? 2 : 1;
            ++m_line;
            continue;
        } else if (c0 == '*') {
            // The line end is left in place, so the next pass takes it as an empty line and counts
            // it.
            while (pos < end && data[pos] != '\r' && data[pos] != '\n')
                ++pos;
            continue;
        }
        // The record's first line, kept for the overflow report, since quoted line ends advance
        // m_line while it is read.
        m_recordLine = m_line;

        // The separator of a file other than tab-only is found on its first record.
        if (m_separator == 0) {
            // Only the first record's unquoted characters count: a comma wins over a tab, a tab
            // over blanks, so "x,y" tab z gives tab and a,b tab c gives comma.
            bool quoted = false;
            bool comma = false, tab = false;
            for (qint64 i = pos; i < end; ++i) {
                const char c = data[i];
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted && (c == '\r' || c == '\n'))
                    break;
                else if (!quoted && c == ',')
                    comma = true;
                else if (!quoted && c == '\t')
                    tab = true;
            }
            m_separator = comma ? ',' : tab ? '\t' : ' ';
        }
        const char sep = m_separator;
        // With blanks, runs of spaces and tabs separate fields; only a tab-only file keeps spaces
        // at a field's ends.
        const bool blanks = sep == ' ';
        const bool trim = sep != '\t' || !m_options.tabOnly;
        // Fields past the column count are still parsed to move pos on, but are dropped and only
        // flag the record.
        const std::size_t limit = m_columns.empty() ? std::size_t(-1) : m_columns.size();
        bool overflow = false;
        QByteArray &quotedValue = m_quoted;
        bool lineEnd = false;
        while (!lineEnd) {
            // One field.
            if (trim)
                while (pos < end && (data[pos] == ' ' || (blanks && data[pos] == '\t')))
                    ++pos;
            bool atLineEnd = pos >= end || data[pos] == '\r' || data[pos] == '\n';
            // Without this a blank-separated line ending in blanks would gain an empty last field;
            // a line of only blanks still gives one empty field.
            if (blanks && atLineEnd && count > 0)
                break; // blanks at the end of a blank-separated line
            if (pos < end && data[pos] == '"') {
                quotedValue.resize(0); // keeps its buffer
                ++pos;
                for (;;) {
                    const qint64 from = pos;
                    while (pos < end && data[pos] != '"')
                        ++pos;
                    // Line ends inside quotes keep m_line right: CR LF counts once, on its LF, and
                    // a lone CR or LF counts once.
                    for (qint64 i = from; i < pos; ++i)
                        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= pos || data[i + 1] != '\n')))
                            ++m_line;
                    quotedValue.append(data + from, pos - from);
                    if (pos >= end)
                        break; // an unterminated quote ends with the file
                    ++pos;     // the quote
                    // A doubled quote is one quote: "a""b" gives a"b.
                    if (pos < end && data[pos] == '"') {
                        quotedValue.append('"');
                        ++pos;
                        continue;
                    }
                    break;
                }
                // Anything after the closing quote up to the separator belongs to the value.
                const qint64 from = pos;
                while (pos < end && data[pos] != sep && data[pos] != '\r' && data[pos] != '\n' &&
                       !(blanks && data[pos] == '\t'))
                    ++pos;
                qint64 to = pos;
                if (trim)
                    while (to > from && data[to - 1] == ' ')
                        --to;
                // "ab"cd,x gives abcd; trailing spaces there are trimmed unless the file is
                // tab-only.
                quotedValue.append(data + from, to - from);
                if (count < limit)
                    decode(quotedValue.constData(), quotedValue.size(), nextValue());
                else
                    overflow = true;
            } else {
                const qint64 from = pos;
                while (pos < end && data[pos] != sep && data[pos] != '\r' && data[pos] != '\n' &&
                       !(blanks && data[pos] == '\t'))
                    ++pos;
                qint64 to = pos;
                if (trim)
                    while (to > from && data[to - 1] == ' ')
                        --to;
                if (count < limit)
                    decode(data + from, to - from, nextValue());
                else
                    overflow = true;
            }
            // After the field: a separator, a line end or the end of the file.
            if (pos >= end) {
                lineEnd = true;
            } else if (data[pos] == '\r' || data[pos] == '\n') {
                pos += (data[pos] == '\r' && pos + 1 < end && data[pos + 1] == '\n') ? 2 : 1;
                ++m_line;
                lineEnd = true;
            } else {
                ++pos; // the separator
                // In blank mode the rest of the run is swallowed too, and a run reaching the line
                // end ends the record instead of giving an empty field; with commas, a,b, gives
                // three fields, the last empty.
                if (blanks) {
                    while (pos < end && (data[pos] == ' ' || data[pos] == '\t'))
                        ++pos;
                    if (pos >= end || data[pos] == '\r' || data[pos] == '\n') {
                        if (pos < end) {
                            pos += (data[pos] == '\r' && pos + 1 < end && data[pos + 1] == '\n') ? 2 : 1;
                            ++m_line;
                        }
                        lineEnd = true;
                    }
                }
            }
        }
        fields.resize(count);
        // Counted only after open() has read the header; m_firstOverflowLine keeps the earliest
        // such record's first line.
        if (overflow && m_countOverflow) {
            if (m_overflowRecords == 0)
                m_firstOverflowLine = m_recordLine;
            ++m_overflowRecords;
        }
        m_pos = pos;
        return true;
    }
}

int DelimitedReader::transfer(std::vector<ConversionValue> &values)
{
    if (!m_data && m_size > 0)
        return ConversionOpenFailed;
    if (!nextRecord(m_fields))
        return ConversionEnd;
    // Values follow the columns: with three columns, a,b gives a missing third value, and extra
    // fields were already dropped.
    values.resize(m_columns.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        ConversionValue &v = values[i];
        if (i < m_fields.size()) {
            // Swapped, not moved: the reader decodes the next record into the buffer given back.
            v.text.swap(m_fields[i]);
            v.missing = false;
        } else {
            v.text.clear();
            v.missing = true;
        }
    }
    return ConversionOk;
}

} // namespace corvanel
