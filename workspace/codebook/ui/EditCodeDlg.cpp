/*
 * Adds codes to the codebook or edits the selected one, in one dialog whose mode is fixed at
 * construction. In add mode Add and Close are shown, and the dialog stays open after each Add with
 * the name and description cleared for the next code. In edit mode OK and Cancel are shown, and OK
 * applies name, description, colour and category to the selected item, then closes. Initialize
 * loads the category names and the upper-cased code names and takes the tree's selection; the
 * checks in addCode and editCode read what it loaded. The colour box holds a custom entry at index
 * 0 and the named colours after it, and the colour in use is kept in LastCodeColor from one dialog
 * to the next.
 */
#include "workspace/codebook/ui/EditCodeDlg.h"

#include "platform/text/Cp1252.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/program/ProgramOptions.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace corvanel
{

// LastHue lives with the project state (store/project/CurrentProject), which reads and writes it.
qint32 LastCodeColor = 255;

namespace
{

struct NamedColor {
    const char *name;
    qint32 value;
};

// The colour box's named colours (colour values red + 256 * green + 65536 * blue).
const NamedColor NamedColors[] = {
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Maroon"), 0x000080},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Olive"), 0x008080},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Navy"), 0x800000},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Teal"), 0x808000},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Red"), 0x0000FF},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Yellow"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Blue"), 0xFF0000},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "Aqua"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("corvanel::TEditCodeDlg", "White"), 0xFFFFFF},
};

