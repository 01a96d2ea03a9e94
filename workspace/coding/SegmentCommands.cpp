/*
 * Implements the coding commands over the SegmentDocument interface, with BookmarkDocSegments
 * forwarding each call unchanged to a BookmarkDoc. Removal always collapses the selection first
 * and then deletes bookmarks, so their text stays in the document. Comment and recode build a
 * target name and pass it through renameFree, which swaps in a name the document does not hold
 * yet. Resizing has two stages: SegmentResize moves one boundary of the live selection while
 * stepping over mark positions, then ApplySegmentResize deletes the coding and re-adds it around
 * the selection, first converting positions to the document without the coding's two marks.
 */
#include "workspace/coding/SegmentCommands.h"

#include "platform/richtext/BookmarkDoc.h"
#include "workspace/coding/CodingName.h"

#include <QMap>

namespace corvanel
{

// ---- adapters

QStringList BookmarkDocSegments::bookmarkNames() const
{
    return m_doc.bookmarkNames();
}
bool BookmarkDocSegments::hasBookmark(const QString &name) const
{
    return m_doc.hasBookmark(name);
}
bool BookmarkDocSegments::selectBookmark(const QString &name)
{
    return m_doc.selectBookmark(name);
}
bool BookmarkDocSegments::deleteBookmark(const QString &name)
{
    return m_doc.deleteBookmark(name);
}
bool BookmarkDocSegments::renameBookmark(const QString &o, const QString &n)
{
    return m_doc.renameBookmark(o, n);
}
void BookmarkDocSegments::addBookmarkAroundSelection(const QString &name)
{
    m_doc.addBookmarkAroundSelection(name);
}
int BookmarkDocSegments::selectionStart() const
{
    return m_doc.selectionStart();
}
int BookmarkDocSegments::selectionLength() const
{
    return m_doc.selectionLength();
}
void BookmarkDocSegments::setSelection(int start, int length)
{
    m_doc.setSelection(start, length);
}
bool BookmarkDocSegments::isMark(int pos) const
{
    return m_doc.isMark(pos);
}
int BookmarkDocSegments::length() const
{
    return m_doc.length();
}

namespace
{

void collapseSelection(SegmentDocument &doc)
{
    // Keeps the caret at the selection's start with length zero, so no text is selected while
    // bookmarks are deleted or re-added.
    doc.setSelection(doc.selectionStart(), 0);
}

// Renames to target, or to target with another random number when the document holds it.
bool renameFree(SegmentDocument &doc, const QString &name, const QString &target, QString *newName)
{
    // A name counts as taken only when the document holds it and it is not the coding's own name,
    // so a target equal to the current name is accepted as free.
    const QString free = FreeCodingName(
        target, [&](const QString &n) { return n != name && doc.hasBookmark(n); }, DrawCodingRandom);
    // The free name equals the current one: there is nothing to rename, and the result is false
    // with newName left as the old name.
    if (free == name) {
        if (newName)
            *newName = name;
        return false;
    }
    // On a failed rename newName is left as it was, which the callers have already set to the old
    // name.
    if (!doc.renameBookmark(name, free))
        return false;
    if (newName)
        *newName = free;
    return true;
}

} // namespace

// ---- remove

bool RemoveCoding(SegmentDocument &doc, const QString &name)
{
    collapseSelection(doc);
    return doc.deleteBookmark(name);
}

QString CodeOrName(const QString &name)
{
    const CodingNameParts parts = ParseCodingString(name);
    // For example "A:rest" gives "A", and a name with no colon is its own code.
    return parts.hasColon ? parts.code : name;
}

QStringList CodeCountRows(const QStringList &names)
{
    // QMap keeps its keys sorted, so the rows come out in code order: names "B:x", "A:y", "B:z"
    // give "A (1)" and "B (2)".
    QMap<QString, int> counts;
    for (const QString &n : names)
        ++counts[CodeOrName(n)];
    QStringList rows;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.append(it.key() + QStringLiteral(" (") + QString::number(it.value()) + u')');
    return rows;
}

QString RowCode(const QString &row)
{
    // The last " (" is used, so a code that itself holds " (" survives: "x (y) (3)" gives "x (y)";
    // a row without " (" is returned whole.
    const qsizetype at = row.lastIndexOf(QLatin1String(" ("));
    return at >= 0 ? row.left(at) : row;
}

int RemoveCodingsOfCodes(SegmentDocument &doc, const QStringList &names, const QStringList &codes)
{
    collapseSelection(doc);
    int removed = 0;
    for (const QString &code : codes) {
        // Each code walks the names from the last to the first, and a name is counted only when
        // deleteBookmark returns true.
        for (qsizetype i = names.size() - 1; i >= 0; --i) {
            if (CodeOrName(names.at(i)) == code && doc.deleteBookmark(names.at(i)))
                ++removed;
        }
    }
    return removed;
}

// ---- comment and recode

bool SetCodingComment(SegmentDocument &doc, const QString &name, const QString &comment, QString *newName)
{
    if (newName)
        *newName = name;
    // An unknown bookmark or an unchanged comment returns false before any rename, with newName
    // already holding the old name.
    if (!doc.hasBookmark(name) || CodingComment(name) == comment)
        return false;
    return renameFree(doc, name, WithComment(name, comment), newName);
}

bool RecodeCoding(SegmentDocument &doc, const QString &name, const QString &code, QString *newName)
{
    if (newName)
        *newName = name;
    // An empty code is rejected, as is a name the document does not hold.
    if (code.isEmpty() || !doc.hasBookmark(name))
        return false;
    return renameFree(doc, name, WithCode(name, code), newName);
}

// ---- resize

namespace
{
// The limit shared by all four boundary moves, counted per press.
constexpr int MaxSteps = 10;
}

SegmentResize::SegmentResize(SegmentDocument &doc) : m_doc(doc) {}

void SegmentResize::startLeft()
{
    int s = start(), l = length();
    // Example: s=5, l=3, positions 4 and 3 are marks and 2 is not; the loop stops at s=2, l=6. The
    // bound s>0 keeps the start at or above 0.
    for (int step = 0; step < MaxSteps && s > 0; ++step) {
        --s;
        ++l;
        if (!m_doc.isMark(s))
            break;
    }
    m_doc.setSelection(s, l);
}

void SegmentResize::startRight()
{
    int s = start(), l = length();
    // The bound l>1 keeps at least one position selected while the start moves right.
    for (int step = 0; step < MaxSteps && l > 1; ++step) {
        ++s;
        --l;
        if (!m_doc.isMark(s))
            break;
    }
    m_doc.setSelection(s, l);
}

void SegmentResize::endLeft()
{
    int s = start(), l = length();
    for (int step = 0; step < MaxSteps && l > 1; ++step) {
        --l;
        // The position tested is the last one still inside the shortened selection.
        if (!m_doc.isMark(s + l - 1))
            break;
    }
    m_doc.setSelection(s, l);
}

void SegmentResize::endRight()
{
    int s = start(), l = length();
    const int n = m_doc.length();
    // The bound s+l<n keeps the end from passing the document's length.
    for (int step = 0; step < MaxSteps && s + l < n; ++step) {
        ++l;
        if (!m_doc.isMark(s + l - 1))
            break;
    }
    m_doc.setSelection(s, l);
}

bool ApplySegmentResize(SegmentDocument &doc, const QString &name, int oldStart, int oldLength, int newStart,
                        int newLength)
{
    // An unmoved selection returns false before the bookmark is touched.
    if (oldStart == newStart && oldLength == newLength)
        return false;
    if (!doc.hasBookmark(name))
        return false;
    collapseSelection(doc);
    doc.deleteBookmark(name);
    // Positions after the removed start mark move back by one, after the end mark by two.
    int s = newStart, l = newLength;
    // Example: inner text at 10 with length 5 puts the start mark at 9 and the end mark at 15; a
    // new selection 8/9 covers both marks, so l drops to 8 here and to 7 below, giving 8/7 once
    // both marks are gone.
    if (newStart < oldStart)
        --l; // the start mark was inside the selection
    else
        --s;
    if (oldStart + oldLength < newStart + newLength)
        --l; // the end mark was inside the selection
    // The length is clamped, so two decrements never leave a negative selection.
    l = qMax(0, l);
    try {
        doc.setSelection(s, l);
        doc.addBookmarkAroundSelection(name);
    } catch (...) {
        // The coding goes back over its old text rather than being lost.
        doc.setSelection(oldStart - 1, oldLength);
        doc.addBookmarkAroundSelection(name);
        // The exception is rethrown, so the caller still sees that the resize failed.
        throw;
    }
    // The re-added bookmark is selected, so the new segment is what the user sees marked.
    doc.selectBookmark(name);
    return true;
}

} // namespace corvanel
