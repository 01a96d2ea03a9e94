#pragma once
// The document editor: a QTextEdit view over a RichDocument, which holds the text, the marks and
// the mark guard (see RichDocument.h). Every bookmark mark is an invisible, zero-width embedded
// object, so the editor's positions are BookmarkDoc's positions (see RtfScanner.h for the position
// model and BookmarkDoc.h for a bookmark's inner range). The editor's keys, cut, paste, drop and
// input methods hand their deletions to the document's guard; undo and redo change the document,
// which reports codings removed and restored.
//
// Coded text is shown on a yellow background as a display overlay that is never stored.
//
// A mark guard stands in front of every path that deletes text (keys, cut, delete, paste, drop,
// input methods, replace). When a selection of start s and length l is deleted or typed over,
// every bookmark whose first inner position (start mark + 1) or whose end mark lies within
// s .. s + l, both bounds included, is removed whole: both marks go, what is left of its text
// stays. A bookmark that encloses the whole selection only becomes shorter. A deletion without a
// selection (Backspace, Delete, Ctrl+Backspace ...) steps over marks and removes whole only the
// bookmarks with a mark inside the deleted range. The guard filter, when set, limits the removal
// to the bookmarks it accepts (the codings the user sees); a mark of any other bookmark inside the
// deleted range is kept and moved to where the deletion took place. Removed bookmarks are
// reported through codingsRemoved (and those an undo or redo brings back through
// codingsRestored), and no half bookmark is ever left. Pasted and dropped text carries no marks.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RtfScanner.h"

#include <QHash>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace corvanel
{

class RichEditor : public QTextEdit
{
    Q_OBJECT
  public:
    // Text-format object type and properties of the marks (and of hidden text).
    static constexpr int MarkObjectType = RichDocument::MarkObjectType;
    static constexpr int MarkNameProperty = RichDocument::MarkNameProperty;
    static constexpr int MarkStartProperty = RichDocument::MarkStartProperty;
    static constexpr int HiddenTextProperty = RichDocument::HiddenTextProperty;

    struct ParagraphBox {
        int paragraph = -1; // block number
        int topTwips = 0;   // vertical position in the document, in twips
        int heightTwips = 0;
    };

    explicit RichEditor(QWidget *parent = nullptr);
    ~RichEditor() override;

    // The document the editor shows; every change goes through it.
    RichDocument *richDocument() const { return m_doc; }

    // ---- load and save
    // Loads RTF (or plain text, a paragraph per line). The modified flag is cleared.
    void loadRtf(const QByteArray &bytes);
    // The document as RTF, with every bookmark (see RichDocument::saveRtf). The body is written
    // anew from what the editor holds (text, character and paragraph formats, lists, tabs, tables,
    // pictures, marks, fields); the header of the loaded RTF (see RtfScan::headerEnd: font, colour,
    // style and list tables, information, page setup, the first section's headers and footers) is
    // kept byte for byte, its font and colour tables only growing by what the body needs.
    // Footnotes, annotations and index entries are written back as read; style references and
    // other groups of the body that the editor does not show are not kept.
    QByteArray saveRtf() const;
    // One unit per position, as BookmarkDoc::positionText gives it.
    QString positionText() const;

    // ---- bookmarks
    // Adds a bookmark around the selection; an empty selection gives an empty bookmark at the
    // cursor. Throws RtfError for an empty or existing name.
    void addBookmark(const QString &name);
    QStringList bookmarkNames() const;
    std::optional<BookmarkRange> bookmark(const QString &name) const;
    // Selects a bookmark's inner text; false (and the selection collapsed at 0) when not found.
    bool selectBookmark(const QString &name);
    // Removes a bookmark's marks, keeping its text; false when not found.
    bool deleteBookmark(const QString &name);
    // Gives a bookmark a new name over the same text; false when there is no bookmark oldName.
    // Throws RtfError when newName is empty or already names another bookmark.
    bool renameBookmark(const QString &oldName, const QString &newName);
    // The paragraphs holding a bookmark's start and end marks, with their place in twips.
    std::optional<std::pair<ParagraphBox, ParagraphBox>> bookmarkParagraphs(const QString &name) const;
    // The bookmarks the guard removes when the selection start .. start + length is deleted
    // (see above), limited by the guard filter.
    QStringList bookmarksTouchedBy(int start, int length) const;
    bool isMarkAt(int pos) const;
    // A mark or a picture: an editor object rather than a character.
    bool isObjectAt(int pos) const;
    bool isHiddenAt(int pos) const;
    // Which bookmarks the guard may remove; an empty function accepts all.
    void setGuardFilter(std::function<bool(const QString &name)> filter)
    {
        m_doc->setGuardFilter(std::move(filter));
    }

    // ---- selection and paragraphs
    int selectionStart() const;
    int selectionLength() const;
    void setSelection(int start, int length);
    QString selectedPlainText() const;
    void selectParagraphAtCursor();
    // Paragraphs (blocks; a table cell's text is a paragraph too), numbered from 0.
    int paragraphCount() const;
    int paragraphAt(int pos) const;
    int paragraphStart(int index) const;
    // The editor's word count (BookmarkDoc::wordCount).
    int wordCount() const;
    // Finds text from a position on, as BookmarkDoc::find does.
    FindMatch findText(const QString &needle, int from, FindOptions options = {}) const;

    // ---- guarded edits
    // Deletes the selection, to the clipboard when toClipboard, after removing the bookmarks it
    // touches; returns their names. The only way to cut: cut() below and Ctrl+X come here.
    QStringList deleteSelection(bool toClipboard);
    // Replaces the selection by text (typed in the selection's character format), guarded alike.
    QStringList replaceSelection(const QString &text);
    // The standard context menu with its Cut and Delete guarded; a right click shows it. The
    // caller owns it.
    QMenu *createGuardedContextMenu();

    // ---- state
    bool isModified() const;
    void setModified(bool modified);
    int verticalScrollOffset() const;
    void setVerticalScrollOffset(int pixels);
    bool showHiddenText() const { return m_doc->showHiddenText(); }
    void setShowHiddenText(bool show);
    // Tells listeners (the data-aware owner) that the content changed.
    void sendChangeNotice() { emit changeNotice(); }

  public slots:
    // Hides QTextEdit::cut so that every cut is guarded.
    void cut() { deleteSelection(true); }

  signals:
    void changeNotice();
    // Codings gone by an edit (the mark guard removes whole the bookmarks a deletion touches), an
    // undo or a redo.
    void codingsRemoved(const QStringList &names);
    // Codings back again by an undo or a redo.
    void codingsRestored(const QStringList &names);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The text, then the paragraphs' borders over it.
    void paintEvent(QPaintEvent *event) override;

  private:
    // The guard over the editor's selection, which is left over the same text.
    RichDocument::Guarded guardSelection();
    // The coded background of the blocks in view; queueOverlay does it once the event loop turns.
    void refreshOverlay();
    void queueOverlay();
    // m_coded from m_codedRanges.
    void mergeCoded();
    void codedAfterNewMarks(int start, int end);

    RichDocument *m_doc;
    // The union of the codings' inner ranges, sorted, while the marks stay.
    std::vector<std::pair<int, int>> m_codedRanges; // every coding's inner range, in order
    std::vector<std::pair<int, int>> m_coded;       // their union
    bool m_codedValid = false;
    quint64 m_codedBuilds = 0; // how often m_codedRanges was read from the marks
    bool m_overlayQueued = false;
    // The last selection set by position, and the cursor it gave.
    int m_setStart = -1, m_setLength = 0, m_setAnchor = -1, m_setPosition = -1;
};

} // namespace corvanel
