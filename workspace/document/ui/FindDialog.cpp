#include "workspace/document/ui/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvanel
{

TFindDialog::TFindDialog(bool withReplace, QWidget *parent) : QDialog(parent)
{
    setObjectName(withReplace ? QStringLiteral("FindDialog") : QStringLiteral("FindDialog2"));
    setWindowTitle(withReplace ? tr("Replace") : tr("Find"));
    setModal(false);

    auto *grid = new QGridLayout;
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    auto *findLabel = new QLabel(tr("Fi&nd what:"), this);
    findLabel->setBuddy(FindEdit);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindEdit, 0, 1);
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    auto *replaceLabel = new QLabel(tr("Re&place with:"), this);
    replaceLabel->setBuddy(ReplaceEdit);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1);
    replaceLabel->setVisible(withReplace);
    ReplaceEdit->setVisible(withReplace);

    WholeWord = new QCheckBox(tr("Match &whole word only"), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    MatchCase = new QCheckBox(tr("Match &case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    auto *direction = new QGroupBox(tr("Direction"), this);
    UpBtn = new QRadioButton(tr("&Up"), direction);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    DownBtn = new QRadioButton(tr("&Down"), direction);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    DownBtn->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(UpBtn);
    dirLayout->addWidget(DownBtn);
    direction->setVisible(!withReplace);
    auto *options = new QHBoxLayout;
    auto *checks = new QVBoxLayout;
    checks->addWidget(WholeWord);
    checks->addWidget(MatchCase);
    options->addLayout(checks);
    options->addWidget(direction);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(options);
    left->addStretch();

    auto *buttons = new QVBoxLayout;
    FindBtn = new QPushButton(tr("&Find Next"), this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setDefault(true);
    ReplaceBtn = new QPushButton(tr("&Replace"), this);
    ReplaceBtn->setObjectName(QStringLiteral("ReplaceBtn"));
    ReplaceAllBtn = new QPushButton(tr("Replace &All"), this);
    ReplaceAllBtn->setObjectName(QStringLiteral("ReplaceAllBtn"));
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    ReplaceBtn->setVisible(withReplace);
    ReplaceAllBtn->setVisible(withReplace);
    buttons->addWidget(FindBtn);
    buttons->addWidget(ReplaceBtn);
    buttons->addWidget(ReplaceAllBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(FindBtn, &QPushButton::clicked, this, &TFindDialog::find);
    connect(ReplaceBtn, &QPushButton::clicked, this, &TFindDialog::replace);
    connect(ReplaceAllBtn, &QPushButton::clicked, this, &TFindDialog::replaceAll);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(FindEdit, &QLineEdit::textChanged, this, &TFindDialog::updateButtons);
    updateButtons();
}

QString TFindDialog::findText() const
{
    return FindEdit->text();
}

void TFindDialog::setFindText(const QString &text)
{
    FindEdit->setText(text);
}

QString TFindDialog::replaceText() const
{
    return ReplaceEdit->text();
}

bool TFindDialog::wholeWord() const
{
    return WholeWord->isChecked();
}

bool TFindDialog::matchCase() const
{
    return MatchCase->isChecked();
}

bool TFindDialog::down() const
{
    return DownBtn->isChecked();
}

void TFindDialog::setDown(bool down)
{
    (down ? DownBtn : UpBtn)->setChecked(true);
}

void TFindDialog::updateButtons()
{
    const bool any = !FindEdit->text().isEmpty();
    FindBtn->setEnabled(any);
    ReplaceBtn->setEnabled(any);
    ReplaceAllBtn->setEnabled(any);
}

} // namespace corvanel
