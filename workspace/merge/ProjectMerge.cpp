#include "workspace/merge/ProjectMerge.h"

#include "platform/richtext/RtfScanner.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Cpus.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/TextHelpers.h"
#include "store/project/ProjectSnapshot.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "workspace/coding/CodingName.h"
#include "workspace/merge/KeyScan.h"
#include "workspace/merge/LightScan.h"
#include "workspace/merge/PlacingDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <unistd.h>

namespace corvanel
{

namespace
{

std::function<void(const char *)> g_stepHook;

void step(const char *name)
{
    if (g_stepHook)
        g_stepHook(name);
}

// The first 256 characters (most of the texts' letters, accents included): each letter's capital,
// 0 for what is no letter. Made by the character class's own rules.
const std::array<char16_t, 256> &latinCapitals()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int u = 0; u < 256; ++u) {
            const QChar c{char16_t(u)};
            t[std::size_t(u)] = c.isLetter() ? c.toUpper().unicode() : 0;
        }
        return t;
    }();
    return table;
}

// The capital of a letter; 0 for what is no letter.
char16_t capitalOf(QChar c, const std::array<char16_t, 256> &latin)
{
    const char16_t u = c.unicode();
    if (u < 256)
        return latin[u];
    return c.isLetter() ? c.toUpper().unicode() : char16_t(0);
}

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 256)
        return latinCapitals()[u] != 0;
    return c.isLetter();
}

QChar upper(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 256)
        return latinCapitals()[u] != 0 ? QChar(latinCapitals()[u]) : c;
    return c.toUpper();
}

bool deletedRecord(const DbfTable &t, int recNo)
{
    return t.recordData(recNo)[0] == '*';
}

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The lines of a small cp1252 project file (CR LF or LF), without a last empty line.
QStringList readLines(const QString &path)
{
    const QString text = CodePage::ansi().decode(readFileBytes(path));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeLines(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    QByteArray bytes;
    QChar bad;
    if (!CodePage::ansi().encode(text, bytes, &bad))
        throw AppError(
            QStringLiteral("%1 cannot hold the character %2").arg(QDir::toNativeSeparators(path), bad));
    if (!WriteFileAtomically(path, bytes))
        throw AppError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(path)));
}

// The restructure definition of a new variable by its type in the other table; '' for none.
void addDefinitionFor(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::String:
        AddFieldDefinition(f.name, QStringLiteral("C"), f.length, 0);
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
        AddFieldDefinition(f.name, QStringLiteral("I"), 4, 0);
        break;
    case FieldType::Boolean:
        AddFieldDefinition(f.name, QStringLiteral("L"), 1, 0);
        break;
    case FieldType::Float:
        AddFieldDefinition(f.name, QStringLiteral("B"), 10, 1);
        break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        AddFieldDefinition(f.name, QStringLiteral("D"), 10, 0);
        break;
    case FieldType::Blob:
    case FieldType::Memo:
        AddFieldDefinition(f.name, QStringLiteral("T"), 10, 0);
        break;
    default:
        break;
    }
}

// Copies a value of the other table's current record into a field of the record being edited:
// documents and memos as bytes, date-times as dates, a missing value left as the field holds it.
void copyValue(DbfTable &to, int toField, const DbfTable &from, int fromRec, int fromField)
{
    const char *record = from.recordData(fromRec);
    const FieldDef &target = to.field(toField);
    const FieldDef &source = from.field(fromField);
    if (target.isMemo()) {
        if (source.isMemo())
            to.setBlob(toField, from.memoAt(record, fromRec, fromField));
        else
            to.setText(toField, tabletext::valueText(from.valueAt(record, fromRec, fromField)));
        return;
    }
    if (source.isMemo()) {
        to.setText(toField, CodePage::ansi().decode(from.memoAt(record, fromRec, fromField)));
        return;
    }
    const QVariant v = from.valueAt(record, fromRec, fromField);
    if (!v.isValid() || v.isNull())
        return;
    if (v.typeId() == QMetaType::QDateTime && target.type == FieldType::Date)
        to.setValue(toField, v.toDateTime().date());
    else if (target.type == source.type)
        to.setValue(toField, v);
    else
        to.setText(toField, tabletext::valueText(v));
}

// The text of a range of a document as the placing searches it: the units with the marks left
// out, paragraph ends and line breaks as line feeds (one unit for one; both are no letters, so
// the letters and the lengths are the units' own).
QString searchTextWithoutMarks(QStringView text, const std::vector<RtfMark> &marks, int start, int length)
{
    QString s(length, Qt::Uninitialized);
    QChar *out = s.data();
    const QChar *units = text.data();
    // marks: ascending positions
    auto mark = std::lower_bound(marks.begin(), marks.end(), start,
                                 [](const RtfMark &m, int p) { return m.pos < p; });
    for (int p = start; p < start + length; ++p) {
        const char16_t u = units[p].unicode();
        if (u == RtfScanner::ObjectChar) {
            while (mark != marks.end() && mark->pos < p)
                ++mark;
            if (mark != marks.end() && mark->pos == p)
                continue;
        }
        *out++ = RtfScanner::endsBlock(u) || u == RtfScanner::LineBreak ? QChar(u'\n') : units[p];
    }
    s.truncate(out - s.constData());
    return s;
}

// A text without its leading non-letters.
QStringView fromFirstLetter(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && !isLetter(text[i]))
        ++i;
    return text.sliced(i);
}

} // namespace

// ---------------------------------------------------------------- text rules

QString LettersOnly(QStringView text)
{
    QString s(text.size(), Qt::Uninitialized);
    QChar *out = s.data();
    const std::array<char16_t, 256> &latin = latinCapitals();
    for (QChar c : text) {
        const char16_t capital = capitalOf(c, latin);
        *out = QChar(capital);
        out += capital != 0;
    }
    s.truncate(out - s.constData());
    return s;
}

namespace
{

// Copies the units to dst one ANSI byte each (cp1252, the code page of the project's files, which
// holds nearly every character of its documents); false when a unit has no ANSI byte (dst then
// holds nothing of use).
bool copyAnsi(QStringView units, char *dst)
{
    const char16_t *src = units.utf16();
    const qsizetype n = units.size();
    qsizetype k = 0;
    while (k < n) {
#if defined(__SSE2__)
        // Eight units at a time while each is its own byte: below 256 and not one of the
        // 0x80-0x9F that cp1252 gives to other characters.
        for (; k + 8 <= n; k += 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + k));
            const __m128i zero = _mm_setzero_si128();
            const __m128i below256 = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(short(0xFF00))), zero);
            const __m128i c1 = _mm_cmpeq_epi16(
                _mm_and_si128(_mm_sub_epi16(x, _mm_set1_epi16(0x80)), _mm_set1_epi16(short(0xFFE0))), zero);
            if (_mm_movemask_epi8(_mm_andnot_si128(c1, below256)) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + k), _mm_packus_epi16(x, x));
        }
#endif
        // Up to the next block of eight, unit by unit.
        for (const qsizetype stop = std::min(n, k + 8); k < stop; ++k) {
            unsigned char byte = 0;
            if (!cp1252::fromUnicode(src[k], byte))
                return false;
            dst[k] = char(byte);
        }
    }
    return true;
}

// A name or text kept by MergeTextPool::keep.
QString keptText(const char *p, int units, bool wide)
{
    if (!wide)
        return cp1252::decode(QByteArrayView(p, units));
    QString s(units, Qt::Uninitialized);
    std::memcpy(s.data(), p, std::size_t(units) * sizeof(char16_t));
    return s;
}

} // namespace

QString MergeRow::Name() const
{
    return keptText(Kept, NameUnits, NameWide);
}

QString MergeRow::Text() const
{
    return keptText(Kept + std::ptrdiff_t(NameUnits) * (NameWide ? 2 : 1), TextUnits, TextWide);
}

char *MergeTextPool::take(std::size_t bytes)
{
    if (bytes > m_left) {
        constexpr std::size_t Block = std::size_t(8) << 20;
        const std::size_t size = std::max(Block, bytes);
        m_blocks.emplace_back(static_cast<char *>(AllocateLargeBlock(size)), FreeBlock{size});
        m_free = m_blocks.back().get();
        m_left = size;
    }
    return m_free;
}

void MergeTextPool::keep(MergeRow &row, QStringView name, QStringView text)
{
    char *const at = take(std::size_t(name.size() + text.size()) * sizeof(char16_t));
    const auto put = [](QStringView s, char *d, bool &wide) {
        wide = !copyAnsi(s, d);
        if (wide)
            std::memcpy(d, s.utf16(), std::size_t(s.size()) * sizeof(char16_t));
        return d + s.size() * (wide ? 2 : 1);
    };
    char *const textAt = put(name, at, row.NameWide);
    char *const end = put(text, textAt, row.TextWide);
    row.Kept = at;
    row.NameUnits = int(name.size());
    row.TextUnits = int(text.size());
    m_left -= std::size_t(end - at);
    m_free = end;
}

void MergeTextPool::clear()
{
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
}

