/*
 * Walks the dictionary records of an SPSS system file, which is held whole in memory, and returns
 * a translated reason for the first record whose lengths or counts do not fit the file or one
 * another. It returns an empty string when the termination record (999) is reached cleanly, or
 * when the file cannot be opened or does not carry the expected header. The layout code in the
 * header picks the byte order. A Records cursor then reads words from byte 176 on, and every read
 * is bounded by the file's end. Variable records are counted as slots and collected as named
 * variables, so that later value-label and very-long-string records can be checked against them.
 */
#include "platform/conversion/SavCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstring>
#include <vector>

namespace corvanel
{

namespace
{

// Gives the fault messages a tr() whose translation context is SavCheck.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(SavCheck)
};

// Reads the records of the dictionary one field at a time; every read checks the file's end.
class Records
{
  public:
    // Keeps only a reference to the bytes, which must outlive the cursor; bigEndian selects the
    // order in which int32 assembles words.
    Records(const QByteArray &bytes, bool bigEndian) : m_bytes(bytes), m_big(bigEndian) {}

    qint64 at() const { return m_at; }
    // Assembles four bytes in the file's byte order; returns false without moving when fewer than
    // four bytes remain.
    bool int32(qint32 &out)
    {
        if (m_at + 4 > m_bytes.size())
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.constData() + m_at);
        const quint32 v =
            m_big ? quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24
                  : quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        out = qint32(v);
        m_at += 4;
        return true;
    }
    bool skip(qint64 n)
    {
        // The bound is written as a subtraction so that a huge n cannot overflow m_at + n; a
        // negative n is refused.
        if (n < 0 || n > m_bytes.size() - m_at)
            return false;
        m_at += n;
        return true;
    }
    bool byte(unsigned char &out)
    {
        if (m_at >= m_bytes.size())
            return false;
        out = static_cast<unsigned char>(m_bytes.at(m_at++));
        return true;
    }
    // Has no bound check of its own, so the caller must first make sure that n bytes remain, as
    // the extension branch does.
    QByteArray take(qint64 n)
    {
        const QByteArray part = m_bytes.mid(m_at, n);
        m_at += n;
        return part;
    }

  private:
    const QByteArray &m_bytes;
    bool m_big;
    // Reading starts at byte 176, right after the fixed header that the caller requires to be
    // present.
    qint64 m_at = 176;
};

struct Variable {
    QByteArray name; // upper case, blanks cut
    int width = 0;   // 0 numeric, 1..255 string
    // Counts the eight-byte slots the variable takes: 1 for a number, (width + 7) / 8 for a
    // string.
    int slotCount = 1;
};

} // namespace

