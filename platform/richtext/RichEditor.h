#pragma once
// The document editor: a QTextEdit whose document is filled by RtfScanner. Every bookmark mark is
// an invisible, zero-width embedded object, so the editor's positions are BookmarkDoc's positions
// (see RtfScanner.h for the position model and BookmarkDoc.h for a bookmark's inner range).
//
// Coded text is shown on a yellow background as a display overlay that is never stored. A mark
// guard stands in front of every path that deletes text: a bookmark with a mark in the deleted
// range loses both marks (its text stays, less what was deleted) and is reported through
// codingsRemoved, so no half bookmark is ever left. Pasted and dropped text carries no marks.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfScanner.h"

#include <QHash>
#include <QStringList>
#include <QTextEdit>

#include <optional>

namespace corvanel {

class RichEditor : public QTextEdit {
    Q_OBJECT
public:
    // Text-format object type and properties of the marks (and of hidden text).
    static constexpr int MarkObjectType = QTextFormat::UserObject + 71;
    static constexpr int MarkNameProperty = QTextFormat::UserProperty + 71;
    static constexpr int MarkStartProperty = QTextFormat::UserProperty + 72;
    static constexpr int HiddenTextProperty = QTextFormat::UserProperty + 73;

    struct ParagraphBox {
        int paragraph = -1; // block number
        int topTwips = 0;   // vertical position in the document, in twips
        int heightTwips = 0;
    };

    explicit RichEditor(QWidget *parent = nullptr);
    ~RichEditor() override;

    // ---- load and save
    // Loads RTF (or plain text, a paragraph per line). The modified flag is cleared.
    void loadRtf(const QByteArray &bytes);
    // The document as RTF, with every bookmark.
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
    // The paragraphs holding a bookmark's start and end marks, with their place in twips.
    std::optional<std::pair<ParagraphBox, ParagraphBox>> bookmarkParagraphs(const QString &name) const;
    // Names of the bookmarks with a start or end mark in [from, to).
    QStringList bookmarksWithMarksIn(int from, int to) const;
    bool isMarkAt(int pos) const;

    // ---- selection and paragraphs
    int selectionStart() const;
    int selectionLength() const;
    void setSelection(int start, int length);
    QString selectedPlainText() const;
    void selectParagraphAtCursor();
    int paragraphAt(int pos) const;
    // The editor's word count (BookmarkDoc::wordCount).
    int wordCount() const;

    // ---- state
    bool isModified() const;
    void setModified(bool modified);
    int verticalScrollOffset() const;
    void setVerticalScrollOffset(int pixels);
    bool showHiddenText() const { return showHidden_; }
    void setShowHiddenText(bool show);
    // Tells listeners (the data-aware owner) that the content changed.
    void sendChangeNotice() { emit changeNotice(); }

signals:
    void changeNotice();
    // Bookmarks the mark guard removed whole because a deletion touched one of their marks.
    void codingsRemoved(const QStringList &names);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    struct MarkRef {
        int pos;
        QString name;
        bool start;
    };
    std::vector<MarkRef> marks() const;
    // Removes whole the bookmarks with a mark inside the selection of c, keeping the selection on
    // the same text; returns their names (also reported through codingsRemoved).
    QStringList guardSelection(QTextCursor &c);
    void removeMarksOf(const QStringList &names);
    void repairMarks();
    void refreshOverlay();
    void applyHiddenLook();

    class MarkHandler;
    MarkHandler *markHandler_;
    bool showHidden_ = false;
    bool loading_ = false;
    bool repairPending_ = false;
    QHash<QString, RtfPicture> pictures_; // original pictures by resource name, written back as read
    int pictureCounter_ = 0;
    // The last selection set by position, and the cursor it gave.
    int setStart_ = -1, setLength_ = 0, setAnchor_ = -1, setPosition_ = -1;
};

} // namespace corvanel