QString GridText(QStringView units)
{
    // One pass over the plain text the units stand for (a block end as CR LF, a line break as LF,
    // marks and pictures as nothing), each control character blanked as it comes: a CR takes the
    // LF right after it along.
    QString s(units.size(), Qt::Uninitialized); // never longer than the units
    QChar *const begin = s.data();
    QChar *out = begin;
    bool afterCr = false;
    const auto put = [&out, &afterCr](char16_t c) {
        if (afterCr) {
            afterCr = false;
            if (c == u'\n')
                return;
        }
        if (c < 32) {
            *out++ = QLatin1Char(' ');
            afterCr = c == u'\r';
        } else {
            *out++ = QChar(c);
        }
    };
    // One unit the general way.
    const auto one = [&out, &afterCr, &put](QChar ch) {
        const char16_t u = ch.unicode();
        // Most units are characters that stand for themselves.
        if (u >= 32 && u < RtfScanner::LineBreak) {
            afterCr = false;
            *out++ = ch;
            return;
        }
        if (u == RtfScanner::ObjectChar)
            return;
        if (RtfScanner::endsBlock(u)) {
            put(u'\r');
            put(u'\n');
        } else {
            put(u == RtfScanner::LineBreak ? u'\n' : u);
        }
    };
    const QChar *from = units.data();
    const QChar *const end = from + units.size();
#if defined(__SSE2__)
    // Eight units at a time where all stand for themselves (32 <= u < U+2028, compared as signed
    // numbers with their top bit turned), else those before the first that does not, and that one
    // the general way.
    const __m128i top = _mm_set1_epi16(short(0x8000));
    const __m128i low = _mm_set1_epi16(short(32 ^ 0x8000));
    const __m128i high = _mm_set1_epi16(short(RtfScanner::LineBreak ^ 0x8000));
    while (end - from >= 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i t = _mm_xor_si128(x, top);
        const __m128i outside = _mm_or_si128(
            _mm_cmplt_epi16(t, low), _mm_or_si128(_mm_cmpgt_epi16(t, high), _mm_cmpeq_epi16(t, high)));
        // out never runs ahead of from: there is room for eight.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), x);
        if (const int mask = _mm_movemask_epi8(outside); mask != 0) {
            const int k = __builtin_ctz(unsigned(mask)) / 2; // the units written that stand
            if (k > 0)
                afterCr = false;
            out += k;
            from += k;
            one(*from++);
            continue;
        }
        out += 8;
        from += 8;
        afterCr = false;
    }
#endif
    for (; from < end; ++from)
        one(*from);
    qsizetype b = 0, e = out - begin;
    while (b < e && begin[b] == QLatin1Char(' '))
        ++b;
    while (e > b && begin[e - 1] == QLatin1Char(' '))
        --e;
    if (b > 0)
        std::copy(begin + b, begin + e, begin);
    s.truncate(e - b);
    return s;
}

namespace
{

const QByteArrayView StartWord("{\\*\\bkmkstart "), EndWord("{\\*\\bkmkend ");

// The bytes of a bookmark's group after its word (StartWord or EndWord), appended to out: the
// writer's, its escape of each character taken from a table the writer's own escapes fill.
void appendGroupRest(QByteArray &out, QStringView name)
{
    // The writer escapes a text one character at a time (an escape is at most 12 bytes): the
    // escapes of the first 256 characters are kept, the others asked as they come.
    constexpr qsizetype MaxEscape = 12;
    struct Escape {
        char bytes[16];
        qsizetype size;
    };
    struct Table {
        std::array<Escape, 256> escapes{};
        bool usable = true; // every escape fits
        // Printable ASCII other than the backslash and braces stands for itself.
        bool plainAscii = true;
    };
    static const Table latin = [] {
        Table t;
        for (int u = 0; u < 256; ++u) {
            const QChar c{char16_t(u)};
            const QByteArray e = RtfWriter::escapeText(QStringView(&c, 1));
            if (e.size() > MaxEscape) {
                t.usable = false;
                break;
            }
            std::memcpy(t.escapes[std::size_t(u)].bytes, e.constData(), std::size_t(e.size()));
            t.escapes[std::size_t(u)].size = e.size();
            if (u >= 0x20 && u <= 0x7E && u != '\\' && u != '{' && u != '}' && e != QByteArray(1, char(u)))
                t.plainAscii = false;
        }
        return t;
    }();
    const qsizetype at = out.size();
    const auto writers = [&out, at, name] {
        out.truncate(at);
        out.append(RtfWriter::bookmarkGroup(name.toString(), true).sliced(StartWord.size()));
    };
    if (!latin.usable)
        return writers();
    const QByteArrayView uc("\\uc1 ");
    // Room for a \uc, every escape at its longest and the 16 bytes an escape's copy writes.
    out.resize(at + uc.size() + MaxEscape * name.size() + 16);
    char *const from = out.data() + at;
    char *o = from;
    const char16_t *units = name.utf16();
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
#if defined(__SSE2__)
        // Eight units that stand for themselves at a time.
        if (latin.plainAscii) {
            const __m128i low = _mm_set1_epi16(0x20), high = _mm_set1_epi16(0x7E);
            const __m128i slash = _mm_set1_epi16('\\'), open = _mm_set1_epi16('{'),
                          close = _mm_set1_epi16('}');
            while (i + 8 <= size) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
                const __m128i other = _mm_or_si128(
                    _mm_or_si128(_mm_cmplt_epi16(x, low), _mm_cmpgt_epi16(x, high)),
                    _mm_or_si128(_mm_cmpeq_epi16(x, slash),
                                 _mm_or_si128(_mm_cmpeq_epi16(x, open), _mm_cmpeq_epi16(x, close))));
                if (_mm_movemask_epi8(other) != 0)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_packus_epi16(x, x));
                o += 8;
                i += 8;
            }
            if (i == size)
                break;
        }
#endif
        const QChar c(units[i]);
        const char16_t u = c.unicode();
        if (u < 256) {
            const Escape &e = latin.escapes[u];
            std::memcpy(o, e.bytes, sizeof e.bytes);
            o += e.size;
        } else {
            const QByteArray e = RtfWriter::escapeText(QStringView(&c, 1));
            if (e.size() > MaxEscape)
                return writers();
            std::memcpy(o, e.constData(), std::size_t(e.size()));
            o += e.size();
        }
    }
    // The group states its own \uc: a \uc0 document would read the fallback as part of the name.
    if (std::string_view(from, std::size_t(o - from)).find("\\u") != std::string_view::npos) {
        std::memmove(from + uc.size(), from, std::size_t(o - from));
        std::memcpy(from, uc.data(), std::size_t(uc.size()));
        o += uc.size();
    }
    *o++ = '}';
    out.truncate(o - out.constData());
}

} // namespace

QByteArray BookmarkGroup(QStringView name, bool start)
{
    QByteArray out = (start ? StartWord : EndWord).toByteArray();
    appendGroupRest(out, name);
    return out;
}

QString NormalizeKeyText(QStringView text)
{
    return LettersOnly(text).left(200);
}

QString OpeningKeyText(QStringView units)
{
    // The plain text of the units as BookmarkDoc::plainTextOf writes it (marks and pictures left
    // out, a paragraph or cell end as CR LF, a line break as LF), counted rather than written:
    // only letters are kept, and none of those characters is one.
    constexpr qsizetype Units = 400, PlainChars = 400, Letters = 200;
    const std::array<char16_t, 256> &latin = latinCapitals();
    QString s(Letters, Qt::Uninitialized);
    QChar *const begin = s.data();
    QChar *const full = begin + Letters;
    QChar *out = begin;
    const char16_t *u = reinterpret_cast<const char16_t *>(units.utf16());
    const char16_t *const end = u + std::min(units.size(), Units);
    qsizetype plain = 0;
    while (u != end && plain < PlainChars && out != full) {
        // A run of units below 256: a character of the plain text each.
        const char16_t *const runEnd = u + std::min<qsizetype>(end - u, PlainChars - plain);
        const char16_t *const runBegin = u;
        for (; u != runEnd && *u < 256 && out != full; ++u) {
            const char16_t capital = latin[*u];
            *out = QChar(capital);
            out += capital != 0;
        }
        plain += u - runBegin;
        if (u == runEnd || out == full || *u < 256)
            continue;
        const char16_t c = *u++;
        switch (c) {
        case RtfScanner::ObjectChar:
            break;
        case RtfScanner::ParagraphEnd:
        case RtfScanner::CellStart:
        case RtfScanner::TableEnd:
            plain += 2;
            break;
        case RtfScanner::LineBreak:
            ++plain;
            break;
        default: {
            ++plain;
            const char16_t capital = capitalOf(QChar(c), latin);
            *out = QChar(capital);
            out += capital != 0;
        }
        }
    }
    s.truncate(out - begin);
    return s;
}

int TrailingNonLetters(QStringView text)
{
    int n = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && !isLetter(text[i]); --i)
        ++n;
    return n;
}

QString WithoutLeadingNonLetters(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && !isLetter(text[i]))
        ++i;
    return text.mid(i).toString();
}

QString PluralText(int count, const QString &singular, const QString &plural)
{
    return count < 2 ? singular : plural;
}

QString MergeTableFile(const QString &chosenFile)
{
    return CompanionFile(chosenFile, QStringLiteral("dbf"));
}