QString CheckSystemFileDictionary(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A file that is too short or lacks either magic is not refused here; the empty result leaves
    // it to the reader.
    if (bytes.size() < 176 || !(bytes.startsWith("$FL2") || bytes.startsWith("$FL3")))
        return {};
    // The layout code (2 or 3) tells the byte order.
    const auto *h = reinterpret_cast<const unsigned char *>(bytes.constData() + 64);
    // The word at byte 64 reads as 2 or 3 in exactly one byte order, and that order is the one
    // used for every later word.
    const bool little = (h[0] == 2 || h[0] == 3) && h[1] == 0 && h[2] == 0 && h[3] == 0;
    const bool big = h[0] == 0 && h[1] == 0 && h[2] == 0 && (h[3] == 2 || h[3] == 3);
    if (!little && !big)
        return {};

    Records r(bytes, big);
    // Reports the cursor's position when the fault is found, which lies after whatever words were
    // already read for the failing record.
    const auto fault = [&](const QString &what) {
        return Text::tr("%1 (at byte %2 of the file)").arg(what).arg(r.at());
    };
    std::vector<Variable> variables;
    int continuations = 0; // still owed by the last string variable
    // Counts every variable record, continuations included; value-label records index variables by
    // this count, starting from 1.
    int slotCount = 0;
    for (;;) {
        qint32 type = 0;
        if (!r.int32(type))
            return fault(Text::tr("the dictionary ends before its last record"));
        // Any record other than a continuation ends a string variable, so slots still owed at that
        // point are a fault.
        if (type != 2 && continuations > 0)
            return fault(Text::tr("a string variable lacks %1 of its parts").arg(continuations));
        if (type == 2) {
            qint32 width = 0, hasLabel = 0, missing = 0;
            // The 16 skipped bytes end with the 8-byte name, which is read back just below from
            // the bytes behind the cursor.
            if (!r.int32(width) || !r.int32(hasLabel) || !r.int32(missing) || !r.skip(16))
                return fault(Text::tr("a variable record is cut short"));
            const QByteArray name = QByteArray(bytes.constData() + r.at() - 8, 8).trimmed().toUpper();
            if (width < -1 || width > 255)
                return fault(Text::tr("a variable has the width %1").arg(width));
            if (hasLabel != 0 && hasLabel != 1)
                return fault(Text::tr("a variable's label mark is %1").arg(hasLabel));
            // The allowed counts are 0 to 3, -2 and -3; the absolute value gives the number of
            // 8-byte values skipped further down.
            if (missing < -3 || missing > 3 || missing == -1)
                return fault(Text::tr("a variable declares %1 missing values").arg(missing));
            if (width == -1) {
                if (continuations == 0)
                    return fault(Text::tr("a part of a string variable follows no string variable"));
                --continuations;
            } else if (continuations > 0) {
                return fault(Text::tr("a string variable lacks %1 of its parts").arg(continuations));
            } else {
                Variable v;
                v.name = name;
                v.width = width;
                // Example: width 20 gives (20 + 7) / 8 = 3 slots, so exactly 2 continuation
                // records of width -1 must follow.
                v.slotCount = width == 0 ? 1 : (width + 7) / 8;
                continuations = v.slotCount - 1;
                variables.push_back(v);
            }
            ++slotCount;
            if (hasLabel == 1) {
                qint32 length = 0;
                // The label text is padded to a multiple of 4 bytes: a length of 5 skips 8 bytes.
                if (!r.int32(length) || length < 0 || !r.skip((qint64(length) + 3) / 4 * 4))
                    return fault(Text::tr("a variable label's length does not fit the file"));
            }
            if (!r.skip(8 * qint64(missing < 0 ? -missing : missing)))
                return fault(Text::tr("a variable's missing values do not fit the file"));
        } else if (type == 3) {
            qint32 count = 0;
            if (!r.int32(count) || count < 0)
                return fault(Text::tr("a value label record declares %1 labels").arg(count));
            for (qint32 i = 0; i < count; ++i) {
                unsigned char length = 0;
                // Each label is an 8-byte value, a length byte and the text, padded so that byte
                // and text fill a multiple of 8: a length of 10 skips (10 + 1 + 7) / 8 * 8 - 1 =
                // 15 bytes after the length byte.
                if (!r.skip(8) || !r.byte(length) || !r.skip(qint64(length + 1 + 7) / 8 * 8 - 1))
                    return fault(Text::tr("a value label does not fit the file"));
            }
            qint32 next = 0, vars = 0;
            // A label set must be followed at once by a type 4 record that names between 1 and
            // slotCount variables.
            if (!r.int32(next) || next != 4 || !r.int32(vars) || vars < 1 || vars > slotCount)
                return fault(Text::tr("value labels are not followed by the variables they belong to"));
            for (qint32 i = 0; i < vars; ++i) {
                qint32 index = 0;
                if (!r.int32(index) || index < 1 || index > slotCount)
                    return fault(
                        Text::tr("value labels name the variable %1 of %2").arg(index).arg(slotCount));
            }
        } else if (type == 6) {
            qint32 lines = 0;
            // Each document line takes 80 bytes.
            if (!r.int32(lines) || lines < 0 || !r.skip(80 * qint64(lines)))
                return fault(Text::tr("the document record does not fit the file"));
        } else if (type == 7) {
            qint32 subtype = 0, size = 0, count = 0;
            if (!r.int32(subtype) || !r.int32(size) || !r.int32(count) || size < 0 || count < 0)
                return fault(Text::tr("an extension record declares a negative length"));
            // size and count are non-negative 32-bit values, so their product fits in 64 bits
            // without overflow.
            const qint64 length = qint64(size) * count;
            if (length > bytes.size() - r.at())
                return fault(Text::tr("an extension record does not fit the file"));
            const QByteArray body = r.take(length);
            if (subtype == 14) {
                // Very long strings: "NAME=width" entries; each such variable is stored as
                // segments of 255 bytes (252 used) whose last one takes the rest.
                for (const QByteArray &entry : body.split('\t')) {
                    // Entries are separated by tabs; NUL padding is removed, blanks are trimmed
                    // and empty entries are skipped.
                    const QByteArray item = QByteArray(entry).replace('\0', "").trimmed();
                    if (item.isEmpty())
                        continue;
                    const qsizetype eq = item.indexOf('=');
                    bool ok = false;
                    // Without an '=' after at least one name character, ok stays false and the
                    // entry is refused.
                    const int width = eq > 0 ? item.mid(eq + 1).toInt(&ok) : 0;
                    if (!ok || width < 256 || width > 32767)
                        return fault(Text::tr("a very long string declares the width \"%1\"")
                                         .arg(QString::fromLatin1(item.mid(eq + 1))));
                    const QByteArray name = item.left(eq).toUpper();
                    std::size_t first = 0;
                    // Finds the first variable with that name; its segments are that variable and
                    // the ones that follow it in order.
                    while (first < variables.size() && variables[first].name != name)
                        ++first;
                    // Example: width 600 gives (600 + 251) / 252 = 3 segments; the first two must
                    // be exactly 255 wide, and the last between 600 - 2 * 252 = 96 and 255.
                    const std::size_t segments = std::size_t(width + 251) / 252;
                    if (first == variables.size() || first + segments > variables.size())
                        return fault(Text::tr("the very long string %1 lacks its parts")
                                         .arg(QString::fromLatin1(name)));
                    for (std::size_t s = 0; s < segments; ++s) {
                        const int expected = s + 1 < segments ? 255 : width - int(segments - 1) * 252;
                        const int have = variables[first + s].width;
                        if (s + 1 < segments ? have != 255 : (have < expected || have > 255))
                            return fault(Text::tr("the very long string %1 has a part of width %2")
                                             .arg(QString::fromLatin1(name))
                                             .arg(have));
                    }
                }
            }
        } else if (type == 999) {
            // The termination record ends the dictionary without a fault; the data that follow are
            // not examined.
            return {};
        } else {
            return fault(Text::tr("a record of the unknown kind %1").arg(type));
        }
    }
}

} // namespace corvanel
