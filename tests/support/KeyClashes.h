#pragma once
// Keys bound twice in one window. Qt fires neither of two enabled shortcuts that answer the same
// key where the focus is ("ambiguous shortcut"), so a key bound to two commands of a window is a
// dead key there. Two bindings can meet unless both hold only while the focus is in one of their
// own widgets (Qt::WidgetShortcut) and they share no widget.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

namespace testutil
{

struct KeyBinding {
    QString name; // the action's or shortcut's object name
    QKeySequence key;
    bool onWidgets = false; // only while the focus is in one of widgets
    QSet<const QWidget *> widgets;
    const QObject *owner = nullptr;
};

// The enabled bindings of a window's actions (those it owns and those its widgets carry) and
// shortcuts. An action hidden or disabled answers no key.
inline QList<KeyBinding> keyBindingsOf(QWidget *window)
{
    QList<KeyBinding> bindings;
    // The window's own: the windows it owns (a dialog over it) have their keys apart.
    const auto own = [window](const QObject *o) {
        const auto *w = qobject_cast<const QWidget *>(o);
        return w && w->window() == window;
    };
    QSet<QAction *> actions;
    for (QAction *a : window->findChildren<QAction *>())
        if (own(a->parent()))
            actions.insert(a);
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.append(window);
    for (QWidget *w : widgets)
        if (own(w))
            for (QAction *a : w->actions())
                actions.insert(a);
    for (QAction *a : actions) {
        if (!a->isEnabled() || !a->isVisible())
            continue;
        QSet<const QWidget *> on;
        for (QObject *o : a->associatedObjects())
            if (auto *w = qobject_cast<QWidget *>(o); w && !qobject_cast<QMenu *>(w) && w->window() == window)
                on.insert(w);
        const bool widgetOnly = a->shortcutContext() == Qt::WidgetShortcut;
        if (widgetOnly && on.isEmpty())
            continue; // carried by no widget of this window
        for (const QKeySequence &key : a->shortcuts())
            if (!key.isEmpty())
                bindings.append({a->objectName(), key, widgetOnly, on, a});
    }
    for (QShortcut *s : window->findChildren<QShortcut *>()) {
        if (!s->isEnabled() || !own(s->parent()))
            continue;
        const auto *parent = qobject_cast<const QWidget *>(s->parent());
        const bool widgetOnly = s->context() == Qt::WidgetShortcut && parent;
        for (const QKeySequence &key : s->keys())
            if (!key.isEmpty())
                bindings.append({s->objectName(), key, widgetOnly, {parent}, s});
    }
    return bindings;
}

// The keys of a window bound to two enabled commands that can meet, as "key: first, second".
inline QStringList keyClashes(QWidget *window)
{
    const QList<KeyBinding> bindings = keyBindingsOf(window);
    QStringList clashes;
    for (qsizetype i = 0; i < bindings.size(); ++i)
        for (qsizetype j = i + 1; j < bindings.size(); ++j) {
            const KeyBinding &a = bindings[i], &b = bindings[j];
            if (a.owner == b.owner || a.key != b.key)
                continue;
            if (a.onWidgets && b.onWidgets && !a.widgets.intersects(b.widgets))
                continue;
            clashes << QStringLiteral("%1: %2, %3").arg(a.key.toString(), a.name, b.name);
        }
    return clashes;
}

} // namespace testutil
