/*
 * Typed printable characters without Ctrl pass through the rules' Filter, which may change or
 * refuse them; on focus loss OnLeave may rewrite the text, and a requested beep is counted and
 * sounded.
 */
#include "analysis/controls/ui/NumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

namespace corvanel
{

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    m_rules.decimalSeparator = QLocale().decimalPoint().at(0);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Editing and moving keys keep their meaning; typed characters go through the rules.
    if (typed.size() != 1 || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier))
        return QLineEdit::keyPressEvent(event);
    QString rest = text();
    // Filter sees the text the character will join: the selection it replaces is taken out first.
    if (hasSelectedText())
        rest.remove(selectionStart(), selectedText().size());
    const QChar c = m_rules.Filter(typed.at(0), rest);
    if (c.isNull())
        return;
    insert(QString(c));
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    bool beep = false;
    const QString now = m_rules.OnLeave(text(), beep);
    if (beep) {
        ++m_beeps;
        QApplication::beep();
    }
    if (now != text())
        setText(now);
    QLineEdit::focusOutEvent(event);
}

} // namespace corvanel
