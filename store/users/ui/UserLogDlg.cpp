/*
 * Builds the log-on window and checks a name and password against the coder list read from the
 * project settings file. FormActivate does the reading: on show, on each activation, and from
 * OkBtnClick when nothing is loaded. FormDeactivate drops the entries. m_loaded stops a second
 * read while loaded, and m_reading stops the error box's re-activation from reading again.
 * Depending on the list's fromList flag, the name is either typed into UserName or picked from
 * UserList; a pick copies the name into UserName and may log on at once.
 */
#include "store/users/ui/UserLogDlg.h"

#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/base/ui/DialogButtons.h"
#include "store/users/ui/UserTextValidator.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvanel
{

TUserLogDlg::TUserLogDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UserLogDlg"));
    UserList = new QComboBox(this);
    UserList->setObjectName(QStringLiteral("UserList"));
    UserList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    UserName = new QLineEdit(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setValidator(new UserTextValidator(true, Password));

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(UserName);
    nameRow->addWidget(UserList);
    auto *form = new QFormLayout;
    form->addRow(m_nameLabel = new QLabel(this), nameRow);
    form->addRow(m_passwordLabel = new QLabel(this), Password);

    auto *buttons =
        MakeOkCancelRow(this, OkBtn, QStringLiteral("OkBtn"), CancelBtn, QStringLiteral("CancelBtn"));
    OkBtn->setDefault(true); // Enter in the boxes runs OK
    // With auto-default off, focusing Cancel does not make it the button that Enter presses.
    CancelBtn->setAutoDefault(false);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    // The list stays hidden until FormActivate knows whether the project offers it.
    UserList->hide();
    connect(OkBtn, &QPushButton::clicked, this, &TUserLogDlg::OkBtnClick);
    connect(UserList, &QComboBox::currentIndexChanged, this, &TUserLogDlg::UserListChange);
    retranslateUi();
    // The window gets a fixed starting width of 320 and the layout's natural height.
    resize(320, sizeHint().height());
}

void TUserLogDlg::retranslateUi()
{
    setWindowTitle(tr("Name and password"));
    m_nameLabel->setText(tr("User name:"));
    m_passwordLabel->setText(tr("Password:"));
    OkBtn->setText(tr("Ok"));
    CancelBtn->setText(tr("Cancel"));
}

QString TUserLogDlg::settingsFile() const
{
    // Without an explicit path, this falls back to ProjectCompanion with the lpj extension.
    return m_lpjPath.isEmpty() ? ProjectCompanion(QStringLiteral("lpj")) : m_lpjPath;
}

void TUserLogDlg::changeEvent(QEvent *event)
{
    // Activation changes drive reading and dropping the list, so it is read again each time the
    // window regains activation.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    else if (event->type() == QEvent::ActivationChange)
        isActiveWindow() ? FormActivate() : FormDeactivate();
    QDialog::changeEvent(event);
}

void TUserLogDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Whichever of show and activation comes first does the read; the other returns early on
    // m_loaded.
    FormActivate();
}

void TUserLogDlg::FormActivate()
{
    // The error box below deactivates the window and activates it again when it closes; that
    // activation must not read (and fail, and show the box) once more.
    if (m_loaded || m_reading)
        return;
    // If ReadCoderList throws, list keeps its default value. m_loaded is still set, so the failure
    // is not retried until the next deactivation.
    CoderList list;
    m_reading = true;
    try {
        list = ReadCoderList(settingsFile(), ReadSecuritySettings().scrambleKey);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    }
    m_reading = false;
    m_entries = std::move(list.entries);
    m_loaded = true;

    // Refill the list, keeping the name already chosen.
    const QSignalBlocker block(UserList);
    UserList->clear();
    // chosen is the first entry whose name equals a non-empty UserName. With none, index -1 leaves
    // the list without a selection.
    int chosen = -1;
    for (int k = 0; k < int(m_entries.size()); ++k) {
        UserList->addItem(m_entries[k].name);
        if (chosen < 0 && !UserName->text().isEmpty() && m_entries[k].name == UserName->text())
            chosen = k;
    }
    UserList->setCurrentIndex(chosen);
    UserList->setVisible(list.fromList);
    UserName->setVisible(!list.fromList);
    // The layout is redone at once because one of the two name widgets has just been shown and the
    // other hidden.
    layout()->activate();
}

void TUserLogDlg::FormDeactivate()
{
    m_entries.clear();
    m_loaded = false;
}

void TUserLogDlg::UserListChange(int index)
{
    // Clearing the list or having no selection gives index -1, which is ignored.
    if (index < 0 || index >= int(m_entries.size()))
        return;
    UserName->setText(m_entries[index].name);
    // An entry with an empty stored password logs on as soon as it is chosen.
    if (m_entries[index].password.isEmpty())
        OkBtnClick(); // no password to ask for
    else
        Password->setFocus();
}

void TUserLogDlg::OkBtnClick()
{
    UserName->setText(TrimSpaces(UserName->text()));
    Password->setText(TrimSpaces(Password->text()));
    // If a deactivation dropped the entries, they are read again so the check is not made against
    // an empty list.
    if (!m_loaded)
        FormActivate();
    const LogonOutcome out =
        CheckLogon(m_entries, UserName->text(), Password->text(), ReadSecuritySettings().masterPassword);
    switch (out.result) {
    case LogonResult::UnknownUser:
        ShowErrorBox(tr("User does not exists!"));
        return;
    case LogonResult::InvalidPassword:
        ShowErrorBox(tr("Invalid password!"));
        return;
    case LogonResult::Accepted:
        LogonName = out.name;
        LogonRights = out.rights;
        accept();
        return;
    }
}

} // namespace corvanel