bool IsSameProjectFile(const QString &chosenFile, const QString &projectTable)
{
    if (projectTable.isEmpty())
        return false;
    const QString table = MergeTableFile(chosenFile);
    const QString a = QFileInfo(table).canonicalFilePath();
    const QString b = QFileInfo(projectTable).canonicalFilePath();
    if (!a.isEmpty() && a == b)
        return true;
    return QFileInfo(table).absoluteFilePath().compare(QFileInfo(projectTable).absoluteFilePath(),
                                                       Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- variables of both tables

MergeFileInfo ReadMergeFileInfo(const DbfTable &own, const DbfTable &other)
{
    MergeFileInfo info;
    for (const FieldDef &f : other.fields()) {
        const int here = own.fieldIndex(f.name);
        if (here < 0) {
            info.NewVar << f.name;
            continue;
        }
        const FieldDef &g = own.field(here);
        if (f.type == FieldType::Blob) {
            info.HasCommonDocument = true;
            if (g.type == FieldType::Blob)
                info.DocVar << g.name;
            else
                info.TypeConflicts << g.name;
            continue;
        }
        if (f.isMemo() || g.isMemo()) {
            if (f.type != g.type)
                info.TypeConflicts << g.name;
            continue; // a memo present in both is not offered
        }
        if (f.type == g.type)
            info.MatchVar << g.name;
        else
            info.TypeConflicts << g.name;
    }
    return info;
}

// ---------------------------------------------------------------- mark-free positions

bool MarkFreeIndex::indexMarks(QStringView positionText, const std::vector<RtfMark> &marks, Parts parts)
{
    const int n = int(positionText.size());
    const QChar *units = positionText.data();
    // marks: in document order, ascending positions
    m_markPositions.clear();
    m_markFree.clear();
    for (const RtfMark &m : marks)
        if (m.pos >= 0 && m.pos < n && units[m.pos].unicode() == RtfScanner::ObjectChar &&
            (m_markPositions.empty() || m_markPositions.back() < m.pos)) {
            m_markFree.push_back(m.pos - int(m_markPositions.size()));
            m_markPositions.push_back(m.pos);
        }
    m_freeCount = n - int(m_markPositions.size());
    m_lettersCounted = false;
    m_hasText = parts == Everything;
    if (parts == PositionsOnly) {
        // Nothing but freeAt is asked of these.
        m_text.resize(0);
        m_letters.resize(0);
        m_lettersBeforeFree.assign(1, 0);
        m_lettersCounted = true;
        return false;
    }
    return true;
}

void MarkFreeIndex::build(QStringView positionText, const std::vector<RtfMark> &marks,
                          const std::vector<int> &paragraphStarts, const std::vector<int> &lineBreaks)
{
    indexMarks(positionText, marks, Everything);
    const int n = int(positionText.size());
    // The units between the marks as they are; the memory of the last document is used again.
    m_text.resize(m_freeCount);
    QChar *const text = m_text.data();
    const QChar *const from = positionText.data();
    int p = 0, f = 0;
    for (const int mark : m_markPositions) {
        std::memcpy(text + f, from + p, std::size_t(mark - p) * sizeof(QChar));
        f += mark - p;
        p = mark + 1;
    }
    std::memcpy(text + f, from + p, std::size_t(n - p) * sizeof(QChar));
    // Then the block ends and line breaks, at their mark-free indexes (no mark is one of them).
    const auto feeds = [this, text, n](auto &&positions, std::size_t count) {
        std::size_t m = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const int pos = positions(k);
            if (pos < 0 || pos >= n)
                continue;
            while (m < m_markPositions.size() && m_markPositions[m] < pos)
                ++m;
            text[pos - int(m)] = QLatin1Char('\n');
        }
    };
    if (!paragraphStarts.empty())
        feeds([&paragraphStarts](std::size_t k) { return paragraphStarts[k + 1] - 1; },
              paragraphStarts.size() - 1);
    feeds([&lineBreaks](std::size_t k) { return lineBreaks[k]; }, lineBreaks.size());
}

void MarkFreeIndex::build(QStringView positionText, const std::vector<RtfMark> &marks, Parts parts)
{
    if (!indexMarks(positionText, marks, parts))
        return;
    const int n = int(positionText.size());
    const QChar *units = positionText.data();
    // The units between the marks, block ends and line breaks made line feeds. The memory of the
    // last document is used again.
    m_text.resize(m_freeCount);
    char16_t *text = reinterpret_cast<char16_t *>(m_text.data());
    const char16_t *from = reinterpret_cast<const char16_t *>(units);
    int p = 0;
    const auto copy = [&text, from](int begin, int end) {
        int q = begin;
#if defined(__SSE2__)
        // Eight units at a time: U+2028/U+2029 (line break, paragraph end) and U+FDD0/U+FDD1 (cell
        // start, table end) become line feeds.
        const __m128i pair = _mm_set1_epi16(short(0xFFFE));
        const __m128i breaks = _mm_set1_epi16(short(RtfScanner::LineBreak));
        const __m128i cells = _mm_set1_epi16(short(RtfScanner::CellStart));
        const __m128i feed = _mm_set1_epi16(short(u'\n'));
        static_assert((RtfScanner::LineBreak ^ RtfScanner::ParagraphEnd) == 1 &&
                      (RtfScanner::LineBreak & 1) == 0);
        static_assert((RtfScanner::CellStart ^ RtfScanner::TableEnd) == 1 &&
                      (RtfScanner::CellStart & 1) == 0);
        for (; q + 8 <= end; q += 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + q));
            const __m128i even = _mm_and_si128(x, pair);
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(even, breaks), _mm_cmpeq_epi16(even, cells));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(text),
                             _mm_or_si128(_mm_andnot_si128(hit, x), _mm_and_si128(hit, feed)));
            text += 8;
        }
#endif
        for (; q < end; ++q) {
            const char16_t u = from[q];
            *text++ = RtfScanner::endsBlock(u) || u == RtfScanner::LineBreak ? u'\n' : u;
        }
    };
    for (const int mark : m_markPositions) {
        copy(p, mark);
        p = mark + 1;
    }
    copy(p, n);
}

void MarkFreeIndex::countLetters() const
{
    if (m_lettersCounted)
        return;
    // The text holds every unit that is no mark (a block end or line break as a line feed: no
    // letter either way), so its letters are the document's.
    const qsizetype n = m_text.size();
    m_lettersBeforeFree.resize(std::size_t(n) + 1);
    m_letters.resize(n);
    QChar *letters = m_letters.data();
    int *before = m_lettersBeforeFree.data();
    int count = 0;
    const std::array<char16_t, 256> &latin = latinCapitals();
    for (qsizetype f = 0; f < n; ++f) {
        before[f] = count;
        const char16_t capital = capitalOf(m_text[f], latin);
        letters[count] = QChar(capital);
        count += capital != 0;
    }
    before[n] = count;
    m_letters.resize(count);
    m_lettersCounted = true;
}

int MarkFreeIndex::positionOf(int freeIndex) const
{
    if (freeIndex < 0)
        return 0;
    freeIndex = std::min(freeIndex, m_freeCount);
    // The marks before a non-mark position are those with fewer non-marks before them, or as many.
    return freeIndex +
           int(std::upper_bound(m_markFree.begin(), m_markFree.end(), freeIndex) - m_markFree.begin());
}

QStringView MarkFreeIndex::lettersOf(int start, int length) const
{
    const int a = lettersBefore(start);
    const int b = lettersBefore(start + length);
    return QStringView(m_letters).mid(a, b - a);
}

namespace
{

// Needles are found by their first four units (8 bytes), read as one number.
constexpr int GramLength = 4;

inline std::uint64_t gramAt(const QChar *at)
{
    static_assert(sizeof(QChar) * GramLength == sizeof(std::uint64_t));
    std::uint64_t a;
    std::memcpy(&a, at, sizeof a);
    return a;
}

} // namespace

bool MarkFreeIndex::findEach(const std::vector<QStringView> &needles,
                             std::vector<std::vector<int>> &starts) const
{
    starts.resize(needles.size());
    const qsizetype n = m_text.size();
    const QChar *text = m_text.constData();
    // Every needle is at least two grams long, so a match starting at s holds the text's gram at
    // the first multiple of GramLength from s on, a (a - s < GramLength): the needle's gram at
    // a - s. Only every GramLength-th place of the text is looked up, in a table of the needles'
    // first GramLength grams (an entry for each needle and offset), and a match is then checked
    // at a less its entry's offset. Each start of a match comes from one place and offset only.
    static_assert(MinFindEachLength >= 2 * GramLength);
    constexpr int Bits = 12; // few entries to a bucket: most places of the text meet an empty one
    const auto bucket = [](std::uint64_t gram) {
        return std::size_t((gram * 0x9E3779B97F4A7C15ull) >> (64 - Bits));
    };
    struct Entry {
        std::uint64_t gram;                 // the needle's units offset to offset + GramLength
        std::uint64_t first, second, third; // its units 0-3, 4-7 and 8-11 (0 when shorter)
        const QChar *units;                 // the needle
        qsizetype size;
        int needle;
        int offset;
        int next; // the next entry of the bucket, -1 at its end
    };
    // The buckets stay empty between two searches: only those taken are emptied again.
    thread_local std::array<int, std::size_t(1) << Bits> head = [] {
        std::array<int, std::size_t(1) << Bits> h;
        h.fill(-1);
        return h;
    }();
    thread_local std::vector<Entry> entries;
    entries.clear();
    entries.reserve(needles.size() * GramLength); // nothing thrown once buckets are taken
    // Offsets from the first: a bucket lists a needle's entries from its last offset (its
    // earliest start at a place) on, so that its starts come in their order.
    for (std::size_t k = 0; k < needles.size(); ++k) {
        starts[k].clear();
        const QStringView needle = needles[k];
        if (needle.size() < MinFindEachLength)
            continue;
        const std::uint64_t first = gramAt(needle.data()), second = gramAt(needle.data() + GramLength);
        const std::uint64_t third =
            needle.size() >= 3 * GramLength ? gramAt(needle.data() + 2 * GramLength) : 0;
        for (int o = 0; o < GramLength; ++o) {
            const std::uint64_t gram = gramAt(needle.data() + o);
            int &h = head[bucket(gram)];
            entries.push_back({gram, first, second, third, needle.data(), needle.size(), int(k), o, h});
            h = int(entries.size()) - 1;
        }
    }
    if (entries.empty())
        return false;
    const Entry *const table = entries.data();
    for (qsizetype a = 0; a + GramLength <= n; a += GramLength) {
        const std::uint64_t gram = gramAt(text + a);
        for (int e = head[bucket(gram)]; e >= 0; e = table[e].next) {
            const Entry &entry = table[e];
            if (entry.gram != gram)
                continue;
            const qsizetype s = a - entry.offset;
            // The first units are compared four at a time before the rest: most texts that begin
            // as a needle begin with a word or two of it alone.
            if (s < 0 || s + entry.size > n || gramAt(text + s + GramLength) != entry.second ||
                gramAt(text + s) != entry.first)
                continue;
            qsizetype compared = 2 * GramLength;
            if (entry.size >= 3 * GramLength) {
                if (gramAt(text + s + compared) != entry.third)
                    continue;
                compared += GramLength;
            }
            if (std::memcmp(text + s + compared, entry.units + compared,
                            std::size_t(entry.size - compared) * sizeof(QChar)) == 0)
                starts[std::size_t(entry.needle)].push_back(int(s));
        }
    }
    for (const Entry &entry : entries)
        head[bucket(entry.gram)] = -1;
    return true;
}

namespace
{

// The first exact match of a needle (not empty) in a text from `from` on (0 or more), or -1: its
// first and last units are looked for eight places at a time, the rest compared where both match.
qsizetype indexOfUnits(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype n = text.size(), m = needle.size();
    if (from > n - m)
        return -1;
    const char16_t *h = text.utf16();
    const char16_t *w = needle.utf16();
    const char16_t first = w[0], last = w[m - 1];
    const auto restMatches = [h, w, m](qsizetype at) {
        return m <= 2 || std::memcmp(h + at + 1, w + 1, std::size_t(m - 2) * sizeof(char16_t)) == 0;
    };
    const qsizetype lastStart = n - m;
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(first)), lasts = _mm_set1_epi16(short(last));
    for (; i + 7 <= lastStart; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1));
        unsigned hits =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, firsts), _mm_cmpeq_epi16(b, lasts))));
        while (hits != 0) {
            const int bit = __builtin_ctz(hits);
            if (restMatches(i + bit / 2))
                return i + bit / 2;
            hits &= ~(3u << bit); // both bytes of the place
        }
    }
