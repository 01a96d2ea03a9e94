/*
 * Holds an RTF or plain-text document as bytes, together with the position model RtfScanner builds
 * from them. That model is a unit string in which bookmark marks, pictures, paragraph ends and
 * breaks take positions of their own, plus paragraph starts, hidden runs and, when asked for, the
 * byte offsets of items and marks. rescan pairs start and end marks into one Entry per name, and
 * every query reads that scan. Edits build lists of byte ranges and replacement bytes for patch,
 * which splices them in one pass and rescans. Adding bookmarks also checks the new scan and
 * restores the old bytes when a bookmark did not land where asked. The selection is kept clamped
 * to the document.
 */
#include "platform/richtext/BookmarkDoc.h"

#include "platform/richtext/RtfWriter.h"

#include <QSet>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <map>

namespace corvanel
{

// An empty byte array is scanned like any other, so queries on a new object see an empty document.
BookmarkDoc::BookmarkDoc()
{
    load(QByteArray());
}

BookmarkDoc::BookmarkDoc(const QByteArray &bytes)
{
    load(bytes);
}

// A read-only load: no byte offsets are gathered until an edit asks for them through
// ensureOffsets.
void BookmarkDoc::load(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_modified = false;
    m_selStart = m_selLength = 0;
    rescan(false);
}

void BookmarkDoc::loadForEditing(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_modified = false;
    m_selStart = m_selLength = 0;
    rescan(RtfScanner::looksLikeRtf(bytes)); // a plain-text document is rewritten before an edit
}

void BookmarkDoc::rescan(bool offsets)
{
    // Byte offsets are gathered only on request, and every patch rescans without them, so an edit
    // that needs offsets must call ensureOffsets again.
    m_scan = RtfScanner::scan(m_bytes, offsets ? RtfScanner::Offsets : 0);
    m_hasOffsets = offsets;
    m_entries.clear();
    m_byName.clear();
    m_markPositions.clear();
    m_pairing.clear();
    m_markPositions.reserve(m_scan.marks.size());
    for (int i = 0; i < int(m_scan.marks.size()); ++i) {
        const RtfMark &m = m_scan.marks[std::size_t(i)];
        m_markPositions.push_back(m.pos);
        auto it = m_byName.constFind(m.name);
        // The first start of a name wins: for the marks start A, start A, end A the entry takes
        // marks 0 and 2, and the second start is reported.
        if (m.isStart) {
            if (it == m_byName.cend()) {
                m_byName.insert(m.name, int(m_entries.size()));
                m_entries.push_back({m.name, i, -1});
            } else {
                m_pairing.append(QStringLiteral("The bookmark \"%1\" starts more than once.").arg(m.name));
            }
        } else if (it != m_byName.cend() && m_entries[std::size_t(*it)].endMark < 0) {
            m_entries[std::size_t(*it)].endMark = i;
        } else {
            m_pairing.append(QStringLiteral("The bookmark end \"%1\" has no start.").arg(m.name));
        }
    }
    for (const Entry &e : m_entries)
        if (e.endMark < 0)
            m_pairing.append(QStringLiteral("The bookmark \"%1\" has no end.").arg(e.name));
    // Clamped to the rescanned length, since an edit may have shortened the document.
    m_selStart = std::clamp(m_selStart, 0, length());
    m_selLength = std::clamp(m_selLength, 0, length() - m_selStart);
}

QStringList BookmarkDoc::problems() const
{
    // Scanner problems come first, then the pairing problems found by rescan.
    return m_scan.problems + m_pairing;
}

bool BookmarkDoc::isMark(int pos) const
{
    // binary_search needs m_markPositions in ascending order.
    return std::binary_search(m_markPositions.begin(), m_markPositions.end(), pos);
}

bool BookmarkDoc::isObject(int pos) const
{
    // Positions outside the document are never an object.
    return pos >= 0 && pos < length() && m_scan.text[pos] == QChar(RtfScanner::ObjectChar);
}

bool BookmarkDoc::isHidden(int pos) const
{
    const auto &h = m_scan.hiddenRuns;
    // Runs are (start, end) pairs sorted by start, and the last run starting at or before pos
    // covers it while pos is below its end: with runs (3, 6) and (10, 12), pos 5 is hidden and pos
    // 7 is not.
    auto it = std::upper_bound(h.begin(), h.end(), pos,
                               [](int p, const std::pair<int, int> &run) { return p < run.first; });
    return it != h.begin() && pos < std::prev(it)->second;
}

// ---- bookmarks

const BookmarkDoc::Entry *BookmarkDoc::entry(const QString &name) const
{
    auto it = m_byName.constFind(name);
    return it == m_byName.cend() ? nullptr : &m_entries[std::size_t(*it)];
}

QStringList BookmarkDoc::bookmarkNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_entries.size()));
    for (const Entry &e : m_entries)
        names.append(e.name);
    return names;
}

