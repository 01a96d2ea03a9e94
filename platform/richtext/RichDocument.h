#pragma once
// The editor's document without any widget: a QTextDocument filled by RtfScanner, its bookmark
// marks and the mark guard. Every change of the text passes through it (typing, paste, drop and
// replace in the editor, undo and redo, the edits below), and after each change it compares its
// set of codings (bookmark names) with the one before: codings gone are reported by
// codingsRemoved, codings back again (an undo of their removal, a redo) by codingsRestored.
// Adding, deleting and renaming bookmarks through this class are the caller's own acts and are
// not reported; their undo and redo are.
//
// Every bookmark mark is an invisible, zero-width embedded object, so positions are BookmarkDoc's
// (see RtfScanner.h for the position model and BookmarkDoc.h for a bookmark's inner range). A
// bookmark is paired from its first start mark to the first end mark after it, as BookmarkDoc
// pairs it; repeated starts (as LibreOffice writes over table cells and list items) are kept.
//
// The mark guard: when a range start .. start + length is deleted or typed over, every bookmark
// whose first inner position (start mark + 1) or whose end mark lies within it, both bounds
// included, is removed whole: its marks go, its text stays. A bookmark enclosing the whole range
// only becomes shorter. A deletion without a selection removes whole only the bookmarks with a
// mark inside the range. The guard filter, when set, limits the removal to the bookmarks it
// accepts; marks of other bookmarks inside the range are kept and moved to where the deletion took
// place; so are repeated starts, which bound nothing. No half bookmark is left: a change that cuts one of a
// coding's marks outside the guard removes the coding's other marks in the same undo step.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfScanner.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTextDocumentFragment;

namespace corvanel
{

class RichDocument : public QObject
{
    Q_OBJECT
  public:
    // Text-format object type and properties of the marks (and of hidden text).
    static constexpr int MarkObjectType = QTextFormat::UserObject + 71;
    static constexpr int MarkNameProperty = QTextFormat::UserProperty + 71;
    static constexpr int MarkStartProperty = QTextFormat::UserProperty + 72;
    static constexpr int HiddenTextProperty = QTextFormat::UserProperty + 73;
    // A paragraph put into a list or taken out of one by the editor no longer follows the list the
    // RTF named for it: the list is then written from the paragraph's QTextList.
    static void forgetReadList(QTextBlockFormat &format);

    struct Mark {
        int pos;
        QString name;
        bool start;
    };

    explicit RichDocument(QObject *parent = nullptr);
    ~RichDocument() override;

    QTextDocument *textDocument() const { return m_doc; }
    int length() const { return m_doc->characterCount() - 1; }

    // ---- load and save
    // Loads RTF (or plain text, a paragraph per line); clears the undo history and the modified flag.
    void loadRtf(const QByteArray &bytes);
    // The document as RTF with every bookmark. The body is written anew from what the document
    // holds (text, character and paragraph formats, lists, tabs, tables, pictures, marks, fields);
    // the header of the loaded RTF is kept byte for byte, its font and colour tables only growing
    // by what the body needs. Groups of the body that are not shown (footnotes, annotations, index
    // entries) are written back as read, after the character they followed.
    QByteArray saveRtf() const;
    // The same, always written anew from the whole document (saveRtf may take a shorter way:
    // after a save, while the document changes only by one new bookmark, the bookmark's two
    // groups put into the bytes of that save; the bytes are the same).
    QByteArray saveWholeRtf() const;
    // How many saves wrote the whole document (for tests and benchmarks of the shorter way).
    quint64 wholeSaves() const { return m_wholeSaves; }
    // One unit per position, as BookmarkDoc::positionText gives it.
    QString positionText() const;

    // ---- marks and bookmarks
    const std::vector<Mark> &marks() const;
    std::vector<int> markPositions() const;
    QStringList bookmarkNames() const;
    std::optional<BookmarkRange> bookmark(const QString &name) const;
    // Adds a bookmark around length positions from start. Throws RtfError for a bad or taken name
    // or a range outside the document.
    void addBookmark(const QString &name, int start, int length);
    // Removes every mark of a bookmark, keeping its text; false when not found.
    bool deleteBookmark(const QString &name);
    // Renames every mark of a bookmark; false when there is no bookmark oldName. Throws RtfError
    // for a bad or taken new name.
    bool renameBookmark(const QString &oldName, const QString &newName);
    bool isMarkAt(int pos) const;
    bool isObjectAt(int pos) const;
    bool isHiddenAt(int pos) const;

