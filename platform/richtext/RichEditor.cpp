/*
 * Puts the widget-free RichDocument behind a QTextEdit: load, save and bookmark queries are handed
 * to it, and its text document is the one the control shows and edits. A selection set by position
 * is remembered so that its exact range survives the cursor's widening to table cells. Coded text
 * gets a yellow background through extra selections, built from the marks and clipped to the
 * blocks in view. Every deletion or typing over text, whether by key, input method, cut, drop or
 * paste, runs inside one RichDocument::Step: guardRange first, then the control's edit, then
 * restoreMarks.
 */
#include "platform/richtext/RichEditor.h"

#include "platform/richtext/MarkRuns.h"
#include "platform/richtext/ParagraphBorders.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace corvanel
{

namespace
{

// Converts layout pixels to twips in bookmarkParagraphs, rounding half up: a block top at 10.2 px
// gives int(153 + 0.5) = 153.
constexpr int TwipsPerPixel = 15;
const QColor CodedBackground(255, 255, 0);

} // namespace

// The RichDocument is parented to the editor, so the editor deletes it. Its QTextDocument becomes
// the control's document.
RichEditor::RichEditor(QWidget *parent) : QTextEdit(parent), m_doc(new RichDocument(this))
{
    setAcceptRichText(true);
    QFont f;
    f.setStyleStrategy(QFont::PreferNoShaping);
    setFont(f);
    setDocument(m_doc->textDocument());
    connect(m_doc, &RichDocument::codingsRemoved, this, &RichEditor::codingsRemoved);
    connect(m_doc, &RichDocument::codingsRestored, this, &RichEditor::codingsRestored);
    // marksChanged may arrive several times in one change. The handler only invalidates the coded
    // ranges and queues one refresh, which rebuilds them from all marks.
    connect(m_doc, &RichDocument::marksChanged, this, [this] {
        m_codedValid = false;
        queueOverlay();
    });
    // Scrolling changes which blocks are in view, so the clipped ranges are handed over again at
    // once.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshOverlay(); });
}

RichEditor::~RichEditor() = default;

// ---- load and save

void RichEditor::loadRtf(const QByteArray &bytes)
{
    // Nothing is laid out before the text is in and the cursor is back at the top, so that the
    // new document is laid out once, lazily, from the top (see RichDocument::loadRtf).
    QTextDocument *doc = document();
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    // Drops the old overlay's cursors before the document's contents are replaced.
    setExtraSelections({});
    m_doc->loadRtf(bytes);
    setTextCursor(QTextCursor(doc));
    doc->setPageSize(pageSize);
    moveCursor(QTextCursor::Start);
    // Builds the coded background for the blocks now in view at the top.
    refreshOverlay();
}

QByteArray RichEditor::saveRtf() const
{
    return m_doc->saveRtf();
}

QString RichEditor::positionText() const
{
    return m_doc->positionText();
}

// ---- bookmarks

bool RichEditor::isMarkAt(int pos) const
{
    return m_doc->isMarkAt(pos);
}

bool RichEditor::isObjectAt(int pos) const
{
    return m_doc->isObjectAt(pos);
}

bool RichEditor::isHiddenAt(int pos) const
{
    return m_doc->isHiddenAt(pos);
}

QStringList RichEditor::bookmarkNames() const
{
    return m_doc->bookmarkNames();
}

std::optional<BookmarkRange> RichEditor::bookmark(const QString &name) const
{
    return m_doc->bookmark(name);
}

QStringList RichEditor::bookmarksTouchedBy(int start, int length) const
{
    return m_doc->bookmarksTouchedBy(start, length);
}

void RichEditor::addBookmark(const QString &name)
{
    // Taken before addBookmark, because the added marks move the text. Selecting 5..8 puts the
    // start mark at 5 and the end mark at 9, and the new selection becomes 6 with length 3, which
    // is the inner range.
    const int start = selectionStart();
    const int length = selectionLength();
    // The coded ranges follow the two marks, unless they were read again meanwhile.
    const bool follow = m_codedValid;
    const quint64 builds = m_codedBuilds;
    m_doc->addBookmark(name, start, length);
    // The ranges are only updated in place when they were valid, no refresh rebuilt them meanwhile
    // (the build count is unchanged) and the new marks invalidated them. Otherwise they are
    // rebuilt from all marks on the next refresh.
    if (follow && builds == m_codedBuilds && !m_codedValid)
        codedAfterNewMarks(start, start + length);
    setSelection(start + 1, length);
    refreshOverlay();
}

bool RichEditor::selectBookmark(const QString &name)
{
    const auto r = bookmark(name);
    if (!r) {
        // An unknown name clears the selection to position 0 and returns false.
        setSelection(0, 0);
        return false;
    }
    setSelection(r->innerStart(), r->innerLength());
    return true;
}

bool RichEditor::deleteBookmark(const QString &name)
{
    if (!bookmark(name))
        return false;
    const int s = selectionStart(), l = selectionLength();
    // The bookmark's mark positions are read before deletion so that the selection can be shifted
    // afterwards.
    std::vector<int> removed;
    for (const RichDocument::Mark &m : m_doc->marks())
        if (m.name == name)
            removed.push_back(m.pos);
    m_doc->deleteBookmark(name);
    // Each bound moves back by the number of removed marks before it. With marks at 3 and 10 and a
    // selection of 4..10, the start becomes 3 and the end becomes 9, because the mark at 10 is not
    // before 10.
    auto shift = [&](int p) {
        return p - int(std::count_if(removed.begin(), removed.end(), [&](int q) { return q < p; }));
    };
    const int ns = shift(s);
    setSelection(ns, shift(s + l) - ns);
    refreshOverlay();
    return true;
}

bool RichEditor::renameBookmark(const QString &oldName, const QString &newName)
{
    const bool renamed = m_doc->renameBookmark(oldName, newName);
    refreshOverlay();
    return renamed;
}

std::optional<std::pair<RichEditor::ParagraphBox, RichEditor::ParagraphBox>>
RichEditor::bookmarkParagraphs(const QString &name) const
{
    const auto r = bookmark(name);
    if (!r)
        return std::nullopt;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    // With no text width set, the layout is given the viewport's width, but at least 100 px, so
    // that block rectangles have a size.
    if (document()->textWidth() <= 0)
        document()->setTextWidth(std::max(100, viewport()->width()));
    (void)layout->documentSize();
    auto box = [&](int pos) {
        ParagraphBox b;
        const QTextBlock block = document()->findBlock(pos);
        b.paragraph = block.blockNumber();
        const QRectF rect = layout->blockBoundingRect(block);
        b.topTwips = int(rect.top() * TwipsPerPixel + 0.5);
        b.heightTwips = int(rect.height() * TwipsPerPixel + 0.5);
        return b;
    };
    const QTextDocument *doc = document();
    std::vector<int> markPositions;
    for (const RichDocument::Mark &m : m_doc->marks())
        if (m_doc->isObjectAt(m.pos))
            markPositions.push_back(m.pos);
    // Only marks that are objects in the document are passed as runs. The returned position
    // selects the paragraph that holds the end box.
    const int end = EndParagraphPositionByRuns(
        *r, [doc](int p) { return doc->characterAt(p).unicode(); }, MarkRuns(std::move(markPositions)));
    return std::make_pair(box(r->start), box(end));
}

// ---- selection

// A selection set by position keeps its exact range, even where the cursor widens it to whole
// table cells; any other selection is the cursor's.
int RichEditor::selectionStart() const
{
    const QTextCursor c = textCursor();
    // Valid only while the cursor keeps exactly the anchor and position that setSelection read
    // back. Any move or edit falls back to the cursor's own selection.
    if (c.anchor() == m_setAnchor && c.position() == m_setPosition)
        return m_setStart;
    return c.selectionStart();
}

int RichEditor::selectionLength() const
{
    const QTextCursor c = textCursor();
    if (c.anchor() == m_setAnchor && c.position() == m_setPosition)
        return m_setLength;
    return c.selectionEnd() - c.selectionStart();
}

void RichEditor::setSelection(int start, int length)
{
    // The last unit, the final paragraph separator, is never selected.
    const int n = document()->characterCount() - 1;
    start = std::clamp(start, 0, n);
    QTextCursor c(document());
    c.setPosition(start);
    // The end is clamped to at least the already clamped start. setSelection(-3, 5) gives 0..5,
    // and a negative length gives an empty selection.
    const int end = std::clamp(start + length, start, n);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
    m_setStart = start;
    m_setLength = end - start;
    // Read back after setTextCursor, since the control may have widened the range. These are the
    // values selectionStart compares against.
    m_setAnchor = textCursor().anchor();
    m_setPosition = textCursor().position();
}

QString RichEditor::selectedPlainText() const
{
    const int start = selectionStart();
    const int end = start + selectionLength();
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QString units;
    // When the cursor's bounds differ from the requested ones (widened over table cells), the
    // units are gathered one position at a time, so the text matches the exact range.
    if (c.selectionStart() == start && c.selectionEnd() == end) {
        units = c.selectedText();
    } else {
        for (int p = start; p < end; ++p)
            units += document()->characterAt(p);
    }
    return BookmarkDoc::plainTextOf(units);
}

void RichEditor::selectParagraphAtCursor()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

int RichEditor::paragraphCount() const
{
    return document()->blockCount();
}

int RichEditor::paragraphAt(int pos) const
{
    return document()->findBlock(pos).blockNumber();
}

int RichEditor::paragraphStart(int index) const
{
    const QTextBlock b = document()->findBlockByNumber(index);
    // An index outside the document gives -1.
    return b.isValid() ? b.position() : -1;
}

int RichEditor::wordCount() const
{
    return BookmarkDoc::countWords(positionText(), m_doc->markPositions());
}

FindMatch RichEditor::findText(const QString &needle, int from, FindOptions options) const
{
    return BookmarkDoc::findIn(positionText(), m_doc->markPositions(), needle, from, options);
}

// ---- state

bool RichEditor::isModified() const
{
    return m_doc->isModified();
}

void RichEditor::setModified(bool modified)
{
    m_doc->setModified(modified);
}

int RichEditor::verticalScrollOffset() const
{
    return verticalScrollBar()->value();
}

void RichEditor::setVerticalScrollOffset(int pixels)
{
    verticalScrollBar()->setValue(pixels);
}

void RichEditor::setShowHiddenText(bool show)
{
    m_doc->setShowHiddenText(show);
}

// The yellow background of coded text: extra selections over the union of inner ranges. Only the
// ranges over the blocks in view (and one block on either side) are handed to the text control,
// cut at those blocks' bounds, so that their look in view is the same as that of the whole ranges
// while a document with thousands of codings is neither laid out to its end nor measured range by
// range on each change; scrolling and resizing hand over the ranges newly in view.
void RichEditor::refreshOverlay()
{
    // Clears the queued flag, so a pending timer from queueOverlay does nothing after this direct
    // refresh.
    m_overlayQueued = false;
    if (!m_codedValid) {
        m_codedRanges.clear();
        ++m_codedBuilds;
        QHash<QString, int> starts;
        // Pairs each name's first start mark with the next end mark of that name, as the document
        // pairs bookmarks. Repeated starts while a range is open are ignored, and a start with no
        // later end gives no range. A start at 4 and an end at 9 give the inner range (5, 9).
        for (const RichDocument::Mark &m : m_doc->marks()) {
            if (m.start) {
                if (!starts.contains(m.name))
                    starts.insert(m.name, m.pos + 1);
            } else if (auto it = starts.find(m.name); it != starts.end()) {
                m_codedRanges.emplace_back(*it, m.pos);
                starts.erase(it);
            }
        }
        std::sort(m_codedRanges.begin(), m_codedRanges.end());
        mergeCoded();
    }
    QList<QTextEdit::ExtraSelection> selections;
    if (!m_coded.empty()) {
        QTextDocument *doc = document();
        // The outermost frame below the root holding a block (a table), or none.
        auto outerFrame = [doc](const QTextBlock &b) -> QTextFrame * {
            QTextFrame *f = doc->frameAt(b.position());
            while (f && f->parentFrame() && f->parentFrame() != doc->rootFrame())
                f = f->parentFrame();
            return f && f != doc->rootFrame() ? f : nullptr;
        };
        // The blocks at the viewport's top-left and bottom-right corners, widened by one block on
        // either side.
        QTextBlock first = cursorForPosition(QPoint(0, 0)).block();
        QTextBlock last = cursorForPosition(QPoint(viewport()->width(), viewport()->height())).block();
        if (first.previous().isValid())
            first = first.previous();
        if (last.next().isValid())
            last = last.next();
        int from = first.position();
        int to = last.position() + last.length();
        // A table at either edge is taken whole, so cells beside the visible ones are covered too.
        if (QTextFrame *f = outerFrame(first))
            from = std::min(from, f->firstPosition());
        if (QTextFrame *f = outerFrame(last))
            to = std::max(to, f->lastPosition() + 1);
        // Merged ranges are disjoint and sorted, so their ends rise. This finds the first range
        // ending after from. With ranges (10,50) and (60,70), from 40 and to 65, the selections
        // are 40..50 and 60..65.
        auto it = std::lower_bound(m_coded.begin(), m_coded.end(), from,
                                   [](const std::pair<int, int> &r, int p) { return r.second <= p; });
        for (; it != m_coded.end() && it->first < to; ++it) {
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(doc);
            sel.cursor.setPosition(std::max(it->first, from));
            sel.cursor.setPosition(std::min(it->second, to), QTextCursor::KeepAnchor);
            sel.format.setBackground(CodedBackground);
            selections.append(sel);
        }
    }
    setExtraSelections(selections);
}

void RichEditor::mergeCoded()
{
    m_coded.clear();
    int curStart = -1, curEnd = -1;
    // Empty ranges that do not join another range are dropped here.
    auto flush = [&] {
        if (curStart >= 0 && curEnd > curStart)
            m_coded.emplace_back(curStart, curEnd);
    };
    for (const auto &r : m_codedRanges) {
        // Overlapping or touching ranges join: (2,5) and (5,8) give (2,8). The initial end of -1
        // makes the first range open a new run.
        if (r.first <= curEnd) {
            curEnd = std::max(curEnd, r.second);
        } else {
            flush();
            curStart = r.first;
            curEnd = r.second;
        }
    }
    flush();
    m_codedValid = true;
}

// The coded ranges after a coding's two marks went in at start and end (the end mark first):
// the others move as their marks did, and the new one's inner range joins them in order.
void RichEditor::codedAfterNewMarks(int start, int end)
{
    // Applied for the end mark first and then the start mark, as they were inserted. Since start
    // <= end, the end mark's insertion does not move the start position.
    auto shift = [](std::pair<int, int> &r, int p) {
        // A range's first position follows its start mark (one before it), its end is its end mark.
        r.first += r.first > p;
        r.second += r.second >= p;
    };
    for (std::pair<int, int> &r : m_codedRanges) {
        // Example: an existing (3,7) with new marks at 5 and 7 becomes (3,8) after the end mark
        // and (3,9) after the start mark. The new range is (6,8).
        shift(r, end);
        shift(r, start);
    }
    const std::pair<int, int> added(start + 1, end + 1);
    m_codedRanges.insert(std::lower_bound(m_codedRanges.begin(), m_codedRanges.end(), added), added);
    mergeCoded();
}

void RichEditor::queueOverlay()
{
    if (m_overlayQueued)
        return;
    m_overlayQueued = true;
    // Runs once control returns to the event loop, so any number of marksChanged signals in one
    // change cost one refresh.
    QTimer::singleShot(0, this, [this] {
        if (m_overlayQueued)
            refreshOverlay();
    });
}

void RichEditor::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter p(viewport());
    // The document's place in the viewport, as QTextEdit draws it.
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    p.translate(offset);
    PaintParagraphBorders(p, *document(), QRectF(event->rect()).translated(-offset),
                          palette().color(QPalette::Text));
}

