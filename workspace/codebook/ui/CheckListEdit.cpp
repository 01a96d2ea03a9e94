/*
 * Turns a combo box into a check list. Items live in the widget's own QStandardItemModel with
 * check boxes, and the read-only line edit shows the checked texts joined by ", " while no item is
 * kept current. Mouse releases on the popup's viewport are filtered so that a click toggles a
 * check instead of choosing a row. A single check change reaches updateText and checksChanged
 * through the model's itemChanged signal, while setCheckStates blocks those signals and emits
 * once.
 */
#include "workspace/codebook/ui/CheckListEdit.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace corvanel
{

TCheckListEdit::TCheckListEdit(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setEditable(true);
    lineEdit()->setReadOnly(true);
    // Mouse events of an item view arrive at its viewport, not the view itself, so the filter sits
    // there.
    view()->viewport()->installEventFilter(this);
    // The box shows the checked items, whatever item is current.
    connect(this, &QComboBox::currentIndexChanged, this, &TCheckListEdit::updateText);
    connect(m_model, &QStandardItemModel::itemChanged, this, [this] {
        updateText();
        emit checksChanged();
    });
}

void TCheckListEdit::addCheckItem(const QString &text, bool checked)
{
    auto *item = new QStandardItem(text);
    // Enabled and checkable but not selectable; a click toggles the check through eventFilter.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    m_model->appendRow(item);
    updateText();
}

void TCheckListEdit::clearItems()
{
    m_model->clear();
    updateText();
}

bool TCheckListEdit::isChecked(int index) const
{
    const QStandardItem *item = m_model->item(index);
    return item && item->checkState() == Qt::Checked;
}

void TCheckListEdit::setChecked(int index, bool checked)
{
    if (QStandardItem *item = m_model->item(index))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList TCheckListEdit::itemTexts() const
{
    QStringList out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        out.append(m_model->item(i)->text());
    return out;
}

QList<bool> TCheckListEdit::checkStates() const
{
    QList<bool> out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        out.append(isChecked(i));
    return out;
}

void TCheckListEdit::setCheckStates(const QList<bool> &states)
{
    // Blocking the model avoids one itemChanged per row. States are applied by position up to the
    // shorter list, so 3 items with states {true} change only the first.
    const QSignalBlocker block(m_model);
    for (int i = 0; i < m_model->rowCount() && i < states.size(); ++i)
        m_model->item(i)->setCheckState(states.at(i) ? Qt::Checked : Qt::Unchecked);
    updateText();
    emit checksChanged();
}

QStringList TCheckListEdit::checkedTexts() const
{
    QStringList out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (isChecked(i))
            out.append(m_model->item(i)->text());
    return out;
}

// setCurrentIndex(-1) re-enters this method through currentIndexChanged; the inner call finds -1
// and stops, so the recursion is one level deep.
void TCheckListEdit::updateText()
{
    // No item is current, so the box keeps the checked items' texts.
    if (currentIndex() != -1)
        setCurrentIndex(-1);
    lineEdit()->setText(checkedTexts().join(QStringLiteral(", ")));
}

void TCheckListEdit::hidePopup()
{
    QComboBox::hidePopup();
    updateText();
}

bool TCheckListEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = view()->indexAt(mouse->position().toPoint());
        // Releases outside any row give no item and fall through to the combo box's own handling.
        if (QStandardItem *item = m_model->itemFromIndex(index)) {
            // A click on an item ticks it and leaves the list open.
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace corvanel
