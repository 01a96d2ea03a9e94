/*
 * Implements the code picker, a tool window kept on top that shows a copy of a codebook in a tree
 * view. LoadItems puts it in check mode: it copies the tree as checkable, ticks the names of a
 * check list and places the picker just below that list. ReadTree puts it in target mode for one
 * source code: the copy is not checkable, OK waits for a valid selection, and the window is sized
 * to the tree and centred. Both modes keep their placement and mode in the global Pick* and
 * Picker* variables, which FormShow applies each time the dialog is shown.
 */
#include "workspace/codebook/ui/SelectTreeForm.h"

#include "store/base/Prompts.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvanel
{

// Shared with the picker's callers: LoadItems clears both mode flags, and ReadTree sets exactly
// one of them together with PickSourceIndex.
bool PickMergeMode = false;
bool PickRecodeMode = false;
int PickSourceIndex = -1;
int PickerTop = 0;
int PickerLeft = 0;
int PickerWidth = 300;
TSelectTreeForm *SelectTreeForm = nullptr;

namespace
{

// Takes the widget's screen, or else the primary screen; when neither exists, a fixed 1024 by 768
// rectangle stands in so the size and placement sums still have numbers to work with.
QRect screenRect(const QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TSelectTreeForm::TSelectTreeForm(const CodeBook *source, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_source(source)
{
    // Registers this dialog as the live picker; the destructor clears the pointer only while it
    // still points here, so a newer picker stays registered.
    SelectTreeForm = this;
    setObjectName(QStringLiteral("SelectTreeForm"));
    setSizeGripEnabled(true);
    // The copy is owned by the dialog. It starts checkable, so check mode works without any call
    // that switches modes first.
    Items = new CodeBook(this);
    Items->setCheckable(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    CodeList = new QTreeView(this);
    CodeList->setObjectName(QStringLiteral("CodeList"));
    CodeList->setHeaderHidden(true);
    CodeList->setUniformRowHeights(true);
    CodeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont f = CodeList->font();
    f.setBold(true);
    CodeList->setFont(f);
    CodeList->setModel(Items);
    lay->addWidget(CodeList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    lay->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TSelectTreeForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CodeList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TSelectTreeForm::selectionChanged);
    connect(CodeList, &QTreeView::doubleClicked, this, &TSelectTreeForm::CodeListDblClick);
    showTitle();
    OkBtn->setText(tr("&Ok"));
    CancelBtn->setText(tr("Cancel"));
    // The starting width is whatever PickerWidth holds, which may be the width of the check list
    // from the last LoadItems.
    resize(PickerWidth, 300);
}

TSelectTreeForm::~TSelectTreeForm()
{
    if (SelectTreeForm == this)
        SelectTreeForm = nullptr;
}

void TSelectTreeForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        OkBtn->setText(tr("&Ok"));
        CancelBtn->setText(tr("Cancel"));
        showTitle();
    }
    QDialog::changeEvent(event);
}

void TSelectTreeForm::showTitle()
{
    // The caption is rebuilt from m_title and m_titleCode rather than from stored text, so a
    // language change translates it again.
    switch (m_title) {
    case Title::Selection:
        setWindowTitle(tr("Code selection"));
        break;
    case Title::MergeInto:
        setWindowTitle(tr("Merge %1 into...").arg(m_titleCode));
        break;
    case Title::ChangeTo:
        setWindowTitle(tr("Change from %1 to...").arg(m_titleCode));
        break;
    }
}

const CodeBook *TSelectTreeForm::source() const
{
    // A null source is resolved to ProjectCodeBook on every copy, so each load sees the project's
    // current codebook.
    if (m_source)
        return m_source;
    return ProjectCodeBook;
}

void TSelectTreeForm::copyTree()
{
    // Every load starts from a fresh copy, so ticks and selections from an earlier use do not
    // carry over; with no codebook at all the tree is emptied.
    if (const CodeBook *book = source())
        Items->copyFrom(*book);
    else
        Items->clear();
}

// ---- check mode ----

void TSelectTreeForm::LoadItems(TCheckListEdit *edit)
{
    // The list's rectangle is taken in global coordinates, because the picker is a top-level
    // window placed on the screen.
    const QRect rect(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    LoadItems(edit->itemTexts(), edit->checkStates(), rect);
}

void TSelectTreeForm::LoadItems(const QStringList &names, const QList<bool> &checked,
                                const QRect &listOnScreen)
{
    PickMergeMode = false;
    PickRecodeMode = false;
    // The picker opens at the list's bottom edge, with the same left side and width: a list at y
    // 100 that is 20 high gives a picker top of 120.
    PickerTop = listOnScreen.top() + listOnScreen.height();
    PickerLeft = listOnScreen.left();
    PickerWidth = listOnScreen.width();
    Items->setCheckable(true);
    copyTree();
    Items->loadPicks(names, checked);
    CodeList->expandAll();
    // In check mode OK is always enabled, because selectionChanged returns early when neither
    // target flag is set.
    OkBtn->setEnabled(true);
}

void TSelectTreeForm::SaveItems(TCheckListEdit *edit) const
{
    // The check states come back in the order of the edit's own item texts.
    edit->setCheckStates(SaveItems(edit->itemTexts()));
}

QList<bool> TSelectTreeForm::SaveItems(const QStringList &names) const
{
    return Items->savePicks(names);
}

// ---- target mode ----

void TSelectTreeForm::ReadTree(int index, bool merge)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Items->setCheckable(false);
    copyTree();
    // The source code is looked up in the copy at the same absolute index it has in the codebook
    // that was copied.
    const CodeTreeItem *sourceItem = Items->itemAt(index);
    const QString name = sourceItem ? sourceItem->Text.toUpper() : QString();
    m_title = merge ? Title::MergeInto : Title::ChangeTo;
    m_titleCode = name;
    showTitle();
    PickMergeMode = merge;
    PickRecodeMode = !merge;
    PickSourceIndex = index;
    // OK stays disabled until selectionChanged sees a valid target.
    OkBtn->setEnabled(false);
    PickerWidth = 300;
    CodeList->expandAll();

    // As tall as the whole tree, within 80% of the screen's height.
    const QRect screen = screenRect(this);
    // The row height is at least 1 so an empty tree still gives a usable sum. With 20-pixel rows
    // and 30 items the tree needs 605 pixels; the chrome adds the layout's height outside the tree
    // plus both frame edges, and the total is capped at 80% of the screen, 864 on a 1080-high
    // screen.
    const int rowHeight = qMax(1, CodeList->sizeHintForRow(0));
    const int treeHeight = rowHeight * Items->count() + 5;
    const int chrome =
        layout()->sizeHint().height() - CodeList->sizeHint().height() + 2 * CodeList->frameWidth();
    const int height = qMin(treeHeight + qMax(0, chrome), screen.height() * 8 / 10);
    resize(PickerWidth, height);
    // Centred on the screen, horizontally by the fixed 300-pixel width that PickerWidth was just
    // given.
    PickerTop = (screen.height() - height) / 2;
    PickerLeft = (screen.width() - 300) / 2;
    QApplication::restoreOverrideCursor();
}

CodeTreeItem *TSelectTreeForm::selectedItem() const
{
    const QModelIndexList rows = CodeList->selectionModel()->selectedRows();
    // Only the first selected row counts.
    return rows.isEmpty() ? nullptr : CodeBook::itemOf(rows.first());
}

int TSelectTreeForm::selectedIndex() const
{
    return Items->absoluteIndex(selectedItem());
}

void TSelectTreeForm::selectionChanged()
{
    if (!PickMergeMode && !PickRecodeMode)
        return;
    const CodeTreeItem *item = selectedItem();
    // A valid target is a code rather than a category, and never the code being merged or recoded
    // itself.
    OkBtn->setEnabled(item && item->IsCode() && Items->absoluteIndex(item) != PickSourceIndex);
}

void TSelectTreeForm::OkBtnClick()
{
    // Check mode and recode mode accept at once; only a merge asks first.
    if (!PickMergeMode) {
        accept();
        return;
    }
    const CodeTreeItem *sourceItem = Items->itemAt(PickSourceIndex);
    const CodeTreeItem *target = selectedItem();
    const QString question = tr("Are you sure you want to merge %1 into %2")
                                 .arg(sourceItem ? sourceItem->Text.toUpper() : QString(),
                                      target ? target->Text.toUpper() : QString());
    // Answering no rejects the whole dialog instead of going back to the selection.
    if (ConfirmYesNo(question))
        accept();
    else
        reject();
}

void TSelectTreeForm::CodeListDblClick()
{
    // A double click follows the same rules as the OK button and does nothing in check mode.
    if ((PickMergeMode || PickRecodeMode) && OkBtn->isEnabled())
        OkBtnClick();
}

// ---- showing ----

void TSelectTreeForm::FormShow()
{
    const QRect screen = screenRect(this);
    int h = height();
    // The window is shortened when its bottom would come within 20 pixels of the screen's bottom,
    // to no less than 60: top 900, height 300 and a bottom of 1079 give a height of 159.
    if (PickerTop + h > screen.bottom() - 20)
        h = qMax(60, screen.bottom() - 20 - PickerTop);
    // The window is placed one pixel left of the stored left edge.
    setGeometry(PickerLeft - 1, PickerTop, PickerWidth, h);
}

void TSelectTreeForm::showEvent(QShowEvent *event)
{
    // The geometry is set before the base class shows the window, so it appears in its place
    // straight away.
    FormShow();
    QDialog::showEvent(event);
}

} // namespace corvanel