#endif
    for (; i <= lastStart; ++i)
        if (h[i] == first && h[i + m - 1] == last && restMatches(i))
            return i;
    return -1;
}

} // namespace

FindMatch MarkFreeIndex::find(QStringView needle, int fromFree) const
{
    FindMatch m;
    if (needle.isEmpty() || fromFree < 0)
        return m;
    const qsizetype k = indexOfUnits(m_text, needle, fromFree);
    if (k < 0)
        return m;
    m.start = positionOf(int(k));
    m.length = positionOf(int(k + needle.size() - 1)) + 1 - m.start;
    return m;
}

// ---------------------------------------------------------------- placing one coding

namespace
{

struct PlaceContext {
    QStringView units; // the target document's position text
    const MarkFreeIndex &index;
    QStringView S; // the coded text as the placing searches it (searchTextWithoutMarks)
    QString L;     // its letters
    int P = 0;     // mark-free start of the coding in the other document
};

int distance(const PlaceContext &c, int pos)
{
    return std::abs(c.index.freeAt(pos) - c.P);
}

// GrowMatch from a match's start: the selection grows one position at a time while its letters
// begin L and differ from it, then takes the non-letters that end S.
bool growMatch(const PlaceContext &c, int start, int &outLength)
{
    const QStringView units = c.units;
    const int n = int(units.size());
    int pos = start;
    int k = 0;
    while (k < c.L.size() && pos < n) {
        const QChar u = units[pos];
        ++pos;
        if (!isLetter(u)) // a mark is no letter
            continue;
        if (upper(u) != c.L[k])
            return false;
        ++k;
    }
    if (k != c.L.size())
        return false;
    int length = std::min(pos - start + TrailingNonLetters(c.S), n - start);
    if (c.index.lettersOf(start, length) != QStringView(c.L))
        return false;
    if (distance(c, start) >= 30)
        return false;
    outLength = length;
    return true;
}

// WindowMatch: a window around the old place, narrowed to the letters of S.
bool windowMatch(const PlaceContext &c, int &outStart, int &outLength)
{
    if (c.L.size() < 20)
        return false;
    const int n = int(c.units.size());
    const QStringView L(c.L);
    int a = c.index.positionOf(std::max(0, c.P - 30));
    int len = std::min(int(c.S.size()) + 60, n - a);
    const auto contains = [&](int s, int l) { return l >= 0 && c.index.lettersOf(s, l).contains(L); };
    if (len <= 0 || !contains(a, len))
        return false;
    while (len > 0 && contains(a + 1, len - 1)) {
        ++a;
        --len;
    }
    // The letters beyond L at the end (counted on the last selection that failed, one letter
    // short at its start, so the cut never reaches into L).
    const int lastFailing = len > 0 ? int(c.index.lettersOf(a + 1, len - 1).size()) : 0;
    const int extra = lastFailing - int(L.size());
    if (extra > 0 && contains(a, len - extra))
        len -= extra;
    while (len > 0 && contains(a, len - 1))
        --len;
    if (!contains(a, len))
        return false;
    outStart = a;
    outLength = len;
    return true;
}

} // namespace

namespace
{

// A coding of the other document as the placing searches for it: its text without marks, and
// its old place.
struct CodingText {
    QStringView S;
    int P = 0; // mark-free start in the other document
};

// The inner range of a bookmark, clamped to a document of `length` positions.
std::pair<int, int> innerRange(const BookmarkRange &range, int length)
{
    const int innerStart = std::min(range.innerStart(), length);
    return {innerStart, std::max(0, std::min(range.innerLength(), length - innerStart))};
}

// A coding's text in the other document's index (built with its text, which it points into).
CodingText codingText(const MarkFreeIndex &sourceIndex, int length, const BookmarkRange &range)
{
    const auto [innerStart, innerLength] = innerRange(range, length);
    const int from = sourceIndex.freeAt(innerStart);
    return {sourceIndex.text().mid(from, sourceIndex.freeAt(innerStart + innerLength) - from), from};
}

// Places a coding's text. exactStarts: when given, the mark-free starts of every exact match of
// the text without its leading non-letters (MarkFreeIndex::findEach), else they are searched.
Placement placeText(const CodingText &text, QStringView target, const MarkFreeIndex &targetIndex,
                    const std::vector<int> *exactStarts)
{
    Placement result;
    PlaceContext c{target, targetIndex, text.S, {}, text.P};

    // 1. The text itself, without its leading non-letters, near its old place.
    const QStringView first = fromFirstLetter(c.S);
    // Whether a match at a mark-free index is taken (else it is listed as too far).
    const auto exact = [&](int at) {
        const int start = targetIndex.positionOf(at);
        const int d = distance(c, start);
        if (d < c.S.size() || d < 30) {
            result.step = PlacementStep::ExactText;
            result.start = start;
            result.length = targetIndex.positionOf(at + int(first.size()) - 1) + 1 - start;
            return true;
        }
        result.notSure.push_back({at, int(first.size())});
        return false;
    };
    if (exactStarts) {
        for (const int at : *exactStarts)
            if (exact(at))
                return result;
    } else if (!first.isEmpty()) {
        int from = 0;
        for (;;) {
            const FindMatch m = targetIndex.find(first, from);
            if (!m.found())
                break;
            const int at = targetIndex.freeAt(m.start);
            if (exact(at))
                return result;
            from = at + 1;
        }
    }
    // The letters are compared from here on (most codings are placed by their text).
    c.L = LettersOnly(c.S);
    // 2. Its first ten characters, grown letter by letter.
    if (c.S.size() > 10) {
        const QStringView needle = fromFirstLetter(QStringView(c.S).left(10));
        if (!needle.isEmpty()) {
            int from = 0;
            for (;;) {
                const FindMatch m = targetIndex.find(needle, from);
                if (!m.found())
                    break;
                int length = 0;
                if (growMatch(c, m.start, length)) {
                    result.step = PlacementStep::GrowMatch;
                    result.start = m.start;
                    result.length = length;
                    return result;
                }
                from = targetIndex.freeAt(m.start) + 1;
            }
        }
    }
    // 3. A window around the old place.
    int start = 0, length = 0;
    if (windowMatch(c, start, length)) {
        result.step = PlacementStep::WindowMatch;
        result.start = start;
        result.length = length;
    }
    return result;
}

} // namespace

Placement PlaceCoding(const BookmarkDoc &source, const MarkFreeIndex &sourceIndex, const QString &name,
                      const BookmarkDoc &target, const MarkFreeIndex &targetIndex)
{
    const auto range = source.bookmark(name);
    if (!range)
        return {};
    if (sourceIndex.hasText()) // the units without marks are there already
        return placeText(codingText(sourceIndex, source.length(), *range), target.positionText(), targetIndex,
                         nullptr);
    const auto [innerStart, innerLength] = innerRange(*range, source.length());
    const QString text =
        searchTextWithoutMarks(source.positionText(), source.scan().marks, innerStart, innerLength);
    return placeText({text, sourceIndex.freeAt(innerStart)}, target.positionText(), targetIndex, nullptr);
}

// ---------------------------------------------------------------- worker threads

namespace
{

// The number of worker threads: one per CPU the process may use (the only place that asks).
int mergeWorkerCount()
{
    return UsableCpuCount();
}

} // namespace

// A lasting set of threads, one per core, that the merge's stages hand their documents to. A task
// runs a function over a range of items; several tasks may be under way at once (a stage starts
// the next batch before it takes the last one), and their items are taken in the order given.
class MergeWorkers
{
  public:
    struct Task {
        std::size_t count = 0;
        std::function<void(std::size_t item, int worker)> run;
        std::size_t next = 0; // the next item to take (under the workers' lock)
        std::atomic<std::size_t> done{0};
        std::atomic<bool> failed{false};
        std::exception_ptr error; // the first failure (written once, before done reaches count)
        std::mutex lock;
        std::condition_variable finished;

        // Waits for every item; throws the first failure again.
        void wait()
        {
            join();
            if (error)
                std::rethrow_exception(error);
        }
        // Waits for every item.
        void join()
        {
            std::unique_lock<std::mutex> guard(lock);
            finished.wait(guard, [this] { return done.load() == count; });
        }
    };

    MergeWorkers()
    {
        const int n = mergeWorkerCount();
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([this, i] { loop(i); });
    }
    ~MergeWorkers()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    int count() const { return int(m_threads.size()); }

