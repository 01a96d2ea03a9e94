/*
 * Shows the project's CodeBook as a single-selection tree and handles its drag and drop. A drag
 * from the tree carries the item's absolute index as decimal text under MimeType, and it sets the
 * shared CodeDragActive and DraggedCodeIndex for as long as the drag runs. Such drops are checked
 * with the book's canDrop under UserRights and carried out by its drop. Drags from elsewhere are
 * taken only on a code and only when ForeignDropAccepted agrees, then passed on through
 * foreignDropped. Nothing is dragged or selected until setCodeBook has set the book, which is also
 * the view's model.
 */
#include "workspace/codebook/ui/CodeTree.h"

#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "workspace/codebook/CodeBook.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvanel
{

// A private format, so a drag from the tree is told apart from text or other data dragged onto it.
const QString TCodeTree::MimeType = QStringLiteral("application/x-corvanel-code-index");

TCodeTree::TCodeTree(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("CodeList"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setUniformRowHeights(true);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Double clicks on categories are ignored here; only codes are announced, by absolute index.
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const CodeTreeItem *item = CodeBook::itemOf(index);
        if (item && item->IsCode())
            emit codeChosen(m_book->absoluteIndex(item));
    });
}

void TCodeTree::setCodeBook(CodeBook *book)
{
    m_book = book;
    setModel(book);
}

CodeTreeItem *TCodeTree::selectedItem() const
{
    // There is no selection model before setCodeBook gives the view a model.
    if (!selectionModel())
        return nullptr;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : CodeBook::itemOf(rows.first());
}

int TCodeTree::selectedIndex() const
{
    return m_book ? m_book->absoluteIndex(selectedItem()) : -1;
}

