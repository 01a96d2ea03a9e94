// The main window's coded segments and code margin: coding names and rights, the four ways to
// code the shown document, the coding bar, codings removed with text, and the margin beside the
// editor (layout in MarginLayout, painting in TCodeMargin).

#include "workspace/main/ui/Main.h"

#include "platform/richtext/RichEditor.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/project/CurrentProject.h"
#include "store/users/Users.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/codebook/ui/EditCodeDlg.h"
#include "workspace/coding/CodingName.h"
#include "workspace/coding/MarginLayout.h"
#include "workspace/coding/SegmentCommands.h"
#include "workspace/coding/ui/CodeMargin.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/coding/ui/RichEditorSegments.h"
#include "workspace/coding/ui/SegmentDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

// Keeps the main window's coding state in one MainCodingState that TMain owns through m_coding,
// made in buildCoding, which also wires the coding bar, the margin, the editor's signals and the
// drop filter. The four ways to code (bar button, double click in the code tree, a code dropped on
// the text, text dropped on a code) all end in AddBookmark. AddBookmark inserts the coding, marks
// the document changed, and either inserts one mark into the laid-out margin or has layoutMargin
// lay it all out. RefreshMarks reads the names this user may see and lays the margin out again
// only when asked or when the names changed; a scroll only hands the new offset to the margin.
// Text edits mark the cached extents stale and start a zero-interval timer, so the margin is laid
// out once per event loop turn.
struct MainCodingState {
    // Names this user may see (after CheckCodeListAccess), in the editor's order; RefreshMarks
    // compares a fresh read with this list to decide on a full layout, and
    // InsertSegmentInNameOrder orders same-top marks by it.
    QStringList bookmarkNames;            // BookmarkNames
    // Sorted by top in document coordinates; Image1 holds a pointer to this vector (setMarks), so
    // it is only reassigned in place, and currentSegment indexes into it.
    std::vector<SegmentMark> marks;       // SegmentMarks
    // Cache keyed by coding name: cleared and remeasured when extentsStale is set, otherwise only
    // names it lacks are measured, and entries for names no longer listed stay but are never used.
    QHash<QString, CodingExtent> extents; // paragraph extents by name, while the text stays
    // Set by text changes, viewport resizes and codings removed or restored; layoutMargin clears
    // it after remeasuring every name.
    bool extentsStale = true;
    // Coder or code colours, built lazily by layoutMargin when coloursBuilt is false.
    MarginColours colours;
    // Codes whose tree item is Checked: their codings get no mark and the editor's guard filter
    // leaves them out.
    HiddenCodeSet hidden;
    // Cleared by the colour mode commands, Hide1Click and a codebook change, so the next layout
    // rebuilds both colours and hidden.
    bool coloursBuilt = false;
    bool byCoder = false;
    // Read together with extentsStale by the scroll handler to decide on a full layout, and reset
    // after each scroll refresh.
    bool documentChanged = false; // DocumentChanged
    // While true, the contentsChange handler ignores edits, so inserting one coding does not mark
    // every cached extent stale.
    bool addingMark = false;      // AddBookmark's own change of the text
    // Index into marks of the margin's last press, -1 for none; CurrentCodingName rechecks the
    // range and that the document still holds that coding.
    int currentSegment = -1;      // CurrentSegment
    // The scroll handler does nothing while the offset equals this value.
    int lastTopOffset = 0;        // LastTopOffset
    // Set by TheMemoDropCode when the editor was read-only; if the next scroll lands at 0, the
    // scroll handler restores this offset once and clears it.
    int pendingTopOffset = 0;     // PendingTopOffset
    // The name actually inserted, which FreeCodingName may have changed from the one asked for;
    // the Ctrl paths select it afterwards.
    QString lastAdded;
    bool barShown = true;
    QTimer *relayout = nullptr; // the margin after an edit of the text, once per event loop turn
    // The CodingDropFilter installed on both the editor's and the code tree's viewports.
    QObject *filter = nullptr;
};

