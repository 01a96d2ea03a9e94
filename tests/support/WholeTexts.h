#pragma once
// Which texts of a window are cut: every shown button, check box, label and the choice shown by
// every drop-down list whose room is
// narrower than its text needs (its size hint, or for a label the text's width), or that its
// window or a parent cuts off. Returns "name: text (room/needed)" for each, empty when every
// text is whole.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegion>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace testutil
{

inline QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    const auto report = [&cut](QWidget *w, const QString &text, int room, int needed) {
        if (room < needed)
            cut << QStringLiteral("%1: \"%2\" (%3/%4)").arg(w->objectName(), text).arg(room).arg(needed);
    };
    // The width a widget really shows: its own, less what its parents and window cut off.
    const auto shownWidth = [](QWidget *w) {
        QRect r = w->rect();
        for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
            r.translate(p->pos());
            r = r.intersected(p->parentWidget()->rect());
        }
        return r.width();
    };
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        const int needed = b->sizeHint().width();
        report(b, b->text(), std::min(b->width(), shownWidth(b)), needed);
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->wordWrap())
            continue;
        QString text = l->text();
        if (Qt::mightBeRichText(text)) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        int needed = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            needed =
                std::max(needed, l->fontMetrics().horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
        needed += 2 * l->margin() + 2 * l->frameWidth();
        if (l->indent() > 0)
            needed += l->indent();
        // Widgets laid over the label (such as a caption bar's buttons) end its room.
        int room = std::min(l->contentsRect().right() + 1, shownWidth(l));
        for (const QWidget *child : l->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(window))
                room = std::min(room, child->x());
        report(l, l->text(), room - l->contentsRect().left(), needed);
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (!g->isVisibleTo(window) || g->title().isEmpty())
            continue;
        report(g, g->title(), std::min(g->width(), shownWidth(g)),
               g->fontMetrics().horizontalAdvance(g->title()) + 2 * g->fontMetrics().averageCharWidth());
    }
    for (QComboBox *c : window->findChildren<QComboBox *>()) {
        if (!c->isVisibleTo(window) || c->isEditable() || c->currentText().isEmpty())
            continue;
        // What a list holding only that choice asks for, measured by the list itself.
        QComboBox measure;
        measure.setFont(c->font());
        measure.setStyle(c->style());
        measure.setFrame(c->hasFrame());
        measure.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        measure.addItem(c->itemIcon(c->currentIndex()), c->currentText());
        measure.setIconSize(c->iconSize());
        const int needed = measure.sizeHint().width();
        report(c, c->currentText(), std::min(c->width(), shownWidth(c)), needed);
    }
    return cut;
}

} // namespace testutil