    // Starts run(item, worker) for items 0 .. count - 1; worker is the index of the thread (each
    // runs one item at a time), for buffers of its own.
    std::shared_ptr<Task> start(std::size_t count, std::function<void(std::size_t, int)> run)
    {
        auto task = std::make_shared<Task>();
        task->count = count;
        task->run = std::move(run);
        if (count == 0)
            return task;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_tasks.push_back(task);
        }
        m_wake.notify_all();
        return task;
    }

  private:
    void loop(int worker)
    {
        for (;;) {
            std::shared_ptr<Task> task;
            std::size_t item = 0;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_wake.wait(guard, [this] { return m_stop || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = m_tasks.front();
                item = task->next++;
                if (task->next >= task->count)
                    m_tasks.pop_front();
            }
            if (!task->failed) {
                try {
                    task->run(item, worker);
                } catch (...) {
                    if (!task->failed.exchange(true))
                        task->error = std::current_exception();
                }
            }
            if (task->done.fetch_add(1) + 1 == task->count) {
                const std::lock_guard<std::mutex> guard(task->lock);
                task->finished.notify_all();
            }
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Task>> m_tasks;
    bool m_stop = false;
};

MergeWorkers &ProjectMerge::workers()
{
    if (!m_workers) {
        m_workers = std::make_unique<MergeWorkers>();
        m_workerBytes.resize(std::size_t(m_workers->count()));
        for (int w = 0; w < m_workers->count(); ++w)
            m_rowTexts.push_back(std::make_unique<MergeTextPool>());
    }
    return *m_workers;
}

// ---------------------------------------------------------------- the merge

void SetMergeStepHook(std::function<void(const char *step)> hook)
{
    g_stepHook = std::move(hook);
}

ProjectMerge::ProjectMerge(const QString &otherFile) : MergeFileName(otherFile) {}

ProjectMerge::~ProjectMerge()
{
    try {
        DM.Table2.close();
    } catch (...) {
    }
}

const MergeFileInfo &ProjectMerge::ReadFileInfo()
{
    DM.Table2.close();
    DM.Table2.setFileName(MergeTableFile(MergeFileName));
    DM.Table2.openReadOnly();
    m_info = ReadMergeFileInfo(DM.Table1, DM.Table2);
    return m_info;
}

namespace
{

// A document a worker reads itself: a memo by its first block (its table is only read while the
// workers run), or the bytes of another kind of field, taken on the calling thread.
struct WorkerDocument {
    quint32 block = 0;
    QByteArray bytes;

    static WorkerDocument at(const DbfTable &table, const char *record, int recNo, int field)
    {
        WorkerDocument d;
        if (table.field(field).isMemo())
            d.block = table.memoBlockAt(record, recNo, field);
        else
            d.bytes = table.memoAt(record, recNo, field);
        return d;
    }
    // The document's bytes: read into the worker's own buffer, or those taken.
    const QByteArray &read(const DbfTable &table, QByteArray &buffer) const
    {
        if (block == 0)
            return bytes;
        table.readMemoShared(block, buffer);
        return buffer;
    }
};

struct KeyJob {
    int recNo = 0;
    QString prefix; // the matching variables' part of the key
    std::vector<WorkerDocument> documents;
};

// Names are compared by a 64-bit hash of their text: the counts of existing and new codings are
// shown, and a project's hundreds of thousands of names are kept as numbers rather than texts
// (two different names share a hash with a chance of about 1e-8 in a million names).
constexpr std::size_t NameHashSeed = 0x5bd1e9955bd1e995u;

// A set of name hashes, by open addressing: a hash (evenly spread already) is its own first slot,
// 0 marks a free slot, and the hash 0 is kept aside. Only the counts of names are asked of it, never
// an order.
class NameHashSet
{
  public:
    // Empties the set, with room for `count` hashes without a growth.
    void reset(std::size_t count)
    {
        std::size_t wanted = 16;
        while (wanted < 2 * count)
            wanted *= 2;
        if (m_slots.size() != wanted)
            m_slots.assign(wanted, 0);
        else
            std::fill(m_slots.begin(), m_slots.end(), std::size_t(0));
        m_count = 0;
        m_zero = false;
    }
    // Room for `count` hashes in all without a growth (the ones in the set kept).
    void reserve(std::size_t count)
    {
        if (2 * count > m_slots.size())
            grow(count);
    }
    // True when the hash was not in the set.
    bool insert(std::size_t h)
    {
        if (h == 0)
            return !std::exchange(m_zero, true);
        if (2 * (m_count + 1) > m_slots.size())
            grow(m_count + 1);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t k = h & mask;; k = (k + 1) & mask) {
            if (m_slots[k] == h)
                return false;
            if (m_slots[k] == 0) {
                m_slots[k] = h;
                ++m_count;
                return true;
            }
        }
    }
    bool contains(std::size_t h) const
    {
        if (h == 0)
            return m_zero;
        if (m_slots.empty())
            return false;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t k = h & mask;; k = (k + 1) & mask) {
            if (m_slots[k] == h)
                return true;
            if (m_slots[k] == 0)
                return false;
        }
    }
    // Gives the memory back.
    void release()
    {
        Slots().swap(m_slots);
        m_count = 0;
        m_zero = false;
    }

  private:
    // To room for `count` hashes at least, twice as many slots as before at least.
    void grow(std::size_t count)
    {
        std::size_t wanted = std::max<std::size_t>(16, 2 * m_slots.size());
        while (wanted < 2 * count)
            wanted *= 2;
        Slots old(wanted, 0);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const std::size_t h : old)
            if (h != 0) {
                std::size_t k = h & mask;
                while (m_slots[k] != 0)
                    k = (k + 1) & mask;
                m_slots[k] = h;
            }
    }

    // A project's set holds a slot or two for each of its codings: in huge pages when large.
    using Slots = std::vector<std::size_t, LargeBlockAllocator<std::size_t>>;
    Slots m_slots;
    std::size_t m_count = 0;
    bool m_zero = false;
};

struct KeyResult {
    QString key;
    std::vector<std::size_t> names; // hashes of the bookmark names (unless counted)
    int knownNames = 0, newNames = 0;
};

// The first units of a document's position text: by the light reading where it serves.
QString openingText(QByteArrayView bytes, int count)
{
    QString text;
    if (LightOpeningText(bytes, count, text))
        return text;
    return OpeningPositionText(bytes, count);
}

// known: when given (every name of the other table), the names are counted against it (read
// only, by every worker), each once a document, rather than listed. buffer: the worker's own, for
// the memos it reads.
KeyResult keyOf(const DbfTable &table, const KeyJob &job, QByteArray &buffer, const NameHashSet *known)
{
    KeyResult r{job.prefix, {}};
    // A document's names, and the set that finds each once: the thread's own, kept from one
    // document to the next.
    thread_local std::vector<std::size_t> names;
    thread_local NameHashSet seen;
    for (const WorkerDocument &document : job.documents) {
        // The key wants the opening text and the names, not a bookmark model: the opening is
        // scanned alone, and the names are read by a light pass over the bytes where it can.
        const QByteArray &bytes = document.read(table, buffer);
        names.clear();
        if (ForEachStartBookmarkName(bytes,
                                     [](QStringView name) { names.push_back(qHash(name, NameHashSeed)); })) {
            r.key += QLatin1Char('\t') + OpeningKeyText(openingText(bytes, 400));
        } else {
            names.clear(); // what the light pass read counts for nothing
            const RtfScan scan = RtfScanner::scan(bytes);
            r.key += QLatin1Char('\t') + OpeningKeyText(scan.text);
            for (const RtfMark &m : scan.marks)
                if (m.isStart)
                    names.push_back(qHash(m.name, NameHashSeed));
        }
        if (!known) {
            // Listed as read: the table's set keeps each name once.
            r.names.insert(r.names.end(), names.begin(), names.end());
            continue;
        }
        // The names of the bookmarks, each once.
        seen.reset(names.size());
        for (const std::size_t h : names)
            if (seen.insert(h))
                ++(known->contains(h) ? r.knownNames : r.newNames);
    }
    if (names.capacity() > 65536) {
        std::vector<std::size_t>().swap(names);
        seen.release();
    }
    return r;
}

// The keys of every case of a table (deleted records left out), in record order, parsed by the
// workers (the table is only read meanwhile); progress from `from` to `to` per cent.
void tableKeys(MergeWorkers &workers, std::vector<QByteArray> &buffers, const DbfTable &table,
               const QStringList &matchVars, const QStringList &docVars,
               const std::function<void(int)> &progress, int from, int to, const NameHashSet *known,
               const std::function<void(int recNo, KeyResult &)> &take)
{
    QList<int> matchFields, docFields;
    for (const QString &n : matchVars)
        if (table.fieldIndex(n) >= 0)
            matchFields << table.fieldIndex(n);
    for (const QString &n : docVars)
        if (table.fieldIndex(n) >= 0)
            docFields << table.fieldIndex(n);
    const int count = table.recordCount();
    constexpr int Batch = 512;
    // One batch is parsed by the workers while the next is gathered here.
    struct Parsing {
        std::vector<KeyJob> jobs;
        std::vector<KeyResult> results;
        std::shared_ptr<MergeWorkers::Task> task;
        int last = 0;
        ~Parsing()
        {
            if (task)
                task->join();
        }
    };
    const auto finish = [&](Parsing &p) {
        p.task->wait();
        for (std::size_t i = 0; i < p.jobs.size(); ++i)
            take(p.jobs[i].recNo, p.results[i]);
        if (progress)
            progress(from + (to - from) * p.last / std::max(1, count));
    };
    std::unique_ptr<Parsing> running;
    for (int first = 1; first <= count; first += Batch) {
        auto next = std::make_unique<Parsing>();
        for (int rec = first; rec < first + Batch && rec <= count; ++rec) {
            if (deletedRecord(table, rec))
                continue;
            KeyJob job;
            job.recNo = rec;
            const char *record = table.recordData(rec);
            for (int f : matchFields)
                job.prefix += QLatin1Char('\t') + tabletext::valueText(table.valueAt(record, rec, f));
            for (int f : docFields)
                job.documents.push_back(WorkerDocument::at(table, record, rec, f));
            next->jobs.push_back(std::move(job));
        }
        next->last = std::min(count, first + Batch - 1);
        next->results.resize(next->jobs.size());
        Parsing *p = next.get();
        p->task = workers.start(p->jobs.size(), [p, known, &table, &buffers](std::size_t i, int worker) {
            p->results[i] = keyOf(table, p->jobs[i], buffers[std::size_t(worker)], known);
        });
        if (running)
            finish(*running);
        running = std::move(next);
    }
    if (running)
        finish(*running);
}

} // namespace