namespace
{

// Looks up right i in the user's rights after PadRights, the same check the drop filter makes
// inline.
bool hasRight(int i)
{
    return HasRight(PadRights(UserRights), i);
}

// Today as days after 1899-12-30, the base GetCodeInfo adds back, so a coding made today reads
// back as today; 1900-01-01, for one, gives 2.
int CodingDay()
{
    return int(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

// Ctrl counts when either the live keyboard state or the state of the last input event reports it.
bool CtrlHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier) ||
           QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

// The drag and drop of the document pane: a code dropped on the document, the document's
// selection dropped on a code.
class CodingDropFilter : public QObject
{
  public:
    // Parented to the main window, so it is deleted with it.
    CodingDropFilter(TMain *main) : QObject(main), m_main(main) {}
    // buildCoding sets this to mark the extents stale and start the relayout timer.
    std::function<void()> onResize; // the paragraphs may wrap anew

    // Returning true consumes the event; false passes it on to the watched viewport.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        // The resize still goes on to the viewport so the editor lays its text out as usual.
        if (type == QEvent::Resize && watched == m_main->TheMemo->viewport() && onResize) {
            onResize();
            return false;
        }
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        // The cast holds because drag enter and drag move events derive from QDropEvent, and only
        // those three types get here.
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        if (watched == m_main->TheMemo->viewport()) {
            // A drag that is not from the code tree returns false, so the editor's own text drags
            // and drops still work.
            if (!data || !data->hasFormat(TCodeTree::MimeType))
                return false;
            bool ok = false;
            // The payload is the code's index as text; a value that does not parse leaves ok false
            // and item null.
            const int index = data->data(TCodeTree::MimeType).toInt(&ok);
            const CodeTreeItem *item = ok && m_main->Codes ? m_main->Codes->itemAt(index) : nullptr;
            // Taken only while a code drag is active, on a document, and for an item that is a
            // code.
            const bool accepted = CodeDragActive && m_main->Document().isDocument() && item && item->IsCode();
            if (!accepted) {
                // Ignored and still consumed, so the editor never inserts the payload as text.
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (type == QEvent::Drop) {
                // A selection of 0 or 1 characters counts as none: the cursor moves to the drop
                // point, where TheMemoDropCode then selects the paragraph.
                if (m_main->TheMemo->selectionLength() <= 1)
                    m_main->TheMemo->setTextCursor(
                        m_main->TheMemo->cursorForPosition(drop->position().toPoint()));
                m_main->TheMemoDropCode(index);
            }
            return true;
        }
        // A text edit starts its drags from its viewport: the editor or any part of it is the
        // document's own drag.
        const QObject *source = drop->source();
        const bool fromDocument =
            source &&
            (source == m_main->TheMemo || source == m_main->TheMemo->viewport() ||
             (source->isWidgetType() && m_main->TheMemo->isAncestorOf(static_cast<const QWidget *>(source))));
        // Drags from anywhere else return false below and reach the code tree as usual.
        if (watched == m_main->CodeList->viewport() && fromDocument) {
            // The document's selection over a code: taken here, and always as a copy (a move would
            // delete the coded text from the document).
            const QModelIndex at = m_main->CodeList->indexAt(drop->position().toPoint());
            const CodeTreeItem *item = CodeBook::itemOf(at);
            // Only childless items are targets, and only with rights 7 and 5.
            const bool accepted = item && item->Children.empty() && HasRight(PadRights(UserRights), 7) &&
                                  HasRight(PadRights(UserRights), 5);
            if (!accepted) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // Set on enter and move too, so the tree shows the target while dragging.
            m_main->CodeList->setCurrentIndex(at);
            // A childless item that is not a code is shown as a target, but a drop on it codes
            // nothing.
            if (type == QEvent::Drop && item->IsCode())
                m_main->CodeListDropSelection(m_main->Codes->absoluteIndex(item));
            return true;
        }
        return false;
    }

  private:
    TMain *m_main;
};

// Adds one mark to a laid-out margin where a whole layout of the names in this order would put
// it: by top, and among marks of the same top by the order of names.
void InsertSegmentInNameOrder(std::vector<SegmentMark> &marks, const CodingExtent &extent,
                              const QStringList &names, int textHeight, const MarginColours &colours,
                              const HiddenCodeSet &hidden, bool byCoder)
{
    // A coding of a hidden code gets no mark.
    if (!hidden.isEmpty() && hidden.contains(CodingCode(extent.name)))
        return;
    SegmentMark m = MakeSegmentMark(extent, textHeight, colours, byCoder);
    // First mark whose top is not above the new one; marks must already be sorted by top.
    auto at = std::lower_bound(marks.begin(), marks.end(), m.top,
                               [](const SegmentMark &s, int top) { return s.top < top; });
    const qsizetype mine = names.indexOf(extent.name);
    // Steps past same-top marks whose names come earlier; a name missing from names has index -1
    // and so counts as earlier. With tops [10,40,40,90], where the two 40s have name indexes 2 and
    // 7, a new mark at 40 with index 5 goes in at position 2.
    while (at != marks.end() && at->top == m.top && names.indexOf(at->name) < mine)
        ++at;
    // Taken before insert, which invalidates at, so it still gives the new mark's position for
    // PlaceSegments.
    const int index = int(at - marks.begin());
    marks.insert(at, std::move(m));
    PlaceSegments(marks, textHeight, index);
}

} // namespace

// ---- names and rights

void TMain::GetCodeInfo(const QString &name, QString &code, QString &date, QString &coder, QString &comment)
{
    // The date field is filled only when the name has an ampersand and its day parses as an
    // integer; otherwise date keeps what the caller passed.
    const CodingNameParts parts = ParseCodingString(name);
    code = parts.code;
    if (parts.hasAmpersand) {
        bool ok = false;
        const int day = parts.day.trimmed().toInt(&ok);
        if (ok)
            date = QLocale().toString(QDate(1899, 12, 30).addDays(day), QLocale::ShortFormat);
    }
    coder = parts.coder;
    comment = CodingComment(name);
}

// Removes from list, in place, the codings this user's rights and coder name do not let them see.
void TMain::CheckCodeListAccess(QStringList &list)
{
    FilterVisibleCodings(list, UserRights, CoderName);
}

// ---- adding and renaming

QString TMain::LastAddedBookmark() const
{
    return m_coding->lastAdded;
}

// The shared end of every way to code: codes the editor's current selection and updates the margin
// without laying all of it out when it can.
void TMain::AddBookmark(const QString &name, bool batch)
{
    Q_UNUSED(batch) // coding all hits in one go gives the same result
    MainCodingState &s = *m_coding;
    // Asks FreeCodingName for a name, passing it a check of whether the editor already holds a
    // given name.
    const QString free = FreeCodingName(
        name, [this](const QString &n) { return TheMemo->bookmark(n).has_value(); }, DrawCodingRandom);
    // addingMark is lowered again even if addBookmark throws, and the exception goes on to the
    // caller.
    s.addingMark = true;
    try {
        TheMemo->addBookmark(free);
    } catch (...) {
        s.addingMark = false;
        throw;
    }
    s.addingMark = false;
    s.lastAdded = free;
    s.documentChanged = true;
    TheMemo->setModified(true);
    // The margin: this coding's extent alone, placed among the others.
    QStringList one{free};
    // A coding this user would not see still stays in the document, but gets no mark.
    CheckCodeListAccess(one);
    if (one.isEmpty())
        return;
    // The names in document order, as RefreshMarks reads them: a later refresh then finds the
    // same list and does not lay the whole margin out again.
    QStringList names = TheMemo->bookmarkNames();
    CheckCodeListAccess(names);
    s.bookmarkNames = names;
    // The document now holds at least one coding this user sees.
    if (RemoveCodeBtn)
        RemoveCodeBtn->setEnabled(true);
    // With stale extents a single insertion would be placed among outdated positions, so the whole
    // margin is laid out.
    if (s.extentsStale) {
        layoutMargin(true);
    } else {
        const std::vector<CodingExtent> e = CodingExtents(*TheMemo, one);
        if (!e.empty()) {
            s.extents.insert(free, e.front());
            // Without built colours the mark could not be coloured, so the full layout, which
            // builds them, runs instead.
            if (!s.coloursBuilt)
                layoutMargin(true);
            else
                InsertSegmentInNameOrder(s.marks, e.front(), s.bookmarkNames, Image1->labelHeight(),
                                         s.colours, s.hidden, s.byCoder);
        }
    }
    Image1->update();
}

// Renames a coding by deleting it and adding it again over the same span, with read-only lifted
// meanwhile and restored afterwards.
void TMain::RenameBookmark(RichEditor *editor, const QString &oldName, const QString &newName)
{
    if (!editor)
        return;
    const bool readOnly = editor->isReadOnly();
    editor->setReadOnly(false);
    RunQuietly([&] {
        const auto r = editor->bookmark(oldName);
        if (!r)
            return;
        // The span is read before deleteBookmark, since the bookmark is gone after it.
        const int start = r->innerStart() - 1, length = r->innerLength();
        // Collapses the selection first, so deleteBookmark does not act on a selected span.
        editor->setSelection(editor->selectionStart(), 0);
        editor->deleteBookmark(oldName);
        editor->setSelection(start, length);
        editor->addBookmark(newName);
        m_coding->documentChanged = true;
        // Only a rename in the main editor posts the change for the shown document.
        if (editor == TheMemo)
            postCodingChange();
    });
    editor->setReadOnly(readOnly);
}

// Marks the editor modified, sends its change notice and posts the document.
void TMain::postCodingChange()
{
    TheMemo->setModified(true);
    TheMemo->sendChangeNotice();
    PostDocument();
}

// ---- the four ways to code

namespace
{

// Lifts the editor's read-only state while it lives.
struct Writable {
    RichEditor *e;
    // TheMemoDropCode reads this to know whether the editor was read-only before the drop.
    bool was;
    explicit Writable(RichEditor *editor) : e(editor), was(editor->isReadOnly()) { e->setReadOnly(false); }
    ~Writable() { e->setReadOnly(was); }
};

} // namespace

void TMain::CodeBtnClick()
{
    // Needs a bound document that is a document.
    if (!m_document->isBound() || !m_document->isDocument())
        return;
    LogUserAction(QStringLiteral("Assign code"));
    QString code = CodeList2->currentText();
    // The bar shows entries as Category\Code; the part after the last backslash is kept, so
    // "Themes\Trust" gives "Trust", and text without a backslash is kept whole.
    code = code.mid(code.lastIndexOf(QLatin1Char('\\')) + 1);
    if (code.isEmpty())
        return;
    // Only a code of the codebook is given to a passage: a name the codebook refuses would be
    // read back as another code, and one it lacks would make codings of no code.
    if (!IsValidCodeName(code)) {
        ShowErrorBox(InvalidCodeNameMessage());
        return;
    }
    const CodeTreeItem *item = Codes->findCode(code);
    if (!item || !item->IsCode()) {
        ShowErrorBox(tr("The code \"%1\" is not in the codebook. Add it in the code tree first.").arg(code));
        return;
    }
    // The stored name is the codebook item's Text, not the typed text.
    code = item->Text;
    Writable w(TheMemo);
    // The selection is collapsed to its start after coding, unless Ctrl is held, when the new
    // coding's span is selected instead.
    const int start = TheMemo->selectionStart();
    AddBookmark(NewCodingString(code, CodingDay(), CoderName, DrawCodingRandom()), false);
    TheMemo->setSelection(start, 0);
    postCodingChange();
    if (CtrlHeld())
        TheMemo->selectBookmark(m_coding->lastAdded);
    TheMemo->setModified(true);
}

// Unlike a drop, needs an existing selection: with none, nothing is coded.
void TMain::CodeListDblClick()
{
    RunQuietly([this] {
        const CodeTreeItem *item = CodeList->selectedItem();
        if (TheMemo->selectionLength() == 0 || !item || !item->IsCode() || !hasRight(7) || !hasRight(5) ||
            !m_document->isDocument())
            return;
        Writable w(TheMemo);
        AddBookmark(NewCodingString(item->Text, CodingDay(), CoderName, DrawCodingRandom()), false);
        postCodingChange();
        if (CtrlHeld())
            TheMemo->selectBookmark(m_coding->lastAdded);
    });
}

void TMain::TheMemoDropCode(int codeIndex)
{
    // Cleared first, even when the drop is refused below, so later drag events in the filter are
    // refused.
    CodeDragActive = false;
    RunQuietly([&] {
        const CodeTreeItem *item = Codes->itemAt(codeIndex);
        if (!item || !item->IsCode() || !m_document->isDocument())
            return;
        Writable w(TheMemo);
        // The filter already moved the cursor to the drop point when there was no real selection.
        if (TheMemo->selectionLength() <= 1)
            TheMemo->selectParagraphAtCursor();
        const int start = TheMemo->selectionStart();
        // Only a drop on a read-only editor saves the scroll offset; the scroll handler restores
        // it if the view then lands at the top.
        if (w.was)
            m_coding->pendingTopOffset = TheMemo->verticalScrollOffset();
        AddBookmark(NewCodingString(item->Text, CodingDay(), CoderName, DrawCodingRandom()), false);
        TheMemo->setSelection(start, 0);
        if (CtrlHeld())
            TheMemo->selectBookmark(m_coding->lastAdded);
        postCodingChange();
    });
}

void TMain::CodeListDropSelection(int codeIndex)
{
    LogUserAction(QStringLiteral("Drop assign code"));
    RunQuietly([&] {
        const CodeTreeItem *item = Codes->itemAt(codeIndex);
        if (!item || !item->IsCode() || !hasRight(7) || !hasRight(5) || !m_document->isDocument())
            return;
        Writable w(TheMemo);
        // Here only an empty selection counts as none, while the filter's code drop treats one
        // character as none too.
        if (TheMemo->selectionLength() == 0)
            TheMemo->selectParagraphAtCursor();
        const int start = TheMemo->selectionStart();
        AddBookmark(NewCodingString(item->Text, CodingDay(), CoderName, DrawCodingRandom()), false);
        // With Ctrl held the selection is left as it was rather than collapsed.
        if (!CtrlHeld())
            TheMemo->setSelection(start, 0);
        postCodingChange();
    });
}

// Deletes the selection along with the codings inside it; the change is posted only when
// deleteSelection returns removed names, but the editor is marked modified either way.
void TMain::DeleteCodingsInSelection(bool cut)
{
    if (TheMemo->isReadOnly())
        return;
    const QStringList removed = TheMemo->deleteSelection(cut);
    m_coding->documentChanged = true;
    if (!removed.isEmpty())
        postCodingChange();
    TheMemo->setModified(true);
}

// ---- the coding bar

void TMain::updateCodeBtn()
{
    // Checks only that there is a selection and bar text; whether the text is a codebook code is
    // checked on click.
    if (CodeBtn)
        CodeBtn->setEnabled(TheMemo->selectionLength() > 0 && !CodeList2->currentText().isEmpty());
}

void TMain::Viewcodebar1Click()
{
    // Both the menu item and the popup item call this handler.
    QAction *menu = Command(QStringLiteral("Viewcodebar1"));
    QAction *popup = Command(QStringLiteral("Viewcodebar2"));
    // The item the user toggled is the one that differs from the bar's state.
    const bool on = menu->isChecked() != m_coding->barShown ? menu->isChecked() : popup->isChecked();
    m_coding->barShown = on;
    menu->setChecked(on);
    popup->setChecked(on);
    // The bar shows only when the menu item is visible too.
    CodingBar->setVisible(on && menu->isVisible());
}

void TMain::MemoReadOnlyClick()
{
    QAction *ro = Command(QStringLiteral("MemoReadOnly"));
    TheMemo->setReadOnly(ro->isChecked());
    // The document's editing toolbars (those of the document pane) are off while it is on.
    for (QToolBar *bar : RightPanel->findChildren<QToolBar *>())
        bar->setEnabled(!ro->isChecked());
}

// ---- the margin

const std::vector<SegmentMark> &TMain::SegmentMarks() const
{
    // The vector the margin paints, returned by reference.
    return m_coding->marks;
}

QStringList TMain::BookmarkNames() const
{
    return m_coding->bookmarkNames;
}

// Lays the margin out from the cached state; with rebuild false it keeps the marks as they are.
void TMain::layoutMargin(bool rebuild)
{
    MainCodingState &s = *m_coding;
    if (!rebuild)
        return; // positions are kept in document coordinates: a scroll only moves the picture
    if (!s.coloursBuilt) {
        s.colours.clear();
        if (s.byCoder) {
            const CoderList list =
                ReadCoderList(ProjectCompanion(QStringLiteral("lpj")), ReadSecuritySettings().scrambleKey);
            // Coder colours are used only with two or more coders; with fewer, colours stays
            // empty.
            if (list.entries.size() >= 2)
                for (const CoderEntry &e : list.entries)
                    s.colours.add(e.name, CoderColourValue(e));
        } else if (Codes) {
            // Only items with a nonzero image index add a colour, taken from their Data.
            for (const CodeTreeItem *item : Codes->items())
                if (item->ImageIndex() != 0)
                    s.colours.add(item->Text, item->Data);
        }
        // Hidden codes are rebuilt with the colours, so a hide change must also clear
        // coloursBuilt, as Hide1Click does.
        s.hidden.clear();
        if (Codes)
            for (const CodeTreeItem *item : Codes->items())
                if (item->Checked)
                    s.hidden.add(item->Text);
        s.coloursBuilt = true;
    }
    if (s.extentsStale) {
        s.extents.clear();
        for (CodingExtent &e : CodingExtents(*TheMemo, s.bookmarkNames))
            s.extents.insert(e.name, std::move(e));
        s.extentsStale = false;
    } else {
        QStringList missing;
        for (const QString &n : s.bookmarkNames)
            if (!s.extents.contains(n))
                missing.append(n);
        for (CodingExtent &e : CodingExtents(*TheMemo, missing))
            s.extents.insert(e.name, std::move(e));
    }
    // Built in bookmarkNames order, so LayoutSegments sees the names as the editor holds them.
    std::vector<CodingExtent> list;
    list.reserve(size_t(s.bookmarkNames.size()));
    for (const QString &n : s.bookmarkNames) {
        const auto it = s.extents.constFind(n);
        if (it != s.extents.cend()) // a coding that cannot be placed is skipped
            list.push_back(*it);
    }
    // Assigns into the same vector object, so the margin's pointer stays valid.
    s.marks = LayoutSegments(list, Image1->labelHeight(), s.colours, s.hidden, s.byCoder);
}

// Aligns the margin's top with the editor's text area by setting the code panel's top content
// margin.
void TMain::alignMarginWithText()
{
    if (!CodePanel || !TheMemo || !DocumentPanel)
        return;
    // The margin's top is the editor's text area's top, in the splitter both panels stand in.
    const int top = TheMemo->viewport()->mapTo(Splitter2, QPoint(0, 0)).y() - CodePanel->y();
    QLayout *panel = CodePanel->layout();
    // Only a changed offset touches the layout.
    if (panel && panel->contentsMargins().top() != top) {
        panel->setContentsMargins(0, std::max(0, top), 0, 0);
        panel->activate(); // moved with the text, not a paint later
    }
}

// Reads the visible coding names, lays the margin out when asked or when they changed, then passes
// the scroll offset and repaints.
void TMain::RefreshMarks(QObject *, bool rebuild)
{
    if (!m_coding || !TheMemo || !Image1)
        return;
    MainCodingState &s = *m_coding;
    RunQuietly([&] {
        // Outside a document the list is empty, so the margin has no marks and the remove button
        // is off.
        QStringList names = m_document->isDocument() ? TheMemo->bookmarkNames() : QStringList();
        CheckCodeListAccess(names);
        // A change of names forces a full layout even when the caller passed false.
        if (names != s.bookmarkNames)
            rebuild = true;
        s.bookmarkNames = names;
        if (RemoveCodeBtn)
            RemoveCodeBtn->setEnabled(!names.isEmpty());
        layoutMargin(rebuild);
    });
    Image1->setScrollOffset(TheMemo->verticalScrollOffset());
    Image1->update();
}

// Selects the pressed coding in the editor, then opens either the comment editor or the coding
// popup.
void TMain::Image1MouseDown(int index, bool overComment, Qt::MouseButton button, const QPoint &globalPos)
{
    MainCodingState &s = *m_coding;
    // The selection before the press, to tell whether this press hit the coding already selected.
    const int start = TheMemo->selectionStart(), length = TheMemo->selectionLength();
    // Stored even when out of range, so the later commands, through CurrentCodingName, find no
    // coding.
    s.currentSegment = index;
    if (index < 0 || index >= int(s.marks.size()))
        return;
    const QString name = s.marks[size_t(index)].name;
    TheMemo->selectBookmark(name);
    const bool same = TheMemo->selectionStart() == start && TheMemo->selectionLength() == length;
    // A left press on the comment part edits the comment when the name has one, or when it has no
    // CodingCommentMark at all.
    if (button == Qt::LeftButton && overComment &&
        (NameHasComment(name) || !name.contains(CodingCommentMark))) {
        ExecuteCommand(QStringLiteral("EdMemo"));
        return;
    }
    // A right press, or a press on the coding already selected, opens the popup, given rights 7
    // and 5.
    if ((button == Qt::RightButton || same) && hasRight(7) && hasRight(5)) {
        QMenu *popup = Menu(QStringLiteral("PopupCoding"));
        if (ShowCodingPopup)
            ShowCodingPopup(popup, globalPos);
        else
            popup->popup(globalPos);
    }
}

namespace
{

// The coding the margin's last press chose, when the document still holds it.
QString CurrentCodingName(const MainCodingState &s, const RichEditor *editor)
{
    // Empty when no mark was pressed or the pressed coding has since left the document.
    if (s.currentSegment < 0 || s.currentSegment >= int(s.marks.size()))
        return QString();
    const QString name = s.marks[size_t(s.currentSegment)].name;
    return editor->bookmark(name) ? name : QString();
}

} // namespace

// Each popup command works on the pressed coding and refreshes only when its call reports a
// change.
void TMain::Deletebookmark1Click()
{
    const QString name = CurrentCodingName(*m_coding, TheMemo);
    if (name.isEmpty())
        return;
    Writable w(TheMemo);
    RichEditorSegments doc(*TheMemo);
    if (RemoveCoding(doc, name)) {
        m_coding->documentChanged = true;
        postCodingChange();
        RefreshMarks(this, true);
    }
}

void TMain::EdMemoClick()
{
    const QString name = CurrentCodingName(*m_coding, TheMemo);
    if (name.isEmpty())
        return;
    Writable w(TheMemo);
    RichEditorSegments doc(*TheMemo);
    if (EditCodingComment(this, doc, name)) {
        m_coding->documentChanged = true;
        postCodingChange();
        RefreshMarks(this, true);
    }
}

void TMain::Resize1Click()
{
    const QString name = CurrentCodingName(*m_coding, TheMemo);
    if (name.isEmpty())
        return;
    // The mark's top in viewport coordinates, taken before selectBookmark can scroll: a top of 500
    // at offset 380 gives 120.
    const int segmentTop = m_coding->marks[size_t(m_coding->currentSegment)].top - Image1->scrollOffset();
    Writable w(TheMemo);
    RichEditorSegments doc(*TheMemo);
    TheMemo->selectBookmark(name);
    if (ResizeCodingWithDialog(this, doc, name, TheMemo->mapToGlobal(QPoint(0, 0)).y(), segmentTop,
                               [this] { TheMemo->ensureCursorVisible(); })) {
        m_coding->documentChanged = true;
        postCodingChange();
        RefreshMarks(this, true);
    }
}

void TMain::Recodeto1Click()
{
    const QString name = CurrentCodingName(*m_coding, TheMemo);
    if (name.isEmpty())
        return;
    Writable w(TheMemo);
    RichEditorSegments doc(*TheMemo);
    if (RecodeCodingWithDialog(this, doc, name, Codes->codeNames())) {
        m_coding->documentChanged = true;
        postCodingChange();
        RefreshMarks(this, true);
    }
}

// Both menu items of the mode are checked, and coloursBuilt is cleared so the next layout colours
// by code.
void TMain::Bycode2Click()
{
    for (const char *n : {"Bycode2", "Bycode3"})
        if (QAction *a = Command(QLatin1String(n)))
            a->setChecked(true);
    m_coding->byCoder = false;
    m_coding->coloursBuilt = false;
    RefreshMarks(this, true);
}

// Same as Bycode2Click, but colours by coder, which layoutMargin applies only with two or more
// coders.
void TMain::Bycoder1Click()
{
    for (const char *n : {"Bycoder1", "Bycoder2"})
        if (QAction *a = Command(QLatin1String(n)))
            a->setChecked(true);
    m_coding->byCoder = true;
    m_coding->coloursBuilt = false;
    RefreshMarks(this, true);
}

void TMain::Viewcodepanel1Click()
{
    const QAction *item = Command(QStringLiteral("Viewcodepanel1"));
    // The panel shows only when checked, with right 5, and on a document.
    const bool shown = item->isChecked() && hasRight(5) && m_document->isDocument();
    CodePanel->setVisible(shown);
    RefreshMarks(this, true);
}

// Toggles hiding from the selected item's current state; a category sets its own flag directly and
// each child's through Codes, then the codebook is saved.
void TMain::Hide1Click()
{
    CodeTreeItem *item = CodeList->selectedItem();
    if (!item)
        return;
    const bool hidden = !item->Checked;
    if (item->IsCategory) {
        item->Checked = hidden;
        for (const auto &child : item->Children)
            Codes->setChecked(child.get(), hidden);
    } else {
        Codes->setChecked(item, hidden);
    }
    SaveCode();
    // Colours and hidden codes are rebuilt on the next layout.
    m_coding->coloursBuilt = false;
    RefreshMarks(this, true);
}

// ---- building

void TMain::buildCoding()
{
    // Needs CodingBar, CodePanel, TheMemo, CodeList and Codes to exist, and must run before the
    // members that read m_coding.
    m_coding = {new MainCodingState, [](MainCodingState *s) { delete s; }};
    MainCodingState &s = *m_coding;

    // The coding bar.
    auto *barLayout = static_cast<QHBoxLayout *>(CodingBar->layout());
    auto *label = new QLabel(tr("CODE:"), CodingBar);
    label->setObjectName(QStringLiteral("CodeLabel"));
    CodeList2 = new QComboBox(CodingBar);
    CodeList2->setObjectName(QStringLiteral("CodeList2"));
    CodeList2->setEditable(true);
    // Typed text never becomes a new entry; the entries come only from fillPicker.
    CodeList2->setInsertPolicy(QComboBox::NoInsert);
    CodeList2->setMinimumContentsLength(24);
    CodeBtn = new QPushButton(tr("Code"), CodingBar);
    CodeBtn->setObjectName(QStringLiteral("CodeBtn"));
    CodeBtn->setEnabled(false);
    RemoveCodeBtn = new QPushButton(tr("Remove..."), CodingBar);
    RemoveCodeBtn->setObjectName(QStringLiteral("RemoveCodeBtn"));
    RemoveCodeBtn->setEnabled(false);
    barLayout->addWidget(label);
    barLayout->addWidget(CodeList2, 1);
    barLayout->addWidget(CodeBtn);
    barLayout->addWidget(RemoveCodeBtn);
    barLayout->addStretch(0);
    CodingBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CodingBar, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The popup item is synced with the menu item before the menu opens, so it shows the bar's
        // state.
        PostDocument();
        Command(QStringLiteral("Viewcodebar2"))
            ->setChecked(Command(QStringLiteral("Viewcodebar1"))->isChecked());
        Menu(QStringLiteral("Codebarpopup"))->popup(CodingBar->mapToGlobal(pos));
    });
    // Goes through the Codeas1 command, wired below to CodeBtnClick.
    connect(CodeBtn, &QPushButton::clicked, this, [this] { ExecuteCommand(QStringLiteral("Codeas1")); });
    connect(CodeList2, &QComboBox::editTextChanged, this, [this] { updateCodeBtn(); });
    connect(CodeList2, &QComboBox::activated, this, [this] { updateCodeBtn(); });
    connect(TheMemo, &QTextEdit::selectionChanged, this, [this] { updateCodeBtn(); });
    connect(RemoveCodeBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("Main"), QStringLiteral("RemoveCodeBtnClick"), [this] {
            Writable w(TheMemo);
            RichEditorSegments doc(*TheMemo);
            // Refreshes only when the dialog reports at least one coding removed.
            if (RemoveCodesWithDialog(this, doc, m_coding->bookmarkNames, CtrlHeld()) > 0) {
                m_coding->documentChanged = true;
                postCodingChange();
                RefreshMarks(this, true);
            }
        });
    });
    auto fillPicker = [this] {
        QString text = CodeList2->currentText();
        // Blocks editTextChanged while clearing and refilling, and updateCodeBtn runs once at the
        // end.
        QSignalBlocker block(CodeList2);
        CodeList2->clear();
        for (const CodeTreeItem *item : Codes->items())
            if (item->IsCode())
                CodeList2->addItem(item->Parent ? item->Parent->Text + QLatin1Char('\\') + item->Text
                                                : item->Text);
        // The bar follows the codebook: a code that left it (deleted, merged, renamed, another
        // codebook loaded) leaves the bar too.
        const CodeTreeItem *held = Codes->findCode(text.mid(text.lastIndexOf(QLatin1Char('\\')) + 1));
        if (!held || !held->IsCode())
            text.clear();
        CodeList2->setEditText(text);
        updateCodeBtn();
    };
    // A codebook change also rebuilds colours and hidden codes; a model reset only refills the
    // bar.
    connect(Codes, &CodeBook::codebookChanged, this, [this, fillPicker] {
        fillPicker();
        m_coding->coloursBuilt = false;
        RefreshMarks(this, true);
    });
    connect(Codes, &QAbstractItemModel::modelReset, this, fillPicker);
    // A code chosen for one project means nothing in the next.
    const auto clearBar = [this] {
        CodeList2->setEditText(QString());
        updateCodeBtn();
    };
    connect(&CurrentProject::instance(), &CurrentProject::projectClosing, this, clearBar);
    connect(&CurrentProject::instance(), &CurrentProject::projectOpened, this, clearBar);
    // A code chosen in the tree (by mouse or keys) goes into the bar.
    connect(CodeList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                const CodeTreeItem *item = CodeBook::itemOf(index);
                if (item && item->IsCode())
                    CodeList2->setEditText(item->Text);
            });
    // A code chosen in the tree codes the selection the same way a double click does.
    connect(CodeList, &TCodeTree::codeChosen, this, [this] { CodeListDblClick(); });
    AddViewContextProvider(
        [this](MainViewContext &c) { c.codePickerHasCode = !CodeList2->currentText().isEmpty(); });

    // The margin.
    auto *panel = static_cast<QVBoxLayout *>(CodePanel->layout());
    Image1 = new TCodeMargin(CodePanel);
    panel->addWidget(Image1, 1);
    alignMarginWithText();
    Image1->setMarks(&s.marks);
    // The category is the parent of the last item with a parent whose Text equals the code; with
    // no match it stays empty.
    Image1->hintOf = [this](int index) {
        const SegmentMark &m = m_coding->marks.at(size_t(index));
        QString code, date, coder, comment;
        GetCodeInfo(m.name, code, date, coder, comment);
        QString category;
        const CodeTreeItem *found = nullptr;
        for (const CodeTreeItem *item : Codes->items())
            if (item->Parent && item->Text == code)
                found = item;
        if (found)
            category = found->Parent->Text;
        QString hint = tr("Category: ") + category + QLatin1Char('\n') + tr("Code: ") + code +
                       QLatin1Char('\n') + tr("Date: ") + date + QLatin1Char('\n') + tr("Coder: ") +
                       CoderDisplayName(coder);
        if (!comment.isEmpty())
            hint += QStringLiteral("\n\n") +
                    QString(comment).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return hint;
    };
    Image1->hasCommentText = [this](int index) {
        return !CodingComment(m_coding->marks.at(size_t(index)).name).isEmpty();
    };
    connect(Image1, &TCodeMargin::segmentPressed, this, &TMain::Image1MouseDown);

    // The editor: scrolling, edits of the text, codings removed or restored.
    s.relayout = new QTimer(this);
    s.relayout->setSingleShot(true);
    // Single shot with interval 0: several edits in one event loop turn restart the same timer, so
    // the margin is laid out once after them.
    s.relayout->setInterval(0);
    connect(s.relayout, &QTimer::timeout, this, [this] {
        // An earlier refresh may already have cleared the stale flag, and then nothing is done.
        if (m_coding->extentsStale)
            RefreshMarks(this, true);
    });
    connect(TheMemo->document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (m_coding->addingMark)
            return;
        m_coding->extentsStale = true;
        m_coding->documentChanged = true;
        m_coding->relayout->start();
    });
    connect(TheMemo->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        RunQuietly([this] {
            MainCodingState &st = *m_coding;
            const int offset = TheMemo->verticalScrollOffset();
            // Scroll values that do not change the offset are ignored.
            if (offset == st.lastTopOffset)
                return;
            // Restores the offset saved by a drop on a read-only editor when the view lands at the
            // top; that one restore also feeds back into this handler.
            if (st.pendingTopOffset > 0 && offset == 0) {
                const int back = st.pendingTopOffset;
                st.pendingTopOffset = 0;
                TheMemo->setVerticalScrollOffset(back);
                return;
            }
            st.pendingTopOffset = 0;
            st.lastTopOffset = offset;
            // A full layout only after a text change left extents stale; otherwise the margin just
            // moves its picture.
            RefreshMarks(this, st.documentChanged && st.extentsStale);
            st.documentChanged = false;
        });
    });
    // Queued, so it runs from the event loop after the editor's removal or restore has finished.
    auto follow = [this](const QStringList &) {
        m_coding->documentChanged = true;
        m_coding->extentsStale = true;
        postCodingChange();
        RefreshMarks(this, true);
    };
    connect(TheMemo, &RichEditor::codingsRemoved, this, follow, Qt::QueuedConnection);
    connect(TheMemo, &RichEditor::codingsRestored, this, follow, Qt::QueuedConnection);
    // The guard removes with text only the codings the coder sees in the margin.
    TheMemo->setGuardFilter([this](const QString &name) {
        QStringList one{name};
        CheckCodeListAccess(one);
        return !one.isEmpty() && !m_coding->hidden.contains(CodingCode(name));
    });

    // The resize hook marks extents stale because the paragraphs may wrap anew at the new width.
    auto *filter = new CodingDropFilter(this);
    filter->onResize = [this] {
        m_coding->extentsStale = true;
        m_coding->relayout->start();
    };
    s.filter = filter;
    TheMemo->viewport()->installEventFilter(s.filter);
    CodeList->viewport()->installEventFilter(s.filter);
    s.filter->setObjectName(QStringLiteral("CodingDropFilter"));

    // The menu and popup twins of each command share one handler.
    wire("Codeas1", &TMain::CodeBtnClick);
    wire("Viewcodebar1", &TMain::Viewcodebar1Click);
    wire("Viewcodebar2", &TMain::Viewcodebar1Click);
    wire("MemoReadOnly", &TMain::MemoReadOnlyClick);
    wire("Bycode2", &TMain::Bycode2Click);
    wire("Bycode3", &TMain::Bycode2Click);
    wire("Bycoder1", &TMain::Bycoder1Click);
    wire("Bycoder2", &TMain::Bycoder1Click);
    wire("Viewcodepanel1", &TMain::Viewcodepanel1Click);
    wire("Hide1", &TMain::Hide1Click);
    wire("Hidecodemarks1", &TMain::Hide1Click);
    wire("Deletebookmark1", &TMain::Deletebookmark1Click);
    wire("EdMemo", &TMain::EdMemoClick);
    wire("Resize1", &TMain::Resize1Click);
    wire("Recodeto1", &TMain::Recodeto1Click);
}

} // namespace corvanel