bool BookmarkDoc::hasBookmark(const QString &name) const
{
    return entry(name) != nullptr;
}

std::optional<BookmarkRange> BookmarkDoc::bookmark(const QString &name) const
{
    const Entry *e = entry(name);
    if (!e)
        return std::nullopt;
    BookmarkRange r;
    r.start = m_scan.marks[std::size_t(e->startMark)].pos;
    // A bookmark without an end runs to the document's end.
    r.end = e->endMark >= 0 ? m_scan.marks[std::size_t(e->endMark)].pos : length();
    return r;
}

QString BookmarkDoc::bookmarkText(const QString &name) const
{
    const auto r = bookmark(name);
    return r ? plainText(r->innerStart(), r->innerLength()) : QString();
}

std::optional<std::pair<int, int>> BookmarkDoc::bookmarkParagraphs(const QString &name) const
{
    const auto r = bookmark(name);
    if (!r)
        return std::nullopt;
    // endParagraphPosition reads units and mark flags through the two lambdas; the pair returned
    // is the paragraph index of the start mark and of that end position.
    const int end = endParagraphPosition(
        *r, [this](int p) { return m_scan.text[p].unicode(); }, [this](int p) { return isMark(p); });
    return std::make_pair(paragraphAt(r->start), paragraphAt(end));
}

// ---- selection

void BookmarkDoc::setSelection(int start, int length)
{
    m_selStart = std::clamp(start, 0, this->length());
    m_selLength = std::clamp(length, 0, this->length() - m_selStart);
}

bool BookmarkDoc::selectBookmark(const QString &name)
{
    const auto r = bookmark(name);
    if (!r) {
        // An unknown name clears the selection rather than keeping the old one.
        m_selStart = m_selLength = 0;
        return false;
    }
    setSelection(r->innerStart(), r->innerLength());
    return true;
}

void BookmarkDoc::selectParagraphAt(int pos)
{
    const int p = paragraphAt(pos);
    setSelection(paragraphStart(p), paragraphLength(p));
}

// ---- paragraphs and text

int BookmarkDoc::paragraphAt(int pos) const
{
    const auto &s = m_scan.paragraphStarts;
    // With paragraph starts 0, 5 and 12, pos 7 gives index 1 and a negative pos gives 0.
    auto it = std::upper_bound(s.begin(), s.end(), std::max(pos, 0));
    return int(it - s.begin()) - 1;
}

int BookmarkDoc::paragraphStart(int index) const
{
    if (index < 0 || index >= paragraphCount())
        return -1;
    return m_scan.paragraphStarts[std::size_t(index)];
}

int BookmarkDoc::paragraphLength(int index) const
{
    if (index < 0 || index >= paragraphCount())
        return 0;
    const int start = m_scan.paragraphStarts[std::size_t(index)];
    if (index + 1 < paragraphCount())
        return m_scan.paragraphStarts[std::size_t(index) + 1] - 1 - start;
    return length() - start;
}

QString BookmarkDoc::paragraphText(int index) const
{
    return plainText(paragraphStart(index), paragraphLength(index));
}

QString BookmarkDoc::plainText(int start, int length) const
{
    start = std::clamp(start, 0, this->length());
    // A negative length gives an empty text, and the end never passes the document.
    const int end = std::clamp(start + std::max(length, 0), start, this->length());
    return plainTextOf(QStringView(m_scan.text).sliced(start, end - start));
}