void RichEditor::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A resize changes which blocks are in view and so which clipped ranges are needed.
    refreshOverlay();
}

// ---- guarded edits

RichDocument::Guarded RichEditor::guardSelection()
{
    const int start = selectionStart();
    const int end = start + selectionLength();
    // Uses the selection rule. When kept marks are taken out, the range shifts, and the selection
    // follows so that the control deletes exactly the range that remains.
    RichDocument::Guarded g = m_doc->guardRange(start, end, true);
    if (g.start != start || g.end != end)
        setSelection(g.start, g.end - g.start);
    return g;
}

QStringList RichEditor::deleteSelection(bool toClipboard)
{
    if (isReadOnly() || selectionLength() == 0)
        return {};
    // The guard, the deletion and the kept marks' return are one step to undo.
    RichDocument::Step step(*m_doc);
    const RichDocument::Guarded g = guardSelection();
    // The copy is taken after the guard, so it holds the adjusted selection's plain text.
    if (toClipboard)
        copy();
    QTextCursor c = textCursor();
    c.removeSelectedText();
    setTextCursor(c);
    // Kept marks go back where the text was, still inside the same Step, so one undo reverses
    // guard, deletion and return.
    m_doc->restoreMarks(g);
    return g.removed;
}

QStringList RichEditor::replaceSelection(const QString &text)
{
    if (isReadOnly())
        return {};
    RichDocument::Step step(*m_doc);
    const RichDocument::Guarded g = guardSelection();
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
    m_doc->restoreMarks(g);
    return g.removed;
}

