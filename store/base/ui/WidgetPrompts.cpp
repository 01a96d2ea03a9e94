/*
 * Implements the Prompts service with modal Qt dialogs, each parented to whatever window is active
 * when it opens and titled with the application's display name, or "Corvanel" when that name is
 * empty. Errors beep before their box. Information and error boxes go through one helper that
 * forces plain text. The file and folder choosers pass their arguments straight to QFileDialog.
 * The text prompt sizes its edit box from the value, the caption and the screen before it runs.
 */
#include "store/base/ui/WidgetPrompts.h"
#include "store/base/ui/FormState.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace corvanel
{

namespace
{
QWidget *parentWindow()
{
    // Can be nullptr when no window of the application has focus; the dialogs then open without a
    // parent.
    return QApplication::activeWindow();
}
QString title()
{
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

// The beep comes before the box, because exec() blocks until the box is closed.
void WidgetPrompts::errorBox(const QString &message)
{
    QApplication::beep();
    showPlain(QMessageBox::Critical, message);
}

void WidgetPrompts::messageBox(const QString &message)
{
    showPlain(QMessageBox::Information, message);
}

bool WidgetPrompts::confirmYesNo(const QString &message)
{
    // No is the default button, so pressing Enter without choosing answers no.
    return QMessageBox::question(parentWindow(), title(), message, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int WidgetPrompts::confirmYesNoCancel(const QString &message)
{
    const auto b =
        QMessageBox::question(parentWindow(), title(), message,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    // Yes gives 1 and No gives 0; Cancel, and any other way the box is closed, gives -1.
    return b == QMessageBox::Yes ? 1 : b == QMessageBox::No ? 0 : -1;
}

// Each chooser returns an empty string when the user cancels; callers tell a cancel from a choice
// by that alone.
QString WidgetPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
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
    // The dialog is built by hand rather than through QInputDialog::getText so that its edit box
    // can be widened before it is shown.
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    // Wide enough to show the whole value (a print title, a name) and the whole caption, within
    // three quarters of the screen.
    const QScreen *screen = parentWindow() ? parentWindow()->screen() : QGuiApplication::primaryScreen();
    // The upper bound is three quarters of the available screen width, for example 1440 pixels on
    // a 1920-pixel screen; with no screen at all it is 600.
    const int most = screen ? screen->availableGeometry().width() * 3 / 4 : 600;
    // findChild looks for the dialog's own line edit; if none is found, the dialog keeps its
    // default width.
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        // The value's pixel width plus two average characters of room; sizeFromContents then adds
        // the style's frame and padding around that text width.
        const int text =
            edit->fontMetrics().horizontalAdvance(value) + 2 * edit->fontMetrics().averageCharWidth();
        QStyleOptionFrame option;
        option.initFrom(edit);
        const int wanted =
            edit->style()
                ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit->height()), edit)
                .width();
        // The box's sides beside the text box.
        const int sides = 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 2;
        // The minimum width is the largest of the edit's own size hint, the width the value needs,
        // and the caption width less the dialog's side margins, capped at the screen limit.
        edit->setMinimumWidth(
            std::min(std::max({edit->sizeHint().width(), wanted, CaptionWidth(caption) - sides}), most));
    }
    // On cancel the function returns false and leaves value as it was passed in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

} // namespace corvanel
