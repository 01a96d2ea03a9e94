/*
 * Builds the two-list window for choosing variables to delete. Names are moved between SrcList and
 * DstList with the arrow buttons. The caller fills the lists and reads DstList through names()
 * after the window is accepted. An event filter and the selection signals keep at most one list's
 * selection relevant, and enable only the arrow that can act on it.
 */
#include "workspace/variables/ui/DelVarDlg.h"

#include "store/base/ui/LanguageTexts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

TDelVarDlg::TDelVarDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DelVarDlg"));
    SrcList = new QListWidget(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    DstList = new QListWidget(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    // Both lists allow multiple selection. The focus filter and the button update are attached to
    // each list.
    for (QListWidget *l : {SrcList, DstList}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->installEventFilter(this);
        connect(l, &QListWidget::itemSelectionChanged, this, &TDelVarDlg::updateButtons);
    }
    AddBtn = new QPushButton(QStringLiteral(">"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    RemoveBtn = new QPushButton(QStringLiteral("<"), this);
    RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *grid = new QGridLayout;
    auto *existingLabel = new QLabel(this);
    auto *deletedLabel = new QLabel(this);
    auto *texts = new LanguageTexts(this);
    // The window title, button captions and label texts are all set inside this one callback
    // handed to LanguageTexts.
    texts->add([this, existingLabel, deletedLabel] {
        setWindowTitle(tr("Delete variables"));
        OKBtn->setText(tr("OK"));
        CancelBtn->setText(tr("Cancel"));
        existingLabel->setText(tr("Existing variables:"));
        deletedLabel->setText(tr("Variables to delete:"));
    });
    grid->addWidget(existingLabel, 0, 0);
    grid->addWidget(deletedLabel, 0, 2);
    grid->addWidget(SrcList, 1, 0);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(AddBtn);
    middle->addWidget(RemoveBtn);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(DstList, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(AddBtn, &QPushButton::clicked, this, [this] { move(SrcList, DstList); });
    connect(RemoveBtn, &QPushButton::clicked, this, [this] { move(DstList, SrcList); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Both lists start with no selection, so both arrows start disabled.
    updateButtons();
}

// Static, so the caller can read DstList (or SrcList) after the dialog has closed.
QStringList TDelVarDlg::names(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

bool TDelVarDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Entering one list clears the other's selection.
    if (event->type() == QEvent::FocusIn) {
        if (watched == SrcList)
            DstList->clearSelection();
        else if (watched == DstList)
            SrcList->clearSelection();
    }
    return QDialog::eventFilter(watched, event);
}

void TDelVarDlg::move(QListWidget *from, QListWidget *to)
{
    // The selected rows are collected in ascending order.
    std::vector<int> rows;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected())
            rows.push_back(i);
    if (rows.empty())
        return;
    const int first = rows.front();
    // Items are taken from the highest row down, so the lower row numbers stay valid. For example,
    // with rows 1 and 3 selected, row 3 is taken first, and the target gets the old row 3 and then
    // the old row 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        to->addItem(from->takeItem(*it));
    from->clearSelection();
    to->clearSelection();
    if (from->count() > 0) {
        // The selection is put back near the first moved row, limited to the last row. For
        // example, from five items with rows 1 and 3 moved, three remain and row 1, formerly row
        // 2, is selected.
        const int at = std::min(first, from->count() - 1);
        from->setCurrentRow(at);
        from->item(at)->setSelected(true);
        from->setFocus();
    }
    updateButtons();
}

void TDelVarDlg::updateButtons()
{
    AddBtn->setEnabled(!SrcList->selectedItems().isEmpty());
    RemoveBtn->setEnabled(!DstList->selectedItems().isEmpty());
}

} // namespace corvanel
