/*
 * Shows the program's message boxes, questions, file and folder choosers and a one-line text
 * prompt through Qt's standard dialogs. Each dialog is parented to the currently active window,
 * and the message boxes and questions are titled with the application display name. Messages all
 * pass through one plain-text box. Questions turn Qt's button results into a bool or a -1/0/1
 * code, and the file and folder prompts hand back Qt's chosen path unchanged.
 */
#include "store/ui/WidgetPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace corvanel
{

namespace
{
QWidget *parentWindow()
{
    // Null when no window of the application is active; the dialogs then open as top-level
    // windows.
    return QApplication::activeWindow();
}
QString title()
{
    // An empty display name falls back to a fixed product title, so no box ever opens with a blank
    // title.
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Corvanel")
                                                            : QApplication::applicationDisplayName();
}

// Messages are plain text: a text from outside (a file, a server) shown in one can never
// become markup or a link.
void showPlain(QMessageBox::Icon icon, const QString &message)
{
    QMessageBox box(icon, title(), message, QMessageBox::Ok, parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void WidgetPrompts::errorBox(const QString &message)
{
    // The beep sounds before the modal box opens, marking the message as an error before it is
    // read.
    QApplication::beep();
    showPlain(QMessageBox::Critical, message);
}

void WidgetPrompts::messageBox(const QString &message)
{
    showPlain(QMessageBox::Information, message);
}

bool WidgetPrompts::confirmYesNo(const QString &message)
{
    // No is the default button, so pressing Enter without choosing refuses.
    return QMessageBox::question(parentWindow(), title(), message, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int WidgetPrompts::confirmYesNoCancel(const QString &message)
{
    const auto b =
        QMessageBox::question(parentWindow(), title(), message,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    // Yes gives 1 and No gives 0. Any other answer, including Cancel (the default button), gives
    // -1.
    return b == QMessageBox::Yes ? 1 : b == QMessageBox::No ? 0 : -1;
}

QString WidgetPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    // Qt returns an empty string when the user cancels, so callers must treat an empty result as
    // no choice.
    return QFileDialog::getOpenFileName(parentWindow(), caption, folder, filter);
}

QString WidgetPrompts::saveFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, folder, filter);
}

QString WidgetPrompts::folderName(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption, folder);
}

bool WidgetPrompts::inputText(const QString &caption, const QString &label, QString &value)
{
    bool ok = false;
    // value seeds the box and is overwritten only when the user confirms, so a cancel leaves the
    // caller's text as it was.
    const QString v = QInputDialog::getText(parentWindow(), caption, label, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace corvanel