    // ---- the mark guard
    void setGuardFilter(std::function<bool(const QString &name)> filter)
    {
        m_guardFilter = std::move(filter);
    }
    // The bookmarks the guard removes when start .. start + length is deleted, by the filter.
    QStringList bookmarksTouchedBy(int start, int length) const;
    // What the guard did before a deletion of [start, end).
    struct Guarded {
        QStringList removed;               // bookmarks removed whole
        std::vector<QTextCharFormat> kept; // marks taken out of the range, to be put back
        int start = 0, end = 0;            // the range once the marks are out
    };
    // Removes whole the bookmarks a deletion of [start, end) touches (by the selection rule, or by
    // marks inside the range when bySelection is false) and takes out the marks to keep. Call it
    // inside an edit block (see Step) and restoreMarks after the deletion.
    Guarded guardRange(int start, int end, bool bySelection);
    // Puts kept marks back, in their order, where the deleted range was.
    void restoreMarks(const Guarded &g);
    // True when moving [start, end) elsewhere would have to leave marks behind.
    bool rangeKeepsMarks(int start, int end) const;

    // One undo step: every change made while it lives is undone at once.
    class Step
    {
      public:
        explicit Step(RichDocument &d);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

      private:
        QTextCursor m_cursor;
    };

    // ---- guarded edits by position (each one undo step); they return the bookmarks removed and
    // give in cursorAfter, when asked, the position just after the new text.
    QStringList deleteRange(int start, int length);
    QStringList replaceRange(int start, int length, const QString &text, int *cursorAfter = nullptr);
    // Inserts a fragment (its marks stripped) over a range.
    QStringList insertFragment(int start, int length, const QTextDocumentFragment &fragment,
                               int *cursorAfter = nullptr);

    // ---- state
    bool isModified() const { return m_doc->isModified(); }
    void setModified(bool modified) { m_doc->setModified(modified); }
    bool showHiddenText() const { return m_showHidden; }
    void setShowHiddenText(bool show);

  signals:
    // Codings gone from the document by an edit (the guard's removals included), an undo or a redo.
    void codingsRemoved(const QStringList &names);
    // Codings back in the document by an undo or a redo.
    void codingsRestored(const QStringList &names);
    // The marks may have moved (for overlays).
    void marksChanged();

  private:
    bool acceptsForGuard(const QString &name) const { return !m_guardFilter || m_guardFilter(name); }
    void removeMarksOf(const QStringList &names);
    // For each mark: true when it bounds its bookmark (the first start, the first end after it).
    std::vector<bool> pairingMarks() const;
    void removeUnits(const std::vector<int> &positions);
    void applyHiddenLook();
    // After every change: compares the codings with the last known ones and reports the difference.
    void contentsChanged();
    // The codings (names with a start mark) and those with both marks.
    void codingsNow(QStringList &names, QSet<QString> &complete) const;
    // Takes the current codings as known without reporting them.
    void acceptCodings();
    // Strips marks (any object that is no picture) from a fragment.
    static QTextDocumentFragment withoutMarks(const QTextDocumentFragment &fragment);

    class MarkHandler;
    QTextDocument *m_doc;
    MarkHandler *m_markHandler;
    mutable std::vector<Mark> m_marks;
    mutable bool m_marksValid = false;
    mutable quint64 m_marksVersion = 0; // counts every new content of m_marks
    std::function<bool(const QString &)> m_guardFilter;
    bool m_showHidden = false;
    bool m_loading = false;
    bool m_silent = false;       // a change made by the caller's own act: not reported
    bool m_inChange = false;     // inside contentsChanged (its repair is part of the same change)
    bool m_commandAdded = false; // an undo command was added since the last change (an edit, not an undo)
    QStringList m_known;         // codings after the last change, in document order
    QSet<QString> m_knownComplete;
    quint64 m_knownVersion = ~quint64(0); // the version of m_marks that m_known was read from

    // What the last save wrote where, kept while the document changes only by new bookmarks, so
    // that the next save is those bookmarks' groups put into the bytes of the last one (see
    // RichDocument.cpp, "the last save").
    struct SavedRtf;
    QByteArray writeRtf(bool remember) const;
    bool placeNewMark(int pos, const QString &name, bool start, const QTextCharFormat &format);
    mutable std::unique_ptr<SavedRtf> m_saved;
    bool m_placingMarks = false; // the changes under way are marks the last save knows of
    mutable quint64 m_wholeSaves = 0;

    struct KeptHeader {
        QByteArray bytes;
        std::pair<int, int> fontTable, colorTable;
        std::vector<RtfFont> fonts;
        std::vector<RtfColor> colors;
    };
    std::optional<KeptHeader> m_header;    // of the loaded RTF
    mutable qsizetype m_rtfSize = 0;       // bytes of the RTF last loaded or saved
    QHash<QString, RtfPicture> m_pictures; // original pictures by resource name, written back as read
    QHash<int, QByteArray> m_kept;         // groups written back as read, by their id (fields, notes)
    int m_pictureCounter = 0;
    int m_keptCounter = 0;
};

} // namespace corvanel
