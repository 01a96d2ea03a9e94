#pragma once
// Texts a window shows, for checking that a switch of the interface language reaches all of them.
// Each text is keyed by where it is shown (widget, property, index), so that the texts before and
// after a switch can be compared place by place. A text that stays the same is left over, unless
// the translations give it the same words in both languages, it holds no letter, or the test names
// it as data of the project (codes, variables, case names).

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>

namespace testutil
{

inline QString widgetPath(const QObject *o)
{
    QStringList parts;
    for (; o; o = o->parent()) {
        QString part = o->objectName();
        if (part.isEmpty() && o->parent())
            part = QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('#') +
                   QString::number(o->parent()->children().indexOf(const_cast<QObject *>(o)));
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

// The texts of the shown cells of a window's grids (tables, result grids, the rows of a new case),
// the first rows and columns of each: the grids keep their headings and their own words there.
inline void putGridCells(QWidget *window, QMap<QString, QString> &texts, int rows = 60, int columns = 12)
{
    for (auto *grid : window->findChildren<QTableView *>()) {
        const QAbstractItemModel *model = grid->model();
        if (!model)
            continue;
        const QString place = widgetPath(grid) + QStringLiteral(":cell[%1,%2]");
        for (int r = 0; r < std::min(rows, model->rowCount()); ++r)
            for (int c = 0; c < std::min(columns, model->columnCount()); ++c) {
                if (grid->isRowHidden(r) || grid->isColumnHidden(c))
                    continue;
                const QString text = model->index(r, c).data().toString();
                if (!text.isEmpty())
                    texts.insert(place.arg(r).arg(c), text);
            }
    }
}

// Caption, labels, buttons (text and tool tip), group titles, tabs, the choices of lists that
// cannot be typed in, column headers, the cells of grids, the first word of each document shown,
// menus and actions.
inline QMap<QString, QString> shownTextsByPlace(QWidget *window)
{
    QMap<QString, QString> texts;
    const auto put = [&](const QObject *o, const char *what, const QString &text, int index = -1) {
        if (text.isEmpty())
            return;
        QString key = widgetPath(o) + QLatin1Char(':') + QLatin1String(what);
        if (index >= 0)
            key += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        texts.insert(key, text);
    };
    put(window, "title", window->windowTitle());
    for (auto *w : window->findChildren<QLabel *>())
        put(w, "text", w->text());
    for (auto *w : window->findChildren<QAbstractButton *>()) {
        put(w, "text", w->text());
        put(w, "tip", w->toolTip());
    }
    for (auto *w : window->findChildren<QGroupBox *>())
        put(w, "title", w->title());
    for (auto *w : window->findChildren<QTabWidget *>())
        for (int i = 0; i < w->count(); ++i)
            put(w, "tab", w->tabText(i), i);
    for (auto *w : window->findChildren<QComboBox *>())
        if (!w->isEditable() && !qobject_cast<QFontComboBox *>(w))
            for (int i = 0; i < w->count(); ++i)
                put(w, "item", w->itemText(i), i);
    for (auto *w : window->findChildren<QTreeView *>())
        if (w->model())
            for (int c = 0; c < w->model()->columnCount(); ++c)
                put(w, "header", w->model()->headerData(c, Qt::Horizontal).toString(), c);
    putGridCells(window, texts);
    // The first word of each document shown: the heading of a report the program writes.
    for (auto *w : window->findChildren<QTextEdit *>()) {
        const QString text = w->document()->toPlainText().trimmed();
        put(w, "first word", text.section(QRegularExpression(QStringLiteral("\\s")), 0, 0));
    }
    for (auto *w : window->findChildren<QMenu *>())
        put(w, "title", w->title());
    for (auto *a : window->findChildren<QAction *>()) {
        if (a->isSeparator())
            continue;
        put(a, "text", a->text());
        put(a, "tip", a->toolTip());
    }
    return texts;
}

// The sources the translations give the same words in the other language ("Code", "z").
inline QSet<QString> textsAlikeInBothLanguages(const QString &tsPath)
{
    QSet<QString> alike;
    QFile file(tsPath);
    if (!file.open(QIODevice::ReadOnly))
        return alike;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && xml.readElementText() == source)
            alike.insert(source);
    }
    return alike;
}

// The places whose text did not change with the language, as "place: text".
inline QStringList textsLeftOver(const QMap<QString, QString> &before, const QMap<QString, QString> &after,
                                 const QSet<QString> &alike, const QStringList &data = {})
{
    QStringList left;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString &text = it.value();
        if (after.value(it.key()) != text)
            continue;
        bool letter = false;
        for (const QChar c : text)
            letter = letter || c.isLetter();
        QString bare = text;
        bare.remove(QLatin1Char('&'));
        if (!letter || alike.contains(text) || alike.contains(bare) || data.contains(text) ||
            data.contains(text.trimmed()))
            continue;
        left << it.key() + QStringLiteral(": ") + text;
    }
    return left;
}

} // namespace testutil
