/*
 * Builds the user window's widgets and layout, fills the colour box from a fixed table of named
 * colours, and checks the typed name and passwords when OK is pressed. Before showing the window,
 * the caller fills it with setUser and setOtherNames. After acceptance, it reads passwordChanged,
 * password and colour. Each colour number is stored as item data, so colour() and setColour() work
 * through currentData and findData rather than item positions. Item texts are set only in
 * retranslateUi, which expects the first items to follow StandardColours in order and any later
 * items to be custom colours.
 */
#include "store/users/ui/NewUserDlg.h"

#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/base/ui/DialogButtons.h"
#include "store/users/Users.h"
#include "store/users/ui/UserTextValidator.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// Stands in both password boxes for a stored password that stays; "%" cannot be typed there.
const QString KeepMarker = QStringLiteral("%%%%%%%%");

// The name is a translation source marked under the dialog's context, so retranslateUi can pass it
// to tr(). The number becomes the combo item's data.
struct NamedColour {
    const char *name;
    int number;
};

// The order here is the order of the combo's first items. Both fillColours and retranslateUi walk
// this table by position, so an added or moved entry shifts both in step.
const NamedColour StandardColours[] = {
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Black"), 0},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Maroon"), 128},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Green"), 32768},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Olive"), 32896},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Navy"), 8388608},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Purple"), 8388736},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Teal"), 8421376},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Gray"), 8421504},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Silver"), 12632256},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Red"), 255},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Lime"), 65280},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Yellow"), 65535},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Blue"), 16711680},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Fuchsia"), 16711935},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "Aqua"), 16776960},
    {QT_TRANSLATE_NOOP("corvanel::TNewUserDlg", "White"), 16777215},
};

// Makes a 16 by 12 icon filled with the colour that ColorFromNumber gives for the number.
QIcon swatch(int number)
{
    QPixmap pm(16, 12);
    pm.fill(ColorFromNumber(number));
    return QIcon(pm);
}

// Both password boxes get hidden echo and a capitals-forcing validator whose pass-through text is
// KeepMarker. Because of that, setUser can put the marker in without it being filtered or
// upper-cased.
QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setEchoMode(QLineEdit::Password);
    auto *v = new UserTextValidator(true, box);
    v->setPassThrough(KeepMarker);
    box->setValidator(v);
    return box;
}

} // namespace

// fillColours must run before retranslateUi, which only renames existing items. The final
// setColour(255) selects the Red entry as the default for a new user.
TNewUserDlg::TNewUserDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewUserDlg"));
    UserName = new QLineEdit(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setValidator(new UserTextValidator(false, UserName));
    Password1 = passwordBox(this, "Password1");
    Password2 = passwordBox(this, "Password2");
    CodeColor = new QComboBox(this);
    CodeColor->setObjectName(QStringLiteral("CodeColor"));
    fillColours();

    auto *form = new QFormLayout;
    form->addRow(m_nameLabel = new QLabel(this), UserName);
    form->addRow(m_passwordLabel = new QLabel(this), Password1);
    form->addRow(m_againLabel = new QLabel(this), Password2);
    form->addRow(m_colourLabel = new QLabel(this), CodeColor);

    // This sets both button members, which are used right below by setDefault and connect, so it
    // has to come first.
    auto *buttons = MakeOkCancelRow(this, ElPopupButton1, QStringLiteral("ElPopupButton1"), ElPopupButton2,
                                    QStringLiteral("ElPopupButton2"));
    ElPopupButton1->setDefault(true);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    // OK does not accept by itself; ElPopupButton1Click decides whether to accept.
    connect(ElPopupButton1, &QPushButton::clicked, this, &TNewUserDlg::ElPopupButton1Click);
    retranslateUi();
    setColour(255);
}

void TNewUserDlg::retranslateUi()
{
    setWindowTitle(tr("Name and password"));
    m_nameLabel->setText(tr("User name:"));
    m_passwordLabel->setText(tr("Password:"));
    m_againLabel->setText(tr("Password again:"));
    m_colourLabel->setText(tr("Color of coding:"));
    ElPopupButton1->setText(tr("Ok"));
    ElPopupButton2->setText(tr("Cancel"));
    // Items past the standard ones are custom colours added by setColour, and all of them get the
    // translated Custom label.
    int i = 0;
    for (const NamedColour &c : StandardColours)
        CodeColor->setItemText(i++, tr(c.name));
    for (; i < CodeColor->count(); ++i)
        CodeColor->setItemText(i, tr("Custom"));
}

// On a language switch, every text is set again before the base class handles the event.
void TNewUserDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TNewUserDlg::fillColours()
{
    for (const NamedColour &c : StandardColours)
        CodeColor->addItem(swatch(c.number), QString(), c.number);
}

// For a row with a stored password, both boxes get KeepMarker, so passwordChanged stays false
// until either box is edited. A row without one gets empty boxes, which passwordChanged reports as
// changed because an empty text differs from the marker.
void TNewUserDlg::setUser(const QString &name, bool hasPassword, int colour)
{
    UserName->setText(name);
    Password1->setText(hasPassword ? KeepMarker : QString());
    Password2->setText(hasPassword ? KeepMarker : QString());
    setColour(colour);
}

bool TNewUserDlg::passwordChanged() const
{
    // Any edit to either box counts, including clearing both. In that case password() returns an
    // empty text.
    return Password1->text() != KeepMarker || Password2->text() != KeepMarker;
}

QString TNewUserDlg::password() const
{
    return Password1->text();
}

int TNewUserDlg::colour() const
{
    return CodeColor->currentData().toInt();
}

void TNewUserDlg::setColour(int colour)
{
    if (colour < 0)
        colour = 0; // system colour numbers have no swatch; black, as for an empty colour
    // setColour(128) finds the Maroon item. A number not in the table, such as 100, adds a Custom
    // item at the end, and a later call with the same number finds that item instead of adding
    // another.
    int index = CodeColor->findData(colour);
    if (index < 0) {
        // A stored colour outside the standard ones is offered as it is, so that editing the
        // user's name or password keeps it.
        CodeColor->addItem(swatch(colour), tr("Custom"), colour);
        index = CodeColor->count() - 1;
    }
    CodeColor->setCurrentIndex(index);
}

void TNewUserDlg::ElPopupButton1Click()
{
    // The trimmed name is written back first, so the check and the caller both see the same text.
    UserName->setText(TrimSpaces(UserName->text()));
    // m_otherNames leaves out the edited row, so keeping a row's own name passes. On any failure
    // an error box is shown and the dialog stays open.
    switch (ValidateUser(UserName->text(), Password1->text(), Password2->text(), m_otherNames)) {
    case UserCheck::PasswordsDiffer:
        ShowErrorBox(tr("Passwords not identical"));
        return;
    case UserCheck::NameEmpty:
        ShowErrorBox(tr("User name cannot be left blank"));
        return;
    case UserCheck::NameExists:
        ShowErrorBox(tr("User name already exists"));
        return;
    case UserCheck::Passed:
        accept();
        return;
    }
}

} // namespace corvanel