namespace
{

// The plain text of position units, a character at a time: marks and pictures left out, a
// paragraph or cell end as CR LF, a line break as LF.
template <typename Put> void forEachPlainChar(QStringView units, Put put)
{
    for (const QChar ch : units) {
        switch (ch.unicode()) {
        case RtfScanner::ObjectChar:
            break;
        case RtfScanner::ParagraphEnd:
        case RtfScanner::CellStart:
        case RtfScanner::TableEnd:
            put(QLatin1Char('\r'));
            put(QLatin1Char('\n'));
            break;
        case RtfScanner::LineBreak:
            put(QLatin1Char('\n'));
            break;
        default:
            put(ch);
        }
    }
}

} // namespace

QString BookmarkDoc::plainTextOf(QStringView units)
{
    // Sized first, then written in place.
    qsizetype size = 0;
    // The first pass only counts, so the string is allocated once at its final size; both passes
    // must emit the same characters.
    forEachPlainChar(units, [&size](QChar) { ++size; });
    QString out(size, Qt::Uninitialized);
    QChar *o = out.data();
    forEachPlainChar(units, [&o](QChar c) { *o++ = c; });
    return out;
}

int BookmarkDoc::wordCount() const
{
    return countWords(m_scan.text, m_markPositions);
}

namespace
{

// The number of bits set in each byte value (no population count instruction is assumed).
constexpr std::array<unsigned char, 256> BitsSet = [] {
    // v &= v - 1 clears the lowest set bit, so the inner loop runs once for each set bit: 0b1011
    // gives 3.
    std::array<unsigned char, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned v = b; v; v &= v - 1)
            ++t[b];
    return t;
}();

} // namespace

// A word is a run of units from U+0041 upward, other than the position model's own units; a mark
// takes the state of the unit before it, so "ab", a mark, then "cd" counts as one word.
int BookmarkDoc::countWords(QStringView units, const std::vector<int> &markPositions)
{
    int count = 0;
    bool inWord = false;
    std::size_t nextMark = 0;
    const char16_t *u = reinterpret_cast<const char16_t *>(units.utf16());
    const qsizetype n = units.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units at a time: a mask of the word characters, whose runs' starts are counted. A mark
    // is no character and takes the state of the unit before it, so it splits no word.
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    // SSE2 only compares signed 16-bit lanes; flipping the top bit of both sides turns the signed
    // test against 64 into the unsigned one.
    const __m128i below = _mm_set1_epi16(short(64 ^ 0x8000));
    for (; i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        const __m128i letterOrAbove = _mm_cmpgt_epi16(_mm_xor_si128(x, bias), below); // c >= 65
        const __m128i own = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(x, _mm_set1_epi16(short(RtfScanner::ObjectChar))),
                         _mm_cmpeq_epi16(x, _mm_set1_epi16(short(RtfScanner::ParagraphEnd)))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, _mm_set1_epi16(short(RtfScanner::LineBreak))),
                                      _mm_cmpeq_epi16(x, _mm_set1_epi16(short(RtfScanner::CellStart)))),
                         _mm_cmpeq_epi16(x, _mm_set1_epi16(short(RtfScanner::TableEnd)))));
        const __m128i word = _mm_andnot_si128(own, letterOrAbove);
        // Each true lane is 0xFFFF and packs to a 0xFF byte, so the low eight mask bits are the
        // flags of the eight units, bit k for unit i + k.
        unsigned bits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(word, _mm_setzero_si128()))) & 0xFFu;
        unsigned through = bits;
        // Skips marks lying before this block, which the scan has already passed.
        while (nextMark < markPositions.size() && markPositions[nextMark] < i)
            ++nextMark;
        for (; nextMark < markPositions.size() && markPositions[nextMark] < i + 8; ++nextMark) {
            const int k = int(markPositions[nextMark] - i);
            bits &= ~(1u << k);
            through &= ~(1u << k);
            // A mark starts no word itself and copies the state of the unit before it, taken from
            // the previous block when k is 0.
            const unsigned before = k == 0 ? (inWord ? 1u : 0u) : (through >> (k - 1)) & 1u;
            through |= before << k;
        }
        // A word starts where a bit is set and the unit before is not: bits 0b00110110 with inWord
        // false give before 0b01101100, and two starts are counted.
        const unsigned before = ((through << 1) | (inWord ? 1u : 0u)) & 0xFFu;
        count += BitsSet[bits & ~before];
        // Bit 7 belongs to the last unit of the block and carries into the next block or the
        // scalar tail.
        inWord = (through >> 7) != 0;
    }
