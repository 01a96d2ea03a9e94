/*
 * Builds the small "New name:" window that RenameClick of the variable properties editor opens. It
 * limits and capitalizes what is typed, and it enables OK only while the name box is not empty.
 */
#include "workspace/variables/ui/SetNameDlg.h"

#include "store/base/ui/LanguageTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace corvanel
{

TSetNameDlg::TSetNameDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetNameDlg"));
    VarName = new QLineEdit(this);
    VarName->setObjectName(QStringLiteral("VarName"));
    // Ten characters at most, matching the validator's one letter followed by up to nine more.
    VarName->setMaxLength(10);
    // A letter first, then letters, digits and "_"; typed letters become capitals.
    VarName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9_]{0,9}")), VarName));
    // textEdited fires only on user typing, so the setText call here does not trigger this handler
    // again. The cursor is restored because setText moves it to the end.
    connect(VarName, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int at = VarName->cursorPosition();
            VarName->setText(upper);
            VarName->setCursorPosition(at);
        }
    });
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // An empty name is refused.
    connect(VarName, &QLineEdit::textChanged, this,
            [this](const QString &t) { OKBtn->setEnabled(!t.isEmpty()); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    auto *label = new QLabel(this);
    auto *texts = new LanguageTexts(this);
    texts->add([this, label] {
        label->setText(tr("New name:"));
        OKBtn->setText(tr("OK"));
        CancelBtn->setText(tr("Cancel"));
    });
    label->setBuddy(VarName);
    row->addWidget(label);
    row->addWidget(VarName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

} // namespace corvanel
