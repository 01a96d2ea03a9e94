#pragma once
// A stored document and its bookmarks, without any widget or layout. Walks over all cases use it
// to list codings, read their text and paragraphs, and rewrite them.
//
// Positions are those of RtfScanner (and RichEditor): 0-based, one per character, tab, line
// break, paragraph end, picture and bookmark mark. A bookmark's start mark stands at position s
// and its end mark at position e > s; its inner text is s+1 .. e-1 (e - s - 1 positions), so an
// empty bookmark has e = s + 1.
//
// Edits are byte patches on the stored RTF: whatever the scanner does not understand survives
// byte for byte, and a document whose bookmarks are only read is never changed. A plain-text
// document becomes RTF (one paragraph per line, same positions) at its first edit.

#include "platform/richtext/RtfScanner.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace corvanel
{

struct BookmarkRange {
    int start = -1; // position of the start mark
    int end = -1;   // position of the end mark (the document's length when the end mark is missing)
    int innerStart() const { return start + 1; }
    int innerLength() const { return end - start - 1; }
    bool operator==(const BookmarkRange &) const = default;
};

struct FindOptions {
    bool caseSensitive = false;
    bool wholeWord = false;
};

struct FindMatch {
    int start = -1; // position of the first matched character
    int length = 0; // positions covered, marks inside the match included
    bool found() const { return start >= 0; }
};

class BookmarkDoc
{
  public:
    BookmarkDoc();
    explicit BookmarkDoc(const QByteArray &bytes);

    // Loads a document as stored (RTF, or plain text). Never fails: malformed RTF gives a
    // best-effort document and problems() says what was wrong.
    void load(const QByteArray &bytes);
    // Loads a document as load() does and reads at once where each position's item stands in the
    // bytes, so that the first edit need not read the document a second time (what a walk that
    // adds bookmarks to many documents wants).
    void loadForEditing(const QByteArray &bytes);
    // The document as it is now stored, with every edit.
    const QByteArray &bytes() const { return m_bytes; }
    bool isRtf() const { return m_scan.isRtf; }
    // True after an edit changed the bytes.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    QStringList problems() const;
    const RtfScan &scan() const { return m_scan; }

    // ---- positions
    int length() const { return m_scan.length(); }
    // One unit per position (see RtfScanner).
    const QString &positionText() const { return m_scan.text; }
    bool isMark(int pos) const;
    // A mark or a picture: an editor object rather than a character.
    bool isObject(int pos) const;
    bool isHidden(int pos) const;

    // ---- bookmarks
    // Names of the bookmarks in the order of their start marks, each name once.
    QStringList bookmarkNames() const;
    // Calls visit(name, range) for every bookmark in the order of bookmarkNames(), without a
    // look-up by name (what a walk over every bookmark of many documents wants).
    template <typename Visit> void forEachBookmark(Visit &&visit) const
    {
        for (const Entry &e : m_entries) {
            BookmarkRange r;
            r.start = m_scan.marks[std::size_t(e.startMark)].pos;
            r.end = e.endMark >= 0 ? m_scan.marks[std::size_t(e.endMark)].pos : length();
            visit(e.name, r);
        }
    }
    int bookmarkCount() const { return int(m_entries.size()); }
    bool hasBookmark(const QString &name) const;
    std::optional<BookmarkRange> bookmark(const QString &name) const;
    // Plain text of a bookmark's inner range ("" when there is no such bookmark).
    QString bookmarkText(const QString &name) const;
    // Paragraph indexes of a bookmark's start and end; nullopt when there is no such bookmark.
    // The start is the paragraph of the start mark. The end is the paragraph of the end mark,
    // except where coded text ends with a paragraph end and the end mark (with only marks before
    // it) opens the next paragraph: the end is then the paragraph that the coded text ends in,
    // so a coding of a whole paragraph never reaches into the next one.
    std::optional<std::pair<int, int>> bookmarkParagraphs(const QString &name) const;

    // ---- selection (as the editor's: start position and length)
    int selectionStart() const { return m_selStart; }
    int selectionLength() const { return m_selLength; }
    void setSelection(int start, int length);
    // Selects a bookmark's inner text. A name the document does not hold returns false and
    // collapses the selection at 0, so no old selection is mistaken for the bookmark's.
    bool selectBookmark(const QString &name);
    // Selects the paragraph holding a position (without its paragraph end).
    void selectParagraphAt(int pos);
    QString selectedText() const { return plainText(m_selStart, m_selLength); }

    // ---- paragraphs (editor blocks: a table cell's text is a paragraph too), numbered from 0
    int paragraphCount() const { return int(m_scan.paragraphStarts.size()); }
    int paragraphAt(int pos) const;
    int paragraphStart(int index) const;
    // Positions of the paragraph without its ending unit.
    int paragraphLength(int index) const;
    QString paragraphText(int index) const;

    // Plain text of a range: marks and pictures are left out, a paragraph or cell end becomes
    // CR LF and a line break LF.
    QString plainText(int start, int length) const;
    QString plainText() const { return plainText(0, length()); }

    // The editor's word count: maximal runs of characters whose codes are 65 or above, within a
    // paragraph; marks do not split a word.
    int wordCount() const;

    // Finds text from a position on; marks inside the document's text do not stop a match. A line
    // feed (or CR, or CR LF) in the needle matches one paragraph end or line break.
    FindMatch find(const QString &needle, int from, FindOptions options = {}) const;

    // ---- the same rules over any position text (RichEditor uses them on its own document)
    // markPositions: ascending positions of the bookmark marks in units.
    static QString plainTextOf(QStringView units);
    static int countWords(QStringView units, const std::vector<int> &markPositions);
    static FindMatch findIn(QStringView units, const std::vector<int> &markPositions, const QString &needle,
                            int from, FindOptions options);
    // The position whose paragraph is a bookmark's end paragraph (see bookmarkParagraphs);
    // unitAt gives the unit at a position, isMark tells whether a position holds a mark.
    template <typename UnitAt, typename IsMark>
    static int endParagraphPosition(const BookmarkRange &r, UnitAt unitAt, IsMark isMark)
    {
        int q = r.end;
        while (q - 1 > r.start && isMark(q - 1))
            --q;
        return q - 1 > r.start && RtfScanner::endsBlock(unitAt(q - 1)) ? q - 1 : r.end;
    }

    // ---- edits (byte patches)
    // Adds a bookmark around length positions from start: its start mark takes position start and
    // its end mark position start + length + 1. Throws RtfError for an empty or existing name or a
    // range outside the document.
    void addBookmark(const QString &name, int start, int length);
    // Adds several bookmarks in one patch, each around length positions from start in the document
    // as it is before the call (so many codings go into a long document at the cost of one). Where
    // marks meet at one place, ends go before starts. Throws RtfError, leaving the document as it
    // was, when a name is refused or repeated or a range lies outside the document.
    struct NewBookmark {
        QString name;
        int start = 0;
        int length = 0;
    };
    void addBookmarks(const std::vector<NewBookmark> &bookmarks);
    // Adds a bookmark around the selection (an empty selection gives an empty bookmark).
    void addBookmarkAroundSelection(const QString &name) { addBookmark(name, m_selStart, m_selLength); }
    // Gives a bookmark a new name over the same text; false when there is no bookmark oldName.
    // Throws RtfError when newName is refused (see checkNewName). Every mark of the name is
    // renamed, repeated starts included.
    bool renameBookmark(const QString &oldName, const QString &newName);
    // Removes every mark of a bookmark (repeated starts included), keeping its text; false when
    // there is no such bookmark.
    bool deleteBookmark(const QString &name);
    // Removes every bookmark mark, keeping the text; returns the number of bookmarks removed.
    int deleteAllBookmarks();

    // Throws RtfError when a bookmark may not take this name: an empty name, one with control
    // characters or the position model's own units (they cannot be stored), or one the document
    // already holds (taken).
    static void checkNewName(const QString &name, bool taken);

  private:
    struct Entry {
        QString name;
        int startMark = -1; // index in m_scan.marks
        int endMark = -1;
    };
    void rescan(bool offsets);
    void ensureOffsets();
    void ensureRtf();
    // Replaces byte ranges (sorted, not overlapping) and rescans.
    void patch(std::vector<std::pair<std::pair<int, int>, QByteArray>> edits);
    int insertOffsetBefore(int pos) const;
    int insertOffsetAfter(int pos) const;
    const Entry *entry(const QString &name) const;

    QByteArray m_bytes;
    RtfScan m_scan;
    bool m_hasOffsets = false;
    bool m_modified = false;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_byName;
    std::vector<int> m_markPositions; // sorted positions of all marks
    QStringList m_pairing;            // problems of the bookmark pairing
    int m_selStart = 0;
    int m_selLength = 0;
};

} // namespace corvanel