#endif
    for (; i < n; ++i) {
        while (nextMark < markPositions.size() && markPositions[nextMark] < i)
            ++nextMark;
        if (nextMark < markPositions.size() && markPositions[nextMark] == i)
            continue; // a mark does not split a word
        const char16_t c = u[i];
        // The position model's own units all lie above U+2027.
        const bool wordChar =
            c >= 65 && (c < 0x2028 || (c != RtfScanner::ObjectChar && c != RtfScanner::ParagraphEnd &&
                                       c != RtfScanner::LineBreak && c != RtfScanner::CellStart &&
                                       c != RtfScanner::TableEnd));
        // A unit counts only where it begins a run; inWord carries over from the SIMD part.
        count += wordChar && !inWord;
        inWord = wordChar;
    }
    return count;
}

FindMatch BookmarkDoc::find(const QString &needle, int from, FindOptions options) const
{
    return findIn(m_scan.text, m_markPositions, needle, from, options);
}

FindMatch BookmarkDoc::findIn(QStringView units, const std::vector<int> &markPositions, const QString &needle,
                              int from, FindOptions options)
{
    FindMatch m;
    // A line end in the search text (as "^p" gives it) stands for one paragraph end or line break.
    QString wanted = needle;
    // CR LF and a lone CR both become LF, the form that paragraph ends and line breaks take in
    // visible below.
    wanted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    wanted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // An empty needle finds nothing.
    if (wanted.isEmpty())
        return m;
    const int length = int(units.size());
    from = std::clamp(from, 0, length);
    // The text from `from` on without marks, with the position of each unit.
    QString visible;
    std::vector<int> where;
    visible.reserve(length - from);
    where.reserve(std::size_t(length - from));
    // The first mark at or after from; marks are left out of visible, so a match can run across
    // one.
    std::size_t nextMark = std::size_t(std::lower_bound(markPositions.begin(), markPositions.end(), from) -
                                       markPositions.begin());
    for (int i = from; i < length; ++i) {
        if (nextMark < markPositions.size() && markPositions[nextMark] == i) {
            ++nextMark;
            continue;
        }
        const QChar c = units[i];
        visible.append(
            c == QChar(RtfScanner::ParagraphEnd) || c == QChar(RtfScanner::LineBreak) ? QChar(u'\n') : c);
        where.push_back(i);
    }
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto isWordUnit = [&](qsizetype k) {
        return k >= 0 && k < visible.size() && visible[k].isLetterOrNumber();
    };
    // Searching again from k + 1 also tries overlapping starts after a match was rejected as not a
    // whole word.
    for (qsizetype k = visible.indexOf(wanted, 0, cs); k >= 0; k = visible.indexOf(wanted, k + 1, cs)) {
        const qsizetype last = k + wanted.size() - 1;
        if (options.wholeWord) {
            // A match at `from` is whole on its left only when the document's unit before it is no letter.
            const bool leftWord =
                k == 0 ? (from > 0 && units[from - 1].isLetterOrNumber()) : isWordUnit(k - 1);
            // A match that ends at the end of visible has the document's end on its right, which
            // counts as a word boundary.
            if (leftWord || isWordUnit(last + 1))
                continue;
        }
        m.start = where[std::size_t(k)];
        // where maps back to unit positions, so the match spans any marks inside it: for the units
        // a, b, a mark, c, the needle bc gives start 1 and length 3.
        m.length = where[std::size_t(last)] + 1 - m.start;
        return m;
    }
    return m;
}

// ---- edits

void BookmarkDoc::ensureRtf()
{
    if (m_scan.isRtf)
        return;
    // The plain text is rewritten as RTF and scanned again without offsets, so callers gather
    // offsets afterwards.
    m_bytes = RtfWriter::fromPlainText(plainText());
    rescan(false);
}

void BookmarkDoc::ensureOffsets()
{
    if (!m_hasOffsets)
        rescan(true);
}

int BookmarkDoc::insertOffsetBefore(int pos) const
{
    // pos equal to length() means the document's end, which has an insertion offset of its own.
    return pos < length() ? m_scan.itemBegin[std::size_t(pos)] : m_scan.endInsertOffset;
}