void ProjectMerge::CheckForMatches(const QStringList &matchVars, const QStringList &docVars,
                                   const std::function<void(int)> &progress)
{
    ProjectCaseKeys.clear();
    MergedCaseKeys.clear();
    m_otherKeyOf.clear();
    IdenticalKeys = false;
    NewCodingCount = ExistingCodingCount = NewCaseCount = ExistingCaseCount = 0;
    m_keyMatchVars = matchVars;
    m_keyDocVars = docVars;
    NameHashSet existing; // every name of this project
    // Its room, from the names of the first cases: one growth rather than one each time it is full.
    const std::size_t cases = std::size_t(std::max(0, DM.Table1.recordCount()));
    std::size_t casesTaken = 0, namesTaken = 0;
    MergeWorkers &pool = workers();
    tableKeys(pool, m_workerBytes, DM.Table1, matchVars, docVars, progress, 0, 50, nullptr,
              [&](int rec, KeyResult &r) {
                  namesTaken += r.names.size();
                  if (++casesTaken == 256)
                      existing.reserve(namesTaken * (cases / casesTaken));
                  for (const std::size_t h : r.names)
                      existing.insert(h);
                  // One search for the key, whether it is there or goes in (a record number is
                  // never 0).
                  int &first = ProjectCaseKeys[r.key];
                  if (first != 0)
                      IdenticalKeys = true;
                  else
                      first = rec;
              });
    if (IdenticalKeys)
        return;
    // The names are complete and no longer written: the workers count the other names against them.
    tableKeys(pool, m_workerBytes, DM.Table2, matchVars, docVars, progress, 50, 100, &existing,
              [&](int rec, KeyResult &r) {
                  ExistingCodingCount += r.knownNames;
                  NewCodingCount += r.newNames;
                  int &first = MergedCaseKeys[r.key];
                  if (first != 0) {
                      IdenticalKeys = true;
                      return;
                  }
                  first = rec;
                  m_otherKeyOf.insert(rec, r.key);
                  if (ProjectCaseKeys.contains(r.key))
                      ++ExistingCaseCount;
                  else
                      ++NewCaseCount;
              });
}

void ProjectMerge::mergeLabels(const QStringList &newVars, QStringList &conversions)
{
    const QString vlb = CompanionFile(MergeTableFile(MergeFileName), QStringLiteral("VLB"));
    if (!QFileInfo::exists(vlb))
        return;
    QString variable;
    for (const QString &line : readLines(vlb)) {
        if (line.contains(QLatin1Char('\t'))) {
            variable = GetTabField(line, 1);
            continue;
        }
        const int index = VariableIndex(variable);
        if (variable.isEmpty() || index < 0 || newVars.contains(variable, Qt::CaseInsensitive))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString label = line.mid(eq + 1).trimmed();
        if (label.size() > 2) {
            if (label.startsWith(QLatin1Char('\'')))
                label.remove(0, 1);
            if (label.endsWith(QLatin1Char('\'')))
                label.chop(1);
        }
        const QString oldCode = line.left(eq).trimmed();
        QString newCode = LabelToValue(index, label);
        if (newCode == label) // unknown here
            newCode = AddValueLabel(index, label);
        if (newCode != oldCode)
            conversions << variable + QLatin1Char('\t') + oldCode + QLatin1Char('\t') + newCode;
    }
    if (conversions.isEmpty())
        return;
    // A label file that cannot be written stops the merge (the project then goes back whole).
    const QString path = ProjectCompanion(QStringLiteral("VLB"));
    QString why;
    if (!ReplaceFileAtomically(path, ValueLabelBytes(), &why))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why));
}

void ProjectMerge::addNewVariables(const QStringList &newVars, QStringList &added)
{
    const DbfTable &other = DM.Table2;
    ClearFieldDefinitions();
    for (const QString &name : newVars) {
        const int f = other.fieldIndex(name);
        if (f < 0)
            continue;
        const QString before = FieldDefinitions();
        addDefinitionFor(other.field(f));
        if (FieldDefinitions() != before)
            added << other.field(f).name;
    }
    if (added.isEmpty())
        return;
    // The other project's dictionary and label lines of the new variables.
    const QString otherTable = MergeTableFile(MergeFileName);
    const QString ownStr = CompanionFile(ProjectFileName, QStringLiteral("STR"));
    const QString otherStr = CompanionFile(otherTable, QStringLiteral("STR"));
    const QString ownVlb = CompanionFile(ProjectFileName, QStringLiteral("VLB"));
    const QString otherVlb = CompanionFile(otherTable, QStringLiteral("VLB"));
    const auto isNew = [&added](const QString &name) { return added.contains(name, Qt::CaseInsensitive); };
    QStringList strLines, vlbLines;
    if (QFileInfo::exists(otherStr)) {
        strLines = readLines(ownStr);
        const QStringList lines = readLines(otherStr);
        if (strLines.isEmpty() && !lines.isEmpty())
            strLines << lines.first(); // the dictionary's header line
        for (int i = 1; i < lines.size(); ++i)
            if (isNew(GetTabField(lines[i], 1)))
                strLines << lines[i];
    }
    if (QFileInfo::exists(otherVlb)) {
        vlbLines = readLines(ownVlb);
        const QStringList lines = readLines(otherVlb);
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QLatin1Char('\t')))
                continue;
            const int count = GetTabField(lines[i], 2).trimmed().toInt();
            if (!isNew(GetTabField(lines[i], 1)))
                continue;
            vlbLines << lines[i];
            for (int k = 1; k <= count && i + k < lines.size(); ++k)
                vlbLines << lines[i + k];
            vlbLines << QString();
        }
    }
    AddFieldsToProject();
    if (!DM.Table1.isOpen())
        DM.Table1.open();
    if (QFileInfo::exists(otherStr))
        writeLines(ownStr, strLines);
    if (QFileInfo::exists(otherVlb))
        writeLines(ownVlb, vlbLines);
    LoadStructure();
    LoadValueLabels();
}

namespace
{

// One paired document: the other project's bytes and this project's.
struct DocumentJob {
    int ownRec = 0;
    int ownField = -1;
    int variable = 0;      // index in ProjectMerge::RowVariables
    WorkerDocument source; // the other project's document
    // This project's document: its start and length in the batch's bytes.
    std::pair<qsizetype, qsizetype> target;
};

// The rows of one document: codings placed, not placed, and matches too far from their old place.
struct DocumentResult {
    QByteArray bytes; // the document with the placed codings ('' when none was placed)
    std::vector<MergeRow> found, notFound, notSure;
    bool hasRows() const { return !found.empty() || !notFound.empty() || !notSure.empty(); }
};

// The grid text of a document's range (clamped to the document, as BookmarkDoc::plainText).
QString gridText(QStringView units, int start, int length)
{
    const int n = int(units.size());
    start = std::clamp(start, 0, n);
    const int end = std::clamp(start + std::max(length, 0), start, n);
    return GridText(units.sliced(start, end - start));
}

// The position of a mark-free index in a document whose marks stand at the ascending positions
// `marks` (as MarkFreeIndex::positionOf: the document's length past the end).
int positionOfFree(const std::vector<RtfMark> &marks, int length, int freeIndex)
{
    if (freeIndex < 0)
        return 0;
    int p = freeIndex;
    for (const RtfMark &m : marks) {
        if (m.pos > p)
            break;
        ++p;
    }
    return std::min(p, length);
}

// Bookmarks added to an RTF document read with its offsets as BookmarkDoc::addBookmarks adds
// them: at each place between two positions the ends go before the starts, each in the order
// given, a start before the item at its start and an end after the item at its last position.
// Gives the new bytes, the positions of the new marks and those of the old positions, without
// reading the new document. The ranges lie in the document. Not done (done false) when a range is
// empty or the items do not follow each other in the bytes.
struct MarkInsertion {
    bool done = false;
    QByteArray bytes;
    std::vector<int> startMark, endMark; // new positions of each bookmark's marks
    std::vector<int> boundaries;         // the old boundary of every new mark, ascending

    MarkInsertion() = default;
    MarkInsertion(const PlacingDoc &doc, const std::vector<BookmarkDoc::NewBookmark> &adds)
    {
        const QByteArray &old = doc.bytes();
        const int n = doc.length();
        // The marks by their boundary (the old position a mark goes before, n: the end), the ends
        // before the starts, then by bookmark: boundary, kind (0 an end, 1 a start) and index in
        // one number. The worker's memory of the last document is used again.
        thread_local std::vector<std::uint64_t> marks;
        marks.clear();
        for (int i = 0; i < int(adds.size()); ++i) {
            const auto &b = adds[std::size_t(i)];
            if (b.length <= 0 || b.start < 0 || b.start + b.length > n || !doc.hasOffsets())
                return;
            marks.push_back(std::uint64_t(b.start) << 32 | std::uint64_t(1) << 31 | std::uint32_t(i));
            marks.push_back(std::uint64_t(b.start + b.length) << 32 | std::uint32_t(i));
        }
        std::sort(marks.begin(), marks.end());
        startMark.assign(adds.size(), 0);
        endMark.assign(adds.size(), 0);
        boundaries.reserve(marks.size());
        // Each bookmark's group after its word, its name escaped once: the start and end groups
        // are the same bytes after their own words.
        thread_local QByteArray rests;
        thread_local std::vector<std::pair<qsizetype, qsizetype>> restAt;
        rests.resize(0);
        restAt.clear();
        for (const BookmarkDoc::NewBookmark &b : adds) {
            const qsizetype at = rests.size();
            appendGroupRest(rests, b.name);
            restAt.push_back({at, rests.size() - at});
        }
        // Byte offsets: an end after the item before its boundary, a start before the item at it.
        thread_local std::vector<std::pair<int, std::uint64_t>> edits; // offset, mark
        edits.clear();
        qsizetype size = old.size();
        for (int k = 0; k < int(marks.size()); ++k) {
            const std::uint64_t m = marks[std::size_t(k)];
            const int boundary = int(m >> 32);
            const bool isStart = (m >> 31) & 1;
            const std::size_t index = m & 0x7FFFFFFF;
            (isStart ? startMark : endMark)[index] = boundary + k;
            boundaries.push_back(boundary);
            const int offset = !isStart       ? doc.itemEnd(boundary - 1)
                               : boundary < n ? doc.itemBegin(boundary)
                                              : doc.scan().endInsertOffset;
            if (!edits.empty() && offset < edits.back().first)
                return;
            edits.push_back({offset, m});
            size += (isStart ? StartWord : EndWord).size() + restAt[index].second;
        }
        // The new bytes written in one pass into memory of their final size.
        bytes.resize(size);
        char *out = bytes.data();
        const char *from = old.constData();
        int copied = 0;
        const auto put = [&out](const char *data, qsizetype length) {
            std::memcpy(out, data, std::size_t(length));
            out += length;
        };
        for (const auto &[offset, m] : edits) {
            put(from + copied, offset - copied);
            const QByteArrayView word = (m >> 31) & 1 ? StartWord : EndWord;
            put(word.data(), word.size());
            const auto &[at, length] = restAt[m & 0x7FFFFFFF];
            put(rests.constData() + at, length);
            copied = offset;
        }
        put(from + copied, old.size() - copied);
        done = true;
    }

