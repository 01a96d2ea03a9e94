/*
 * Lays out a layout's items left to right in rows that wrap when the width runs out, keeping each
 * item at its size hint. arrange does the work: heightForWidth calls it only to measure, and
 * setGeometry calls it to place the items. m_items holds the items in insertion order.
 * m_trailingFrom is the index from which items are right-aligned on the last row, and takeAt keeps
 * it in step. sizeHint asks for one row of everything, while minimumSize asks only for the largest
 * item, so the window can narrow until each button sits on a row of its own.
 */
#include "workspace/retrieval/ui/ButtonFlow.h"

#include <QWidget>

#include <algorithm>

namespace corvanel
{

ButtonFlow::ButtonFlow(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ButtonFlow::~ButtonFlow()
{
    // Each takeAt(0) shifts the rest down, and the loop ends on nullptr once the list is empty.
    // Only the layout items are deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ButtonFlow::addTrailingWidget(QWidget *widget)
{
    // Only the first trailing call sets the mark. Later trailing widgets are appended after it by
    // addWidget, so they count as trailing too.
    if (m_trailingFrom < 0)
        m_trailingFrom = int(m_items.size());
    addWidget(widget);
}

void ButtonFlow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int ButtonFlow::count() const
{
    return int(m_items.size());
}

QLayoutItem *ButtonFlow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *ButtonFlow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Removing an item before the mark shifts the trailing ones down by one. Removing the marked
    // item itself leaves the mark on the item that follows it.
    if (m_trailingFrom > index)
        --m_trailingFrom;
    return m_items.takeAt(index);
}

int ButtonFlow::heightForWidth(int width) const
{
    // Measures only: arrange reads just the rect's width, so the height of 0 does not matter.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize ButtonFlow::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ButtonFlow::sizeHint() const
{
    // All on one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // spacing() may be negative when unset, hence the clamp. Example: visible buttons 80, 100 and
    // 60 wide with spacing 6 give 240 + 2 × 6 = 252, plus the margins.
    return {width + std::max(0, shown - 1) * std::max(0, spacing()) + m.left() + m.right(),
            height + m.top() + m.bottom()};
}

void ButtonFlow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Lays the items out left to right at their size hints, a new row when the next one would not
// fit; the trailing items are pushed to the right of the last row. Returns the height used.
int ButtonFlow::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    struct Row {
        QList<QLayoutItem *> items;
        int width = 0, height = 0;
    };
    QList<Row> rows(1);
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items.at(i);
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        Row *row = &rows.last();
        const int needed = row->items.isEmpty() ? hint.width() : row->width + gap + hint.width();
        // A row's first item is always placed, even when it is wider than the area. Example with
        // width 200 and gap 6: 80 + 6 + 100 = 186 fits, but adding an item 60 wide makes 252,
        // which starts a new row.
        if (!row->items.isEmpty() && needed > area.width()) {
            rows.append(Row());
            row = &rows.last();
        }
        row->width = row->items.isEmpty() ? hint.width() : row->width + gap + hint.width();
        row->height = std::max(row->height, hint.height());
        row->items.append(item);
    }
    int y = area.top();
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = rows.at(r);
        if (apply) {
            int x = area.left();
            for (QLayoutItem *item : row.items) {
                const int index = int(m_items.indexOf(item));
                const QSize hint = item->sizeHint();
                if (m_trailingFrom >= 0 && index >= m_trailingFrom && r == rows.size() - 1) {
                    // From the first trailing item on, the rest of the row is right-aligned.
                    int rest = 0;
                    // rest is the width from this item to the row's end. Example: right edge 299
                    // with trailing items 90 and 70 and gap 6 gives rest 166 and x = 134. The max
                    // keeps x from moving left of the previous item.
                    for (int k = int(row.items.indexOf(item)); k < row.items.size(); ++k)
                        rest += row.items.at(k)->sizeHint().width() + (k > row.items.indexOf(item) ? gap : 0);
                    x = std::max(x, area.right() + 1 - rest);
                }
                item->setGeometry(
                    QRect(QPoint(x, y), QSize(std::min(hint.width(), area.width()), row.height)));
                x += hint.width() + gap;
            }
        }
        y += row.height + (r + 1 < rows.size() ? gap : 0);
    }
    const QMargins m = contentsMargins();
    // With no visible item there is one empty row of height 0, so only the margins are returned.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace corvanel