int BookmarkDoc::insertOffsetAfter(int pos) const
{
    return m_scan.itemEnd[std::size_t(pos)];
}

void BookmarkDoc::patch(std::vector<std::pair<std::pair<int, int>, QByteArray>> edits)
{
    // The new bytes are written in one pass, front to back. Edits at one offset come out in the
    // reverse of their given order (as if each were made in turn at that offset).
    std::vector<std::size_t> order(edits.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&edits](std::size_t a, std::size_t b) {
        const int x = edits[a].first.first, y = edits[b].first.first;
        // With equal offsets the higher index sorts first: edits P and then Q, both at offset 2,
        // come out as QP.
        return x != y ? x < y : a > b;
    });
    // The final size is summed ahead so out grows once: each edit adds its bytes and drops the
    // bytes of its range.
    qsizetype size = m_bytes.size();
    for (const auto &e : edits)
        size += e.second.size() - (e.first.second - e.first.first);
    QByteArray out;
    out.reserve(size);
    int done = 0; // bytes of the old document copied or replaced so far
    for (const std::size_t i : order) {
        const auto &[range, bytes] = edits[i];
        // For the bytes abcdef with (1, 3) to X and (4, 4) to Y: a is copied, then X, then d, then
        // Y, and ef is appended after the loop, giving aXdYef.
        if (range.first > done)
            out.append(m_bytes.constData() + done, range.first - done);
        out.append(bytes);
        // max keeps done from going back when a later edit's range ends before an earlier one's.
        done = std::max(done, range.second);
    }
    out.append(m_bytes.constData() + done, m_bytes.size() - done);
    m_bytes = std::move(out);
    m_modified = true;
    rescan(false);
}

void BookmarkDoc::checkNewName(const QString &name, bool taken)
{
    if (name.isEmpty())
        throw RtfError(QStringLiteral("A bookmark needs a name."));
    // Control characters and the position model's own units cannot be stored in a name.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || RtfScanner::endsBlock(u) || u == RtfScanner::LineBreak ||
            u == RtfScanner::ObjectChar)
            throw RtfError(QStringLiteral("A bookmark name cannot hold control characters."));
    }
    // taken is tested last, so a name of a bad form reports that before any clash.
    if (taken)
        throw RtfError(QStringLiteral("The document already holds a bookmark named \"%1\".").arg(name));
}

void BookmarkDoc::addBookmark(const QString &name, int start, int length)
{
    checkNewName(name, hasBookmark(name));
    if (start < 0 || length < 0 || start + length > this->length())
        throw RtfError(QStringLiteral("The range %1, %2 lies outside the document.").arg(start).arg(length));
    // The old bytes and flag are kept for the rollback below.
    const QByteArray before = m_bytes;
    const bool wasModified = m_modified;
    ensureRtf();
    ensureOffsets();
    const QByteArray open = RtfWriter::bookmarkGroup(name, true);
    const QByteArray close = RtfWriter::bookmarkGroup(name, false);
    const int at = insertOffsetBefore(start);
    if (length == 0) {
        // An empty range gets both groups as one edit, so their order at that offset is fixed.
        patch({{{at, at}, open + close}});
    } else {
        const int after = insertOffsetAfter(start + length - 1);
        patch({{{at, at}, open}, {{after, after}, close}});
    }
    const auto placed = bookmark(name);
    const Entry *e = entry(name);
    // The start mark shifts the text by one unit: start 4 and length 3 must give a start mark at 4
    // and an end mark at 8.
    if (!placed || !e || e->endMark < 0 || placed->start != start || placed->end != start + length + 1) {
        m_bytes = before;
        m_modified = wasModified;
        rescan(false);
        throw RtfError(QStringLiteral("The bookmark \"%1\" could not be placed in this document.").arg(name));
    }
    // The selection covers the bookmarked text, which now begins one unit after the start mark.
    m_selStart = start + 1;
    m_selLength = length;
}

