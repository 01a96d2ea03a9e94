#include "platform/richtext/BookmarkDoc.h"

#include "platform/richtext/RtfWriter.h"

#include <algorithm>

namespace corvanel {

BookmarkDoc::BookmarkDoc() { load(QByteArray()); }

BookmarkDoc::BookmarkDoc(const QByteArray &bytes) { load(bytes); }

void BookmarkDoc::load(const QByteArray &bytes)
{
    bytes_ = bytes;
    modified_ = false;
    selStart_ = selLength_ = 0;
    rescan(false);
}

void BookmarkDoc::rescan(bool offsets)
{
    scan_ = RtfScanner::scan(bytes_, offsets ? RtfScanner::Offsets : 0);
    hasOffsets_ = offsets;
    entries_.clear();
    byName_.clear();
    markPositions_.clear();
    pairing_.clear();
    markPositions_.reserve(scan_.marks.size());
    for (int i = 0; i < int(scan_.marks.size()); ++i) {
        const RtfMark &m = scan_.marks[std::size_t(i)];
        markPositions_.push_back(m.pos);
        auto it = byName_.constFind(m.name);
        if (m.isStart) {
            if (it == byName_.cend()) {
                byName_.insert(m.name, int(entries_.size()));
                entries_.push_back({m.name, i, -1});
            } else {
                pairing_.append(QStringLiteral("The bookmark \"%1\" starts more than once.").arg(m.name));
            }
        } else if (it != byName_.cend() && entries_[std::size_t(*it)].endMark < 0) {
            entries_[std::size_t(*it)].endMark = i;
        } else {
            pairing_.append(QStringLiteral("The bookmark end \"%1\" has no start.").arg(m.name));
        }
    }
    for (const Entry &e : entries_)
        if (e.endMark < 0)
            pairing_.append(QStringLiteral("The bookmark \"%1\" has no end.").arg(e.name));
    selStart_ = std::clamp(selStart_, 0, length());
    selLength_ = std::clamp(selLength_, 0, length() - selStart_);
}

QStringList BookmarkDoc::problems() const { return scan_.problems + pairing_; }

bool BookmarkDoc::isMark(int pos) const
{
    return std::binary_search(markPositions_.begin(), markPositions_.end(), pos);
}

bool BookmarkDoc::isObject(int pos) const
{
    return pos >= 0 && pos < length() && scan_.text[pos] == QChar(RtfScanner::ObjectChar);
}

bool BookmarkDoc::isHidden(int pos) const
{
    const auto &h = scan_.hiddenRuns;
    auto it = std::upper_bound(h.begin(), h.end(), pos,
                               [](int p, const std::pair<int, int> &run) { return p < run.first; });
    return it != h.begin() && pos < std::prev(it)->second;
}

// ---- bookmarks

const BookmarkDoc::Entry *BookmarkDoc::entry(const QString &name) const
{
    auto it = byName_.constFind(name);
    return it == byName_.cend() ? nullptr : &entries_[std::size_t(*it)];
}

QStringList BookmarkDoc::bookmarkNames() const
{
    QStringList names;
    names.reserve(qsizetype(entries_.size()));
    for (const Entry &e : entries_)
        names.append(e.name);
    return names;
}

bool BookmarkDoc::hasBookmark(const QString &name) const { return entry(name) != nullptr; }

std::optional<BookmarkRange> BookmarkDoc::bookmark(const QString &name) const
{
    const Entry *e = entry(name);
    if (!e)
        return std::nullopt;
    BookmarkRange r;
    r.start = scan_.marks[std::size_t(e->startMark)].pos;
    r.end = e->endMark >= 0 ? scan_.marks[std::size_t(e->endMark)].pos : length();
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
    const int end = endParagraphPosition(
        *r, [this](int p) { return scan_.text[p].unicode(); }, [this](int p) { return isMark(p); });
    return std::make_pair(paragraphAt(r->start), paragraphAt(end));
}

// ---- selection

void BookmarkDoc::setSelection(int start, int length)
{
    selStart_ = std::clamp(start, 0, this->length());
    selLength_ = std::clamp(length, 0, this->length() - selStart_);
}

bool BookmarkDoc::selectBookmark(const QString &name)
{
    const auto r = bookmark(name);
    if (!r) {
        selStart_ = selLength_ = 0;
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
    const auto &s = scan_.paragraphStarts;
    auto it = std::upper_bound(s.begin(), s.end(), std::max(pos, 0));
    return int(it - s.begin()) - 1;
}

int BookmarkDoc::paragraphStart(int index) const
{
    if (index < 0 || index >= paragraphCount())
        return -1;
    return scan_.paragraphStarts[std::size_t(index)];
}

int BookmarkDoc::paragraphLength(int index) const
{
    if (index < 0 || index >= paragraphCount())
        return 0;
    const int start = scan_.paragraphStarts[std::size_t(index)];
    if (index + 1 < paragraphCount())
        return scan_.paragraphStarts[std::size_t(index) + 1] - 1 - start;
    return length() - start;
}

QString BookmarkDoc::paragraphText(int index) const
{
    return plainText(paragraphStart(index), paragraphLength(index));
}

QString BookmarkDoc::plainText(int start, int length) const
{
    start = std::clamp(start, 0, this->length());
    const int end = std::clamp(start + std::max(length, 0), start, this->length());
    return plainTextOf(QStringView(scan_.text).sliced(start, end - start));
}

QString BookmarkDoc::plainTextOf(QStringView units)
{
    QString out;
    out.reserve(units.size() + 8);
    for (const QChar ch : units) {
        switch (ch.unicode()) {
        case RtfScanner::ObjectChar:
            break;
        case RtfScanner::ParagraphEnd:
        case RtfScanner::CellStart:
        case RtfScanner::TableEnd:
            out.append(QLatin1String("\r\n"));
            break;
        case RtfScanner::LineBreak:
            out.append(QLatin1Char('\n'));
            break;
        default:
            out.append(ch);
        }
    }
    return out;
}

int BookmarkDoc::wordCount() const { return countWords(scan_.text, markPositions_); }

int BookmarkDoc::countWords(QStringView units, const std::vector<int> &markPositions)
{
    int count = 0;
    bool inWord = false;
    std::size_t nextMark = 0;
    for (qsizetype i = 0, n = units.size(); i < n; ++i) {
        if (nextMark < markPositions.size() && markPositions[nextMark] == i) {
            ++nextMark;
            continue; // a mark does not split a word
        }
        const char16_t c = units[i].unicode();
        const bool wordChar = c >= 65 && c != RtfScanner::ObjectChar && c != RtfScanner::ParagraphEnd &&
                              c != RtfScanner::LineBreak && c != RtfScanner::CellStart &&
                              c != RtfScanner::TableEnd;
        if (wordChar && !inWord)
            ++count;
        inWord = wordChar;
    }
    return count;
}

FindMatch BookmarkDoc::find(const QString &needle, int from, FindOptions options) const
{
    return findIn(scan_.text, markPositions_, needle, from, options);
}

FindMatch BookmarkDoc::findIn(QStringView units, const std::vector<int> &markPositions, const QString &needle,
                              int from, FindOptions options)
{
    FindMatch m;
    // A line end in the search text (as "^p" gives it) stands for one paragraph end or line break.
    QString wanted = needle;
    wanted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    wanted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (wanted.isEmpty())
        return m;
    const int length = int(units.size());
    from = std::clamp(from, 0, length);
    // The text from `from` on without marks, with the position of each unit.
    QString visible;
    std::vector<int> where;
    visible.reserve(length - from);
    where.reserve(std::size_t(length - from));
    std::size_t nextMark = std::size_t(std::lower_bound(markPositions.begin(), markPositions.end(), from) -
                                       markPositions.begin());
    for (int i = from; i < length; ++i) {
        if (nextMark < markPositions.size() && markPositions[nextMark] == i) {
            ++nextMark;
            continue;
        }
        const QChar c = units[i];
        visible.append(c == QChar(RtfScanner::ParagraphEnd) || c == QChar(RtfScanner::LineBreak) ? QChar(u'\n') : c);
        where.push_back(i);
    }
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto isWordUnit = [&](qsizetype k) { return k >= 0 && k < visible.size() && visible[k].isLetterOrNumber(); };
    for (qsizetype k = visible.indexOf(wanted, 0, cs); k >= 0; k = visible.indexOf(wanted, k + 1, cs)) {
        const qsizetype last = k + wanted.size() - 1;
        if (options.wholeWord) {
            // A match at `from` is whole on its left only when the document's unit before it is no letter.
            const bool leftWord = k == 0 ? (from > 0 && units[from - 1].isLetterOrNumber()) : isWordUnit(k - 1);
            if (leftWord || isWordUnit(last + 1))
                continue;
        }
        m.start = where[std::size_t(k)];
        m.length = where[std::size_t(last)] + 1 - m.start;
        return m;
    }
    return m;
}

// ---- edits

void BookmarkDoc::ensureRtf()
{
    if (scan_.isRtf)
        return;
    bytes_ = RtfWriter::fromPlainText(plainText());
    rescan(false);
}

void BookmarkDoc::ensureOffsets()
{
    if (!hasOffsets_)
        rescan(true);
}

int BookmarkDoc::insertOffsetBefore(int pos) const
{
    return pos < length() ? scan_.itemBegin[std::size_t(pos)] : scan_.endInsertOffset;
}

int BookmarkDoc::insertOffsetAfter(int pos) const { return scan_.itemEnd[std::size_t(pos)]; }

void BookmarkDoc::patch(std::vector<std::pair<std::pair<int, int>, QByteArray>> edits)
{
    std::sort(edits.begin(), edits.end(),
              [](const auto &a, const auto &b) { return a.first.first > b.first.first; });
    for (const auto &e : edits)
        bytes_.replace(e.first.first, e.first.second - e.first.first, e.second);
    modified_ = true;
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
    if (taken)
        throw RtfError(QStringLiteral("The document already holds a bookmark named \"%1\".").arg(name));
}

void BookmarkDoc::addBookmark(const QString &name, int start, int length)
{
    checkNewName(name, hasBookmark(name));
    if (start < 0 || length < 0 || start + length > this->length())
        throw RtfError(QStringLiteral("The range %1, %2 lies outside the document.").arg(start).arg(length));
    const QByteArray before = bytes_;
    const bool wasModified = modified_;
    ensureRtf();
    ensureOffsets();
    const QByteArray open = RtfWriter::bookmarkGroup(name, true);
    const QByteArray close = RtfWriter::bookmarkGroup(name, false);
    const int at = insertOffsetBefore(start);
    if (length == 0) {
        patch({{{at, at}, open + close}});
    } else {
        const int after = insertOffsetAfter(start + length - 1);
        patch({{{at, at}, open}, {{after, after}, close}});
    }
    const auto placed = bookmark(name);
    const Entry *e = entry(name);
    if (!placed || !e || e->endMark < 0 || placed->start != start || placed->end != start + length + 1) {
        bytes_ = before;
        modified_ = wasModified;
        rescan(false);
        throw RtfError(QStringLiteral("The bookmark \"%1\" could not be placed in this document.").arg(name));
    }
    selStart_ = start + 1;
    selLength_ = length;
}

bool BookmarkDoc::renameBookmark(const QString &oldName, const QString &newName)
{
    const Entry *e = entry(oldName);
    if (!e)
        return false;
    checkNewName(newName, newName != oldName && hasBookmark(newName));
    if (newName == oldName)
        return true;
    // Every mark of the name: a writer may repeat a start (LibreOffice does in tables and lists).
    ensureOffsets();
    std::vector<std::pair<std::pair<int, int>, QByteArray>> edits;
    for (const RtfMark &m : scan_.marks)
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
    std::vector<std::pair<std::pair<int, int>, QByteArray>> edits;
    for (const RtfMark &m : scan_.marks)
        if (m.name == name)
            edits.push_back({{m.byteBegin, m.byteEnd}, QByteArray()});
    patch(std::move(edits));
    return true;
}

int BookmarkDoc::deleteAllBookmarks()
{
    const int count = int(entries_.size());
    if (scan_.marks.empty())
        return 0;
    std::vector<std::pair<std::pair<int, int>, QByteArray>> edits;
    for (const RtfMark &m : scan_.marks)
        edits.push_back({{m.byteBegin, m.byteEnd}, QByteArray()});
    patch(std::move(edits));
    return count;
}

} // namespace corvanel