    // The new position of an old position (the new marks at its boundary stand before it).
    int newPosition(int pos) const
    {
        return pos + int(std::upper_bound(boundaries.begin(), boundaries.end(), pos) - boundaries.begin());
    }
};

// Places every coding of the other document that this one lacks (no table, no window: runs on
// a worker thread).
// other: the other project's table (only read while the workers run); buffer: the worker's own.
DocumentResult placeDocument(const DocumentJob &job, const QByteArray &bytes, const DbfTable &other,
                             QByteArray &buffer, MergeTextPool &texts)
{
    DocumentResult result;
    // The worker's documents, read into the memory of its last ones; they let go of their bytes
    // when done (the source's share the worker's buffer, which the next read writes again).
    thread_local PlacingDoc source, target;
    struct Release {
        ~Release()
        {
            source.release();
            target.release();
        }
    } release;
    source.load(job.source.read(other, buffer), false);
    if (source.bookmarkCount() == 0)
        return result;
    // An edit writes the document anew: the batch's bytes are only read.
    target.load(QByteArray::fromRawData(bytes.constData() + job.target.first, job.target.second), true);
    const QStringView targetUnits = target.positionText();
    const QStringView sourceUnits = source.positionText();
    thread_local MarkFreeIndex index, sourceIndex;
    // The index of a document read lightly is built from where its paragraphs and lines end.
    const auto build = [](MarkFreeIndex &into, const PlacingDoc &doc) {
        if (doc.lineBreaks())
            into.build(doc.positionText(), doc.scan().marks, doc.scan().paragraphStarts, *doc.lineBreaks());
        else
            into.build(doc.positionText(), doc.scan().marks);
    };
    build(index, target);
    build(sourceIndex, source); // its text gives the codings' texts
    // The rows outlive the documents: their names and texts are copied into the pool.
    const auto row = [&](QStringView name, const QString &text, int start, int length) {
        MergeRow r;
        r.RecNo = job.ownRec;
        r.Start = start;
        r.Length = length;
        r.Variable = job.variable;
        texts.keep(r, name, text);
        return r;
    };
    // The worker's lists, emptied when done (the names in adds view the source's memory).
    thread_local std::vector<BookmarkDoc::NewBookmark> adds;
    thread_local std::vector<QString> addedTexts;
    // Name, mark-free start and length (the names are the source document's, which outlives them).
    thread_local std::vector<std::pair<QStringView, std::pair<int, int>>> notSure;
    struct Empty {
        ~Empty()
        {
            adds.clear();
            addedTexts.clear();
            notSure.clear();
        }
    } empty;
    adds.clear();
    addedTexts.clear();
    notSure.clear();
    // The codings this document lacks, with their texts; the texts' exact matches are all found
    // in one pass over this document.
    struct Coding {
        const QString *name;
        BookmarkRange range;
        CodingText text;
    };
    thread_local std::vector<Coding> codings;
    thread_local std::vector<QStringView> needles;
    thread_local std::vector<std::vector<int>> exactStarts;
    codings.clear();
    needles.clear();
    source.forEachBookmark([&](const QString &name, const BookmarkRange &range) {
        if (!target.hasBookmark(name))
            codings.push_back({&name, range, codingText(sourceIndex, source.length(), range)});
    });
    for (const Coding &coding : codings)
        needles.push_back(fromFirstLetter(coding.text.S));
    const bool foundEach = index.findEach(needles, exactStarts);
    adds.reserve(codings.size());
    addedTexts.reserve(codings.size());
    for (std::size_t k = 0; k < codings.size(); ++k) {
        Coding &coding = codings[k];
        const QString &name = *coding.name;
        const BookmarkRange &range = coding.range;
        // A short text is searched alone (it may match at every other word).
        const bool searched = foundEach && needles[k].size() >= MarkFreeIndex::MinFindEachLength;
        const Placement p = placeText(coding.text, targetUnits, index, searched ? &exactStarts[k] : nullptr);
        for (const auto &far : p.notSure)
            notSure.push_back({name, far});
        if (p.placed()) {
            adds.push_back({name, p.start, p.length});
            // The bookmark's text once added (addBookmarks checks that it is this text).
            addedTexts.push_back(gridText(targetUnits, p.start, p.length));
            continue;
        }
        result.notFound.push_back(row(name, gridText(sourceUnits, range.innerStart(), range.innerLength()),
                                      range.innerStart(), range.innerLength()));
    }
    codings.clear(); // the names belong to this document
    needles.clear();
    if (adds.empty()) {
        for (const auto &[name, far] : notSure) {
            const int s = index.positionOf(far.first), e = index.positionOf(far.first + far.second);
            result.notSure.push_back(row(name, gridText(targetUnits, s, e - s), s, e - s));
        }
        return result;
    }
    // The marks go into the bytes in one pass, where addBookmarks would put them; the places of the
    // new marks and of the old positions follow from the insertions, so the document is not read
    // again.
    const MarkInsertion insertion = target.isRtf() ? MarkInsertion(target, adds) : MarkInsertion();
    if (insertion.done) {
        result.bytes = insertion.bytes;
        result.found.reserve(adds.size());
        for (std::size_t i = 0; i < adds.size(); ++i) {
            const int start = insertion.startMark[i], end = insertion.endMark[i];
            result.found.push_back(row(adds[i].name, addedTexts[i], start + 1, end - start - 1));
        }
        for (const auto &[name, far] : notSure) {
            const int s = index.positionOf(far.first), e = index.positionOf(far.first + far.second);
            const int ns = insertion.newPosition(s), ne = insertion.newPosition(e);
            result.notSure.push_back(row(name, gridText(targetUnits, s, e - s), ns, ne - ns));
        }
        return result;
    }
    // A plain-text document (it becomes RTF at its first edit) or one whose items do not follow
    // each other in its bytes: the document is edited and read again.
    BookmarkDoc edited;
    edited.loadForEditing(target.bytes());
    edited.addBookmarks(adds);
    result.bytes = edited.bytes();
    result.found.reserve(adds.size());
    for (std::size_t i = 0; i < adds.size(); ++i) {
        const auto r = edited.bookmark(adds[i].name);
        result.found.push_back(
            row(adds[i].name, addedTexts[i], r ? r->innerStart() : 0, r ? r->innerLength() : 0));
    }
    const std::vector<RtfMark> &marks = edited.scan().marks;
    for (const auto &[name, far] : notSure) {
        const int s = positionOfFree(marks, edited.length(), far.first);
        const int e = positionOfFree(marks, edited.length(), far.first + far.second);
        result.notSure.push_back(row(name, gridText(edited.positionText(), s, e - s), s, e - s));
    }
    return result;
}

} // namespace

// A batch of paired documents whose codings the workers place while the main thread reads the next
// batch and posts and lists the one before.
struct ProjectMerge::PlacingBatch {
    QByteArray bytes; // the documents of the batch, one after another
    std::vector<DocumentJob> jobs;
    std::vector<DocumentResult> results;
    std::shared_ptr<MergeWorkers::Task> task;

    ~PlacingBatch()
    {
        if (task)
            task->join();
    }
};

std::unique_ptr<ProjectMerge::PlacingBatch>
ProjectMerge::startBatch(const std::vector<std::pair<int, int>> &pairs, const QStringList &docVars)
{
    const DbfTable &own = DM.Table1;
    const DbfTable &other = DM.Table2;
    auto batch = std::make_unique<PlacingBatch>();
    if (!m_spareBytes.empty()) {
        batch->bytes = std::move(m_spareBytes.back());
        m_spareBytes.pop_back();
    }
    QByteArray &bytes = batch->bytes;
    if (bytes.capacity() == 0) {
        // The batch's documents are read into one buffer that the batches after it reuse: room
        // for a batch of documents of some ten kilobytes each, in huge pages where the system has them.
        bytes.reserve(qsizetype(8) << 20);
        PreferHugePages(bytes.data(), std::size_t(bytes.capacity()));
    }
    const auto read = [&bytes](const DbfTable &table, int rec, int field) {
        const qsizetype start = bytes.size();
        table.appendMemoAt(table.recordData(rec), rec, field, bytes);
        return std::pair<qsizetype, qsizetype>(start, bytes.size() - start);
    };
    batch->jobs.reserve(pairs.size() * std::size_t(docVars.size()));
    for (const auto &[ownRec, otherRec] : pairs)
        for (int v = 0; v < docVars.size(); ++v) {
            const int of = other.fieldIndex(docVars[v]);
            const int wf = own.fieldIndex(docVars[v]);
            if (of < 0 || wf < 0)
                continue;
            batch->jobs.push_back({ownRec, wf, v,
                                   WorkerDocument::at(other, other.recordData(otherRec), otherRec, of),
                                   read(own, ownRec, wf)});
        }
    // This project's documents were copied above: its table stays with the main thread, which
    // posts to it meanwhile. The other table is only read while the merge runs.
    batch->results.resize(batch->jobs.size());
    PlacingBatch *b = batch.get();
    std::vector<QByteArray> &buffers = m_workerBytes;
    std::vector<std::unique_ptr<MergeTextPool>> &texts = m_rowTexts;
    b->task = workers().start(b->jobs.size(), [b, &other, &buffers, &texts](std::size_t i, int worker) {
        const auto w = std::size_t(worker);
        b->results[i] = placeDocument(b->jobs[i], b->bytes, other, buffers[w], *texts[w]);
    });
    return batch;
}