// The low byte is red, the next green and the third blue, and higher bits are dropped: 0x008080
// gives red 128, green 128, blue 0.
QColor toQColor(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The inverse of toQColor: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
qint32 fromQColor(const QColor &c)
{
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

// A 16 by 12 pixmap filled with the colour and framed in black; drawRect(0, 0, 15, 11) with a
// one-pixel pen draws exactly the outermost pixels.
QIcon swatch(qint32 value)
{
    QPixmap pm(16, 12);
    pm.fill(toQColor(value));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

// Refuses the keys that separate the parts of a coding's name.
class CodeNameValidator : public QValidator
{
  public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Invalid rejects the whole edit, so typed or pasted text holding even one refused key
        // leaves the field as it was.
        for (const QChar c : input)
            if (IsRefusedNameKey(c))
                return Invalid;
        return Acceptable;
    }
};

// Brings every line break to CRLF without doubling existing ones: "a\r\nb\nc" becomes "a\nb\nc"
// and then "a\r\nb\r\nc".
QString storedText(const QString &shown)
{
    QString t = shown;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

} // namespace

// Shared by both name checks of checkStorable. Its translation context is the dialog's, so the
// text is translated with the dialog's strings.
QString InvalidCodeNameMessage()
{
    return QCoreApplication::translate(
        "corvanel::TEditCodeDlg",
        "A code or category name cannot begin with \"[\" nor hold \"\\\", a tab, \":\", \"&\", \"%\", \"|\", "
        "\"\u00a6\" or characters that the project file cannot store.");
}

TEditCodeDlg::TEditCodeDlg(CodeBook *book, TCodeTree *tree, bool editingCode, QWidget *parent)
    : QDialog(parent), EditingCode(editingCode), m_book(book), m_tree(tree)
{
    setObjectName(QStringLiteral("EditCodeDlg"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CodeName = new QLineEdit(this);
    CodeName->setObjectName(QStringLiteral("CodeName"));
    CodeName->setValidator(new CodeNameValidator(CodeName));
    CategoryName = new QComboBox(this);
    CategoryName->setObjectName(QStringLiteral("CategoryName"));
    CategoryName->setEditable(true);
    CategoryName->setInsertPolicy(QComboBox::NoInsert);
    CodeColor = new QComboBox(this);
    CodeColor->setObjectName(QStringLiteral("CodeColor"));
    CodeDescription = new QPlainTextEdit(this);
    CodeDescription->setObjectName(QStringLiteral("CodeDescription"));
    CodeDescription->setContextMenuPolicy(Qt::CustomContextMenu);
    m_nameLabel = new QLabel(this);
    m_categoryLabel = new QLabel(this);
    m_colorLabel = new QLabel(this);
    m_descriptionLabel = new QLabel(this);
    m_nameLabel->setBuddy(CodeName);
    m_categoryLabel->setBuddy(CategoryName);
    m_colorLabel->setBuddy(CodeColor);
    m_descriptionLabel->setBuddy(CodeDescription);
    form->addRow(m_nameLabel, CodeName);
    form->addRow(m_categoryLabel, CategoryName);
    form->addRow(m_colorLabel, CodeColor);
    lay->addLayout(form);
    lay->addWidget(m_descriptionLabel);
    lay->addWidget(CodeDescription, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    AddBtn = new QPushButton(this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {AddBtn, OKBtn, CloseBtn, CancelBtn})
        buttons->addWidget(b);
    lay->addLayout(buttons);
    // Each mode shows two of the four buttons.
    OKBtn->setVisible(EditingCode);
    CancelBtn->setVisible(EditingCode);
    AddBtn->setVisible(!EditingCode);
    CloseBtn->setVisible(!EditingCode);
    (EditingCode ? OKBtn : AddBtn)->setDefault(true);
    // Add and OK are both connected to OKBtnClick, which picks the action by mode; Cancel and
    // Close both reject.
    connect(OKBtn, &QPushButton::clicked, this, &TEditCodeDlg::OKBtnClick);
    connect(AddBtn, &QPushButton::clicked, this, &TEditCodeDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Cut and Copy are enabled only with a selection, and Paste only when the clipboard holds
    // text.
    connect(CodeDescription, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        const bool selection = CodeDescription->textCursor().hasSelection();
        QAction *cut = menu.addAction(tr("Cut"), CodeDescription, &QPlainTextEdit::cut);
        QAction *copy = menu.addAction(tr("Copy"), CodeDescription, &QPlainTextEdit::copy);
        QAction *paste = menu.addAction(tr("Paste"), CodeDescription, &QPlainTextEdit::paste);
        cut->setEnabled(selection);
        copy->setEnabled(selection);
        const QMimeData *clip = QApplication::clipboard()->mimeData();
        paste->setEnabled(clip && clip->hasText());
        menu.exec(CodeDescription->mapToGlobal(pos));
    });

    // The items must exist before setColor picks one and before retranslateUi sets their texts by
    // index.
    fillColors();
    connect(CodeColor, &QComboBox::activated, this, &TEditCodeDlg::colorActivated);
    setColor(LastCodeColor);
    retranslateUi();
    resize(420, 320);
}

TEditCodeDlg::~TEditCodeDlg() = default;

void TEditCodeDlg::retranslateUi()
{
    setWindowTitle(tr("Code definition"));
    m_nameLabel->setText(tr("Code name:"));
    m_categoryLabel->setText(tr("Under:"));
    m_colorLabel->setText(tr("Color:"));
    m_descriptionLabel->setText(tr("Description:"));
    OKBtn->setText(tr("OK"));
    CancelBtn->setText(tr("Cancel"));
    AddBtn->setText(tr("Add"));
    CloseBtn->setText(tr("Close"));
    // Row 0 is the custom entry and row i + 1 the i-th named colour, the order fillColors adds
    // them in.
    CodeColor->setItemText(0, tr("Custom..."));
    for (int i = 0; i < int(std::size(NamedColors)); ++i)
        CodeColor->setItemText(i + 1, tr(NamedColors[i].name));
}

void TEditCodeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TEditCodeDlg::fillColors()
{
    // The custom entry has no data until setColor stores an unnamed colour in it; until then
    // color() falls back to LastCodeColor.
    CodeColor->addItem(QString(), QVariant()); // custom colour
    for (const NamedColor &c : NamedColors)
        CodeColor->addItem(swatch(c.value), QString(), c.value);
}

qint32 TEditCodeDlg::color() const
{
    const QVariant v = CodeColor->currentData();
    return v.isValid() ? v.toInt() : LastCodeColor;
}

void TEditCodeDlg::setColor(qint32 value)
{
    // findData returns -1 when the value is absent, and 0 would be the custom entry, so only rows
    // from 1 count as named. 0x0000FF selects Red's row, while 0x0000FE is written into row 0 with
    // its own swatch.
    const int named = CodeColor->findData(value);
    if (named > 0) {
        CodeColor->setCurrentIndex(named);
        return;
    }
    // A colour that has no name is shown as the custom entry.
    CodeColor->setItemData(0, value);
    CodeColor->setItemIcon(0, swatch(value));
    CodeColor->setCurrentIndex(0);
}

void TEditCodeDlg::colorActivated(int index)
{
    // Only the custom entry opens the colour dialog, seeded with the current colour. A cancelled
    // dialog returns an invalid colour and leaves the choice as it was.
    if (index != 0)
        return;
    const QColor chosen = QColorDialog::getColor(toQColor(color()), this);
    if (chosen.isValid())
        setColor(fromQColor(chosen));
}

QString TEditCodeDlg::description() const
{
    return storedText(CodeDescription->toPlainText());
}

void TEditCodeDlg::done(int result)
{
    // Every way out, Cancel and Close included, remembers the colour shown, and the next dialog
    // starts with it.
    LastCodeColor = color();
    QDialog::done(result);
}

CodeTreeItem *TEditCodeDlg::selected() const
{
    return m_tree ? m_tree->selectedItem() : nullptr;
}

void TEditCodeDlg::Initialize()
{
    // The combo and the set are rebuilt on each call, so codes added since the last call are
    // known. Names are upper-cased so that duplicates are found without regard to case.
    CategoryName->clear();
    CategoryName->addItems(m_book->categoryNames());
    UsedCodeNames.clear();
    for (const QString &name : m_book->codeNames())
        UsedCodeNames.insert(name.toUpper());
    m_selected = selected();
    // A selected code gives its parent. A code with no parent, like no selection at all, leaves
    // the category empty.
    const CodeTreeItem *category =
        m_selected ? (m_selected->IsCategory ? m_selected : m_selected->Parent) : nullptr;
    if (category) {
        // The combo row is the number of top-level categories above the one found: top items
        // [code, A, B] with B selected give row 1.
        int row = 0;
        for (int i = 0; i < m_book->topCount(); ++i) {
            const CodeTreeItem *top = m_book->topItem(i);
            if (top == category)
                break;
            if (top->IsCategory)
                ++row;
        }
        CategoryName->setCurrentIndex(row);
    } else {
        CategoryName->setCurrentIndex(-1);
        CategoryName->setEditText(QString());
    }
    if (EditingCode && m_selected) {
        CodeName->setText(m_selected->Text);
        setColor(m_selected->Data);
        // Descriptions are held with CRLF; the editor gets LF, and description() turns them back.
        CodeDescription->setPlainText(
            QString(m_selected->Description).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    } else {
        CodeName->clear();
        CodeDescription->clear();
    }
}

bool TEditCodeDlg::checkStorable(const QString &name, const QString &category)
{
    // Names already in the codebook stay as they are; only new names are checked.
    const bool newName = !(EditingCode && m_selected && name == m_selected->Text);
    if (newName && !IsValidCodeName(name)) {
        ShowErrorBox(InvalidCodeNameMessage());
        CodeName->setFocus();
        return false;
    }
    // A category the book already has passes unchecked; only a name that would create one is
    // validated.
    if (!m_book->findCategory(category) && !IsValidCodeName(category)) {
        ShowErrorBox(InvalidCodeNameMessage());
        CategoryName->setFocus();
        return false;
    }
    // The description is checked in its stored form, with CRLF line ends, against cp1252.
    if (!cp1252::canEncode(description())) {
        ShowErrorBox(tr("The description holds characters that the project file cannot store."));
        CodeDescription->setFocus();
        return false;
    }
    return true;
}

// Reuses a category only when the combo lists the text without regard to case and the book finds
// it. Otherwise a new category is added, and in add mode it is also listed so the next code can
// pick it.
CodeTreeItem *TEditCodeDlg::categoryFor(const QString &text, bool addToList)
{
    if (CategoryName->findText(text, Qt::MatchFixedString) >= 0) { // without case
        if (CodeTreeItem *existing = m_book->findCategory(text))
            return existing;
    }
    CodeTreeItem *created = m_book->addCategory(text);
    if (addToList)
        CategoryName->addItem(text);
    return created;
}

void TEditCodeDlg::OKBtnClick()
{
    if (EditingCode)
        editCode();
    else
        addCode();
}

void TEditCodeDlg::addCode()
{
    const QString name = CodeName->text();
    const QString categoryText = CategoryName->currentText();
    // A blank name clears the name and description too, while a blank category keeps what was
    // typed.
    if (TrimSpaces(name).isEmpty()) {
        ShowErrorBox(tr("Code name required"));
        CodeName->clear();
        CodeDescription->clear();
        CodeName->setFocus();
        return;
    }
    if (TrimSpaces(categoryText).isEmpty()) {
        ShowErrorBox(tr("Category name required"));
        CategoryName->setFocus();
        return;
    }
    // Case is ignored: "Topic" is refused when "TOPIC" is in the set.
    if (UsedCodeNames.contains(name.toUpper())) {
        ShowErrorBox(tr("Code name already exists!"));
        CodeName->setFocus();
        return;
    }
    if (!checkStorable(name, categoryText))
        return;
    // Recorded at once, so a second Add of the same name in this dialog is refused.
    UsedCodeNames.insert(name.toUpper());
    CodeTreeItem *category = categoryFor(categoryText, true);
    CodeTreeItem fields;
    fields.Text = name;
    fields.Description = description();
    fields.Stamp = CreationStampNow();
    fields.Data = color();
    CodeTreeItem *item = m_book->addCode(category, fields);
    // The category is expanded so that the new code is visible as it is selected.
    if (m_tree) {
        m_tree->expand(m_book->indexOf(category));
        m_tree->selectItem(item);
    }
    if (ProgramSettings.cycleColor) {
        // With colour cycling on, the next code's colour moves 110 degrees round the hue circle:
        // 300 becomes 410 % 360 = 50.
        LastHue = (LastHue + 110) % 360;
        setColor(HueToColor(LastHue));
    }
    // The dialog stays open for the next code.
    CodeName->clear();
    CodeDescription->clear();
    CodeName->setFocus();
}

void TEditCodeDlg::editCode()
{
    CodeTreeItem *item = m_selected;
    // Without a selected item taken by Initialize, OK does nothing and the dialog stays open.
    if (!item)
        return;
    const QString name = CodeName->text();
    const QString categoryText = CategoryName->currentText();
    // The code's own upper-cased name is in the set, so changing only its letter case, say from
    // "Topic" to "TOPIC", is refused as well.
    if (name != item->Text && UsedCodeNames.contains(name.toUpper())) {
        ShowErrorBox(tr("Code name already exists!"));
        CodeName->setFocus();
        return;
    }
    // An empty name would delete the code's codings.
    if (TrimSpaces(name).isEmpty()) {
        ShowErrorBox(tr("Code name required"));
        CodeName->setFocus();
        return;
    }
    if (TrimSpaces(categoryText).isEmpty()) {
        ShowErrorBox(tr("Category name required"));
        CategoryName->setFocus();
        return;
    }
    if (!checkStorable(name, categoryText))
        return;
    // Name, description and colour are written even when unchanged, each through the book's own
    // setter.
    m_book->setText(item, name);
    m_book->setDescription(item, description());
    m_book->setColor(item, color());
    const QString parentText = item->Parent ? item->Parent->Text : QString();
    // The text comparison is exact, so "topic" under category "Topic" reaches categoryFor, which
    // finds that category through the combo's case-insensitive match. The target then equals the
    // parent and nothing moves.
    if (categoryText != parentText || !item->Parent) {
        // false: the dialog closes after this, so the combo needs no new entry.
        CodeTreeItem *target = categoryFor(categoryText, false);
        if (target != item->Parent)
            m_book->moveItem(item, target, -1);
        if (m_tree) {
            m_tree->expand(m_book->indexOf(target));
            m_tree->selectItem(item);
        }
    }
    accept();
}

} // namespace corvanel