void BookmarkDoc::addBookmarks(const std::vector<NewBookmark> &bookmarks)
{
    if (bookmarks.empty())
        return;
    QSet<QString> names;
    std::vector<QString> texts;
    for (const NewBookmark &b : bookmarks) {
        // Each name is checked against the document and against the names before it in the list.
        checkNewName(b.name, hasBookmark(b.name) || names.contains(b.name));
        names.insert(b.name);
        if (b.start < 0 || b.length < 0 || b.start + b.length > length())
            throw RtfError(
                QStringLiteral("The range %1, %2 lies outside the document.").arg(b.start).arg(b.length));
        // Texts are taken before the edit, because positions move as marks go in; the result is
        // checked by text instead.
        texts.push_back(plainText(b.start, b.length));
    }
    const QByteArray before = m_bytes;
    const bool wasModified = m_modified;
    ensureRtf();
    ensureOffsets();
    // Per byte offset: the ends that go there, then the starts.
    std::map<int, std::pair<QByteArray, QByteArray>> inserts;
    for (const NewBookmark &b : bookmarks) {
        const int at = insertOffsetBefore(b.start);
        const int after = b.length == 0 ? at : insertOffsetAfter(b.start + b.length - 1);
        // Ends go before starts at one offset, so a bookmark ending where another begins is closed
        // before the next one opens; an empty bookmark keeps its start and then its end among the
        // starts.
        inserts[at].second += RtfWriter::bookmarkGroup(b.name, true);
        if (b.length == 0)
            inserts[at].second += RtfWriter::bookmarkGroup(b.name, false);
        else
            inserts[after].first += RtfWriter::bookmarkGroup(b.name, false);
    }
    std::vector<std::pair<std::pair<int, int>, QByteArray>> edits;
    // One edit per offset, in ascending order from the map, so patch's tie rule never applies
    // here.
    for (const auto &[offset, groups] : inserts)
        edits.push_back({{offset, offset}, groups.first + groups.second});
    patch(std::move(edits));
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        const Entry *e = entry(bookmarks[i].name);
        // A missing or unclosed entry, or a text that differs from the one taken before, undoes
        // every bookmark of the call.
        if (!e || e->endMark < 0 || bookmarkText(bookmarks[i].name) != texts[i]) {
            m_bytes = before;
            m_modified = wasModified;
            rescan(false);
            throw RtfError(QStringLiteral("The bookmark \"%1\" could not be placed in this document.")
                               .arg(bookmarks[i].name));
        }
    }
}

bool BookmarkDoc::renameBookmark(const QString &oldName, const QString &newName)
{
    const Entry *e = entry(oldName);
    if (!e)
        return false;
    // Keeping the same name is allowed although it is taken, but the name still has to be of a
    // valid form.
    checkNewName(newName, newName != oldName && hasBookmark(newName));
    if (newName == oldName)
        return true;
    // Every mark of the name: a writer may repeat a start (LibreOffice does in tables and lists).
    ensureOffsets();
    std::vector<std::pair<std::pair<int, int>, QByteArray>> edits;
    // Each mark is replaced by a group with the new name and the same kind, start or end.
    for (const RtfMark &m : m_scan.marks)
        if (m.name == oldName)
            edits.push_back({{m.byteBegin, m.byteEnd}, RtfWriter::bookmarkGroup(newName, m.isStart)});
    patch(std::move(edits));
    return true;
}

bool BookmarkDoc::deleteBookmark(const QString &name)
{
    const Entry *e = entry(name);
    if (!e)
        return false;
    // Every mark of the name is removed, repeated starts and ends included; an unknown name
    // returns false without a patch.
    std::vector<std::pair<std::pair<int, int>, QByteArray>> edits;
    for (const RtfMark &m : m_scan.marks)
        if (m.name == name)
            edits.push_back({{m.byteBegin, m.byteEnd}, QByteArray()});
    patch(std::move(edits));
    return true;
}

int BookmarkDoc::deleteAllBookmarks()
{
    // The count is of named entries, not of marks; marks without a start are removed as well.
    const int count = int(m_entries.size());
    if (m_scan.marks.empty())
        return 0;
    std::vector<std::pair<std::pair<int, int>, QByteArray>> edits;
    for (const RtfMark &m : m_scan.marks)
        edits.push_back({{m.byteBegin, m.byteEnd}, QByteArray()});
    patch(std::move(edits));
    return count;
}

} // namespace corvanel