void TCodeTree::selectItem(const CodeTreeItem *item)
{
    if (!m_book)
        return;
    const QModelIndex index = m_book->indexOf(item);
    // An item that yields no valid index only clears the selection.
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TCodeTree::setDragAllowed(bool allowed)
{
    m_dragAllowed = allowed;
    setDragEnabled(allowed);
}

QMimeData *TCodeTree::DragData(int absoluteIndex)
{
    auto *data = new QMimeData;
    // Absolute index 7 is stored as the bytes "7"; acceptsDrag and dropEvent read it back with
    // toInt.
    data->setData(MimeType, QByteArray::number(absoluteIndex));
    return data;
}

bool TCodeTree::isTreeDrag(const QMimeData *data, QObject *source) const
{
    // While a tree drag runs, CodeDragActive lets data in this format count as a tree drag even
    // when the event's source is not this view.
    return data && data->hasFormat(MimeType) && (source == this || CodeDragActive);
}

CodeTreeItem *TCodeTree::itemAtPos(const QPoint &pos) const
{
    return CodeBook::itemOf(indexAt(pos));
}

void TCodeTree::startDrag(Qt::DropActions)
{
    CodeTreeItem *item = selectedItem();
    // Nothing starts without a book, a selected item and the drag option.
    if (!m_book || !item || !m_dragAllowed)
        return;
    CodeDragActive = true;
    DraggedCodeIndex = m_book->absoluteIndex(item);
    auto *drag = new QDrag(this);
    drag->setMimeData(DragData(DraggedCodeIndex));
    // exec returns only when the drag ends, so the flag is cleared after the drop has been
    // handled. Move and copy are both offered, with move preferred.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    CodeDragActive = false;
}

bool TCodeTree::acceptsDrag(const QMimeData *data, QObject *source, const QPoint &pos) const
{
    if (!m_book || !data)
        return false;
    CodeTreeItem *target = itemAtPos(pos);
    if (isTreeDrag(data, source)) {
        bool ok = false;
        const int dragged = data->data(MimeType).toInt(&ok);
        // Data that does not parse as a number is refused; otherwise the codebook's drop rules
        // decide for this target.
        return ok && m_book->canDrop(m_book->itemAt(dragged), target, UserRights);
    }
    // A foreign drag needs a code under the cursor and a ForeignDropAccepted that is set and
    // agrees.
    return target && target->IsCode() && ForeignDropAccepted && ForeignDropAccepted(data, target);
}

void TCodeTree::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering the tree is always allowed; each position is judged while moving.
    if (isTreeDrag(event->mimeData(), event->source()) || ForeignDropAccepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCodeTree::dragMoveEvent(QDragMoveEvent *event)
{
    bool accepted = false;
    // accepted is written only when the check completes inside RunQuietly; otherwise it stays
    // false and the drag is refused.
    RunQuietly(
        [&] { accepted = acceptsDrag(event->mimeData(), event->source(), event->position().toPoint()); });
    if (accepted) {
        // Tree drags are always shown as moves; foreign drags keep the proposed action.
        event->setDropAction(isTreeDrag(event->mimeData(), event->source()) ? Qt::MoveAction
                                                                            : event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
}

bool TCodeTree::dropFromTree(int draggedIndex, const QPoint &pos)
{
    CodeTreeItem *dragged = m_book ? m_book->itemAt(draggedIndex) : nullptr;
    CodeTreeItem *target = itemAtPos(pos);
    if (!m_book || !m_book->canDrop(dragged, target, UserRights))
        return false;
    m_book->drop(dragged, target);
    // The new parent is expanded so that the moved item is visible when it is selected.
    if (dragged->Parent)
        expand(m_book->indexOf(dragged->Parent));
    selectItem(dragged);
    return true;
}

void TCodeTree::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QMimeData *data = event->mimeData();
    bool accepted = false;
    if (isTreeDrag(data, event->source())) {
        // A failure inside the drop leaves the tree as it was: the drag does nothing.
        RunQuietly([&] {
            bool ok = false;
            const int dragged = data->data(MimeType).toInt(&ok);
            accepted = ok && dropFromTree(dragged, pos);
        });
        if (accepted) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
            emit itemsMoved();
            return;
        }
    } else if (acceptsDrag(data, event->source(), pos)) {
        event->acceptProposedAction();
        // acceptsDrag has just confirmed a code at pos, so the emitted index is that code's.
        emit foreignDropped(m_book->absoluteIndex(itemAtPos(pos)), data);
        return;
    }
    event->ignore();
}

void TCodeTree::keyPressEvent(QKeyEvent *event)
{
    // Only Shift, Ctrl, Alt and Meta count, so keypad keys still qualify. Ctrl must be the only
    // one of them held, so Ctrl+Shift+F goes to the view.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::ControlModifier) {
        // Ctrl+Delete is consumed even with no selection; the signal is sent only when an item is
        // selected.
        if (event->key() == Qt::Key_Delete) {
            if (selectedItem())
                emit deleteRequested();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_F) {
            emit findRequested();
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

TFindCodeDlg::TFindCodeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindCode"));
    // Modeless, so the tree stays usable while the dialog is open.
    setModal(false);
    auto *lay = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_label = new QLabel(this);
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    m_label->setBuddy(FindText);
    row->addWidget(m_label);
    row->addWidget(FindText, 1);
    lay->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FindNextBtn = new QPushButton(this);
    FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
    FindNextBtn->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(FindNextBtn);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    // The dialog does no search itself: Find Next only emits find, and whoever listens reads
    // findText.
    connect(FindNextBtn, &QPushButton::clicked, this, &TFindCodeDlg::find);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    retranslateUi();
}

QString TFindCodeDlg::findText() const
{
    return FindText->text();
}

void TFindCodeDlg::retranslateUi()
{
    setWindowTitle(tr("Find"));
    m_label->setText(tr("Fi&nd what:"));
    FindNextBtn->setText(tr("&Find Next"));
    m_cancel->setText(tr("Cancel"));
}

void TFindCodeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

} // namespace corvanel