namespace
{

// A key that types text (as the text control decides): printable, not a Ctrl shortcut.
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Format characters count as typed text even with Ctrl held, because this check comes before
    // the modifier test.
    if (c.category() == QChar::Other_Format)
        return true;
    // Only Ctrl or Ctrl+Shift alone marks a shortcut. Combinations that also hold Alt still type.
    if (event->modifiers() == Qt::ControlModifier ||
        event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    // A surrogate pair counts as one printable character.
    return c.isPrint() || c == u'\t' || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

} // namespace

void RichEditor::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // Cut always goes through the guarded delete that copies first.
    if (event == QKeySequence::Cut) {
        deleteSelection(true);
        event->accept();
        return;
    }
    QTextCursor c = textCursor();
    const bool deleteKey = event == QKeySequence::Delete || event->key() == Qt::Key_Backspace ||
                           event == QKeySequence::DeleteStartOfWord ||
                           event == QKeySequence::DeleteEndOfWord || event == QKeySequence::DeleteEndOfLine ||
                           event == QKeySequence::DeleteCompleteLine;
    if (c.hasSelection()) {
        if (deleteKey) {
            deleteSelection(false);
            event->accept();
            return;
        }
        // Enter and typed text replace the selection, so the guard runs before the control's own
        // edit within one Step.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || typesText(event)) {
            RichDocument::Step step(*m_doc);
            const RichDocument::Guarded g = guardSelection();
            QTextEdit::keyPressEvent(event);
            m_doc->restoreMarks(g);
            return;
        }
        QTextEdit::keyPressEvent(event); // moves, copy; paste is guarded in insertFromMimeData
        return;
    }
    // Without a selection, keys that do not delete insert at the cursor and need no guard.
    if (!deleteKey) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor k = c;
    if (event == QKeySequence::DeleteStartOfWord) {
        k.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    } else if (event == QKeySequence::DeleteEndOfWord) {
        k.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    } else if (event == QKeySequence::DeleteEndOfLine) {
        // At the end of a block this selects nothing, and the key then does nothing instead of
        // joining paragraphs.
        k.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else if (event == QKeySequence::DeleteCompleteLine) {
        k.movePosition(QTextCursor::StartOfBlock);
        k.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else {
        // Step over marks to the character the key means; the marks stay where they are.
        const bool back = event->key() == Qt::Key_Backspace;
        int p = c.position();
        const int n = document()->characterCount() - 1;
        if (back) {
            // Backspace at 5 with marks at 4 and 3 deletes the character at 2, and the marks stay.
            // With only marks before the cursor, nothing is deleted.
            while (p > 0 && isMarkAt(p - 1))
                --p;
            if (p == 0)
                return;
            k.setPosition(p);
            k.setPosition(p - 1, QTextCursor::KeepAnchor);
        } else {
            while (p < n && isMarkAt(p))
                ++p;
            if (p >= n)
                return;
            k.setPosition(p);
            k.setPosition(p + 1, QTextCursor::KeepAnchor);
        }
    }
    event->accept();
    if (!k.hasSelection())
        return;
    RichDocument::Step step(*m_doc);
    // Without a selection, only bookmarks with a mark inside the range are removed whole.
    const RichDocument::Guarded g = m_doc->guardRange(k.selectionStart(), k.selectionEnd(), false);
    k.setPosition(g.start);
    k.setPosition(g.end, QTextCursor::KeepAnchor);
    k.removeSelectedText();
    setTextCursor(k);
    m_doc->restoreMarks(g);
}

void RichEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // Guarded only when the event brings text that replaces the selection. Other input method
    // events pass straight through.
    if (!isReadOnly() && textCursor().hasSelection() &&
        (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        RichDocument::Step step(*m_doc);
        const RichDocument::Guarded g = guardSelection();
        QTextEdit::inputMethodEvent(event);
        m_doc->restoreMarks(g);
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void RichEditor::dropEvent(QDropEvent *event)
{
    // Moving text inside the editor deletes it at its old place. When that place holds marks the
    // guard must keep, the text is copied instead.
    if (!isReadOnly() && (event->source() == this || event->source() == viewport()) &&
        event->dropAction() == Qt::MoveAction) {
        const int start = selectionStart();
        const int end = start + selectionLength();
        // When no marks would stay behind, the touched bookmarks are removed before the control's
        // move deletes the text at its old place, all in one Step.
        if (!m_doc->rangeKeepsMarks(start, end)) {
            RichDocument::Step step(*m_doc);
            guardSelection();
            QTextEdit::dropEvent(event);
            return;
        }
        // Turning the move into a copy leaves the old text, and its marks, untouched.
        event->setDropAction(Qt::CopyAction);
    }
    QTextEdit::dropEvent(event);
}

bool RichEditor::canInsertFromMimeData(const QMimeData *source) const
{
    // Any text or HTML is accepted, besides what the control itself accepts.
    return source->hasText() || source->hasHtml() || QTextEdit::canInsertFromMimeData(source);
}

void RichEditor::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    // Incoming text carries no marks: the document strips them.
    QTextDocumentFragment fragment;
    // HTML is preferred over plain text, and data with neither is ignored.
    if (source->hasHtml())
        fragment = QTextDocumentFragment::fromHtml(source->html());
    else if (source->hasText())
        fragment = QTextDocumentFragment::fromPlainText(source->text());
    else
        return;
    int end = 0;
    // insertFragment guards the range and strips marks in its own undo step. The cursor lands
    // after the new text, clamped to the document.
    m_doc->insertFragment(selectionStart(), selectionLength(), fragment, &end);
    QTextCursor c(document());
    c.setPosition(std::clamp(end, 0, m_doc->length()));
    setTextCursor(c);
}

QMimeData *RichEditor::createMimeDataFromSelection() const
{
    auto *mime = new QMimeData;
    // Only plain text leaves the editor, with no formats and no marks.
    mime->setText(selectedPlainText());
    return mime;
}

QMenu *RichEditor::createGuardedContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        const QString name = a->objectName();
        if (name != QLatin1String("edit-cut") && name != QLatin1String("edit-delete"))
            continue;
        // All handlers of these two actions are replaced, so cut and delete take the guarded path.
        // Other actions keep their standard behaviour.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        const bool cut = name == QLatin1String("edit-cut");
        connect(a, &QAction::triggered, this, [this, cut] { deleteSelection(cut); });
    }
    return menu;
}

void RichEditor::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is deleted when exec returns.
    std::unique_ptr<QMenu> menu(createGuardedContextMenu());
    menu->exec(event->globalPos());
}

} // namespace corvanel
