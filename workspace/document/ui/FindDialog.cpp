/*
 * The find and replace window of the document pane: the constructor builds one layout for both
 * kinds and hides, per withReplace, either the replacement row and its two buttons or the
 * direction group. Every visible text is set through callbacks handed to LanguageTexts, never
 * directly. The buttons only emit the find, replace and replaceAll signals; the accessors read the
 * widgets' current state for whoever does the searching. updateButtons keeps the three search
 * buttons usable only while there is text to search for.
 */
#include "workspace/document/ui/FindDialog.h"

#include "store/base/ui/LanguageTexts.h"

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
    // The find window and the replace window get different object names, so each can be told apart
    // by name.
    setObjectName(withReplace ? QStringLiteral("FindDialog") : QStringLiteral("FindDialog2"));
    auto *texts = new LanguageTexts(this);
    texts->add([this, withReplace] { setWindowTitle(withReplace ? tr("Replace") : tr("Find")); });
    // Modeless, so the document stays usable while the window is open.
    setModal(false);

    auto *grid = new QGridLayout;
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    auto *findLabel = new QLabel(this);
    texts->add([findLabel] { findLabel->setText(tr("Fi&nd what:")); });
    findLabel->setBuddy(FindEdit);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindEdit, 0, 1);
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    auto *replaceLabel = new QLabel(this);
    texts->add([replaceLabel] { replaceLabel->setText(tr("Re&place with:")); });
    replaceLabel->setBuddy(ReplaceEdit);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1);
    // In the find window the replacement row stays in the grid but hidden, so replaceText()
    // returns whatever the hidden box holds, normally empty.
    replaceLabel->setVisible(withReplace);
    ReplaceEdit->setVisible(withReplace);

    WholeWord = new QCheckBox(this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    MatchCase = new QCheckBox(this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    auto *direction = new QGroupBox(this);
    // Both radio buttons share the group box as parent, so Qt keeps them exclusive: checking one
    // unchecks the other.
    UpBtn = new QRadioButton(direction);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    DownBtn = new QRadioButton(direction);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    // Down is the starting direction until setDown changes it.
    DownBtn->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(UpBtn);
    dirLayout->addWidget(DownBtn);
    // The replace window has no direction group, yet down() still reports DownBtn, which stays
    // checked unless setDown changed it.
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
    FindBtn = new QPushButton(this);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    // The default button, so Enter in the search box runs Find Next.
    FindBtn->setDefault(true);
    ReplaceBtn = new QPushButton(this);
    ReplaceBtn->setObjectName(QStringLiteral("ReplaceBtn"));
    ReplaceAllBtn = new QPushButton(this);
    ReplaceAllBtn->setObjectName(QStringLiteral("ReplaceAllBtn"));
    CancelBtn = new QPushButton(this);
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

    texts->add([this, direction] {
        WholeWord->setText(tr("Match &whole word only"));
        MatchCase->setText(tr("Match &case"));
        direction->setTitle(tr("Direction"));
        UpBtn->setText(tr("&Up"));
        DownBtn->setText(tr("&Down"));
        FindBtn->setText(tr("&Find Next"));
        ReplaceBtn->setText(tr("&Replace"));
        ReplaceAllBtn->setText(tr("Replace &All"));
        CancelBtn->setText(tr("Cancel"));
    });

    // Signal-to-signal connections: a click only re-emits the dialog's signal, and the connected
    // document commands do the work.
    connect(FindBtn, &QPushButton::clicked, this, &TFindDialog::find);
    connect(ReplaceBtn, &QPushButton::clicked, this, &TFindDialog::replace);
    connect(ReplaceAllBtn, &QPushButton::clicked, this, &TFindDialog::replaceAll);
    // Closes (hides) the modeless window; nothing already found or replaced is undone.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
    // Re-checked on each edit of the search text, and once right away so an empty box starts with
    // the buttons disabled.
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
    // Only an empty search text disables them; a single space already counts as text to search
    // for.
    const bool any = !FindEdit->text().isEmpty();
    FindBtn->setEnabled(any);
    ReplaceBtn->setEnabled(any);
    ReplaceAllBtn->setEnabled(any);
}

} // namespace corvanel