void ProjectMerge::finishBatch(PlacingBatch &batch, const MergeHooks &hooks)
{
    batch.task->wait(); // the first failure of a worker is thrown here
    DbfTable &own = DM.Table1;
    // The batch's documents are written together, a few hundred kilobytes at a time, rather than
    // post by post.
    own.beginBatchEdits();
    for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
        const DocumentJob &job = batch.jobs[i];
        DocumentResult &r = batch.results[i];
        if (!r.bytes.isEmpty()) {
            step("case");
            own.go(job.ownRec);
            own.edit();
            own.setBlob(job.ownField, r.bytes);
            own.post();
        }
        if (!r.hasRows())
            continue;
        const int caseIndex = int(CaseDescriptions.size());
        CaseDescriptions.push_back(hooks.CaseDescription ? hooks.CaseDescription(job.ownRec) : QString());
        const auto take = [caseIndex](std::vector<MergeRow> &placed, MergeRows &rows) {
            for (MergeRow &row : placed)
                row.Case = caseIndex;
            rows.insert(rows.end(), placed.begin(), placed.end());
        };
        take(r.found, FoundRows);
        take(r.notFound, NotFoundRows);
        take(r.notSure, NotSureRows);
        AddedCodingCount += int(r.found.size());
        UnmatchedCodingCount += int(r.notFound.size());
        NotSureCount += int(r.notSure.size());
    }
    own.endBatchEdits();
    batch.results.clear();
    batch.bytes.resize(0);
    m_spareBytes.push_back(std::move(batch.bytes));
}

QString ProjectMerge::RowKey(const MergeRow &row) const
{
    return QString::number(row.RecNo) + QLatin1Char('\t') + QString::number(row.Start) + QLatin1Char('\t') +
           QString::number(row.Length) + QLatin1Char('\t') + RowVariables.value(row.Variable);
}

QStringList ProjectMerge::RowCells(const MergeRow &row) const
{
    QString code, date, coder, comment;
    const QString name = row.Name();
    if (m_hooks.CodeInfo)
        m_hooks.CodeInfo(name, code, date, coder, comment);
    // The code tree does not change while the result is shown: each code's category is asked once.
    auto category = m_categoryOf.constFind(code);
    if (category == m_categoryOf.constEnd())
        category =
            m_categoryOf.insert(code, m_hooks.CategoryOfCode ? m_hooks.CategoryOfCode(code) : QString());
    const QString description = row.Case >= 0 && std::size_t(row.Case) < CaseDescriptions.size()
                                    ? CaseDescriptions[std::size_t(row.Case)]
                                    : QString();
    return {*category, code,        description, RowVariables.value(row.Variable), row.Text(), coder, date,
            comment,   RowKey(row), name};
}

void ProjectMerge::appendCase(int otherRec, const QStringList &conversions)
{
    DbfTable &own = DM.Table1;
    const DbfTable &other = DM.Table2;
    own.append();
    for (int f = 0; f < own.fieldCount(); ++f) {
        const QString name = own.field(f).name;
        const int of = other.fieldIndex(name);
        if (of < 0)
            continue;
        if (m_info.TypeConflicts.contains(name, Qt::CaseInsensitive)) {
            if (!SkippedTypeConflicts.contains(name))
                SkippedTypeConflicts << name;
            continue;
        }
        copyValue(own, f, other, otherRec, of);
        const QString prefix = name + QLatin1Char('\t');
        if (conversions.isEmpty() || own.field(f).isMemo())
            continue;
        const QString value =
            tabletext::valueText(other.valueAt(other.recordData(otherRec), otherRec, of)).trimmed();
        const QString line = prefix + value + QLatin1Char('\t');
        for (const QString &c : conversions)
            if (c.startsWith(line, Qt::CaseInsensitive)) {
                own.setText(f, GetTabField(c, 3));
                break;
            }
    }
    own.post();
    ++ImportedCaseCount;
}

namespace
{

// Starts the disk writes of the files the merge rewrites while it still runs, and waits for them
// on a thread of its own (a flush of each file after each batch), so that the flush that ends the
// merge (MergeSnapshot::commit) finds little left to write. What the files hold and when they
// count as written is unchanged: the commit flushes every file again. A flush that fails here
// fails the merge (finish() throws): the system tells a failed write once, to the first flush that
// asks, and the commit's flushes on files opened anew would not hear of it.
class EarlyWriteback
{
  public:
    explicit EarlyWriteback(const QStringList &paths)
    {
        for (const QString &path : paths) {
            if (path.isEmpty())
                continue;
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                m_files.push_back({fd, path});
        }
        if (!m_files.empty())
            m_thread = std::thread([this] { run(); });
    }
    ~EarlyWriteback()
    {
        stop();
        for (const File &f : m_files)
            ::close(f.fd);
    }
    EarlyWriteback(const EarlyWriteback &) = delete;
    EarlyWriteback &operator=(const EarlyWriteback &) = delete;
    // Starts writing what was written since the last call, and asks the thread to wait for it.
    void start()
    {
#if defined(__linux__)
        for (const File &f : m_files)
            ::sync_file_range(f.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_asked = true;
        }
        m_wake.notify_one();
    }
    // Waits for the flush under way. Throws AppError when a flush failed.
    void finish()
    {
        stop();
        if (!m_error.isEmpty())
            throw AppError(m_error);
    }

  private:
    struct File {
        int fd;
        QString path;
    };
    std::vector<File> m_files;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false, m_stop = false;
    QString m_error; // the first failed flush (read after the thread ends)

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_asked || m_stop; });
            if (!m_asked)
                return;
            m_asked = false;
            lock.unlock();
            for (const File &f : m_files)
                if (::fdatasync(f.fd) != 0 && errno != EINVAL && errno != EROFS && m_error.isEmpty())
                    m_error = QStringLiteral("Cannot write %1 to the disk: %2")
                                  .arg(QDir::toNativeSeparators(f.path),
                                       QString::fromLocal8Bit(std::strerror(errno)));
            lock.lock();
        }
    }
};

} // namespace

void ProjectMerge::DoMerge(const MergeOptions &options, const MergeHooks &hooks)
{
    if (!DM.Table2.isOpen())
        ReadFileInfo();
    // 2. The codebook.
    step("codebook");
    if (hooks.MergeCodebook)
        hooks.MergeCodebook(MergeFileName);
    // 3. Value conversions of the labels of unpaired cases.
    step("labels");
    QStringList conversions;
    if (options.ImportUnmatchedCases)
        mergeLabels(options.NewVars, conversions);
    // 4. New variables.
    step("variables");
    QStringList added;
    if (!options.NewVars.isEmpty())
        addNewVariables(options.NewVars, added);
    // 5. Counters and grids.
    MergedVariableCount = int(added.size());
    ImportedCaseCount = AddedCodingCount = UnmatchedCodingCount = NotSureCount = 0;
    FoundRows.clear();
    NotFoundRows.clear();
    NotSureRows.clear();
    for (const auto &texts : m_rowTexts)
        texts->clear();
    SkippedTypeConflicts.clear();
    CaseDescriptions.clear();
    RowVariables.clear();
    for (const QString &var : options.DocVars) {
        const int f = DM.Table1.fieldIndex(var);
        RowVariables << (f >= 0 ? DM.Table1.field(f).name : var);
    }
    m_hooks = hooks;
    m_categoryOf.clear();
    if (options.ImportCoding)
        FoundRows.reserve(std::size_t(std::max(0, NewCodingCount)));
    // 6. Every case of the other project.
    DbfTable &own = DM.Table1;
    const DbfTable &other = DM.Table2;
    const int otherCount = other.recordCount();
    // Paired documents are placed in batches on every core; the table is read and written here.
    // While one batch is placed, the one before it is posted.
    constexpr int Batch = 256;
    std::vector<std::pair<int, int>> pairs;
    // The batch being placed; the one before it is posted while it is.
    std::unique_ptr<PlacingBatch> running;
    EarlyWriteback writeback({own.fileName(), own.memoFileName()});
    const auto flush = [&] {
        std::unique_ptr<PlacingBatch> next;
        if (!pairs.empty() && options.ImportCoding)
            next = startBatch(pairs, options.DocVars);
        pairs.clear();
        if (running) {
            finishBatch(*running, hooks);
            writeback.start();
        }
        running = std::move(next);
    };
    for (int rec = 1; rec <= otherCount; ++rec) {
        if (hooks.Progress && hooks.Progress(100 * (rec - 1) / std::max(1, otherCount)))
            throw MergeCancelled();
        const auto k = m_otherKeyOf.constFind(rec);
        if (k == m_otherKeyOf.constEnd())
            continue; // deleted, or its key repeated an earlier case's
        step("case");
        const auto paired = ProjectCaseKeys.constFind(*k);
        if (paired != ProjectCaseKeys.constEnd()) {
            const int ownRec = *paired;
            if (!added.isEmpty()) {
                own.go(ownRec);
                own.edit();
                for (const QString &name : added)
                    copyValue(own, own.fieldIndex(name), other, rec, other.fieldIndex(name));
                own.post();
            }
            pairs.push_back({ownRec, rec});
            if (int(pairs.size()) >= Batch)
                flush();
        } else if (options.ImportUnmatchedCases) {
            appendCase(rec, conversions);
        }
    }
    flush();
    if (running) {
        finishBatch(*running, hooks);
        writeback.start();
    }
    writeback.finish();
    m_spareBytes.clear();
    if (hooks.Progress)
        hooks.Progress(100);
    DM.Table2.close();
}

// ---------------------------------------------------------------- snapshot

namespace
{

// The merge writes the case table's memo file only by adding blocks after its end (and its
// header's next free block), or replaces it whole (new variables): the snapshot keeps it by a
// link rather than a copy.
QStringList memoFilesOf(const QString &dataFile)
{
    const QString base = QFileInfo(dataFile).completeBaseName();
    return {base + QStringLiteral(".FPT"), base + QStringLiteral(".DBT")};
}

} // namespace

MergeSnapshot::MergeSnapshot(const QString &dataFile)
    : m_kept(std::make_unique<ProjectSnapshot>(dataFile, memoFilesOf(dataFile)))
{
}

MergeSnapshot::~MergeSnapshot() = default;

void MergeSnapshot::commit()
{
    step("commit");
    m_kept->finish();
}

void MergeSnapshot::restore()
{
    DM.Table2.close();
    // A record whose post failed (a full disk) is dropped, not posted again by the close.
    // A close that cannot write (a full disk) does not keep the files from going back: they are
    // renamed over whatever the table left.
    try {
        DM.Table1.cancel();
        DM.Table1.closeIndexes();
        DM.Table1.close();
    } catch (...) {
    }
    m_kept->putBack();
}

} // namespace corvanel
