#include "workspace/document/ui/FormatDialogs.h"

#include "platform/richtext/RichDocument.h"
#include "store/base/ui/LanguageTexts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextList>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

namespace
{

// The document's lengths are pixels at 96 dots an inch.
constexpr double DialogPixelsPerCm = 96.0 / 2.54;
// The lengths the document read from RTF, in twips; they are written back before the pixel values,
// so a paragraph changed here drops them.
constexpr int FirstTwipsProperty = QTextFormat::UserProperty + 80,
              LastTwipsProperty = QTextFormat::UserProperty + 84;

QDoubleSpinBox *spin(QWidget *parent, const char *name, double max)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(name[0] == 'F' ? -max : 0, max);
    s->setDecimals(2);
    s->setSingleStep(0.25);
    return s;
}

void addButtons(QDialog *dlg, QVBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(dlg);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    cancel = new QPushButton(dlg);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
}

// Rows of a form whose labels the window's texts set.
QLabel *addRow(QFormLayout *form, QWidget *field)
{
    auto *label = new QLabel(field->parentWidget());
    form->addRow(label, field);
    return label;
}

// Sets the items of a list that cannot be typed in, keeping the one chosen.
void setItems(QComboBox *box, const QStringList &items)
{
    for (int i = 0; i < items.size(); ++i) {
        if (i < box->count())
            box->setItemText(i, items[i]);
        else
            box->addItem(items[i]);
    }
}

// The block format merged into every paragraph of the cursor's selection, in one undo step.
template <typename Change> void eachBlock(QTextCursor cursor, Change change)
{
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    cursor.beginEditBlock();
    QTextBlock b = cursor.document()->findBlock(start);
    const QTextBlock last = cursor.document()->findBlock(end);
    for (; b.isValid(); b = b.next()) {
        QTextCursor c(b);
        change(c, b);
        if (b == last)
            break;
    }
    cursor.endEditBlock();
}

const Qt::Alignment Alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};

} // namespace

TParagraphDlg::TParagraphDlg(const QTextCursor &cursor, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ParagraphDlg"));
    Alignment = new QComboBox(this);
    Alignment->setObjectName(QStringLiteral("Alignment"));
    LeftIndent = spin(this, "LeftIndent", 20);
    RightIndent = spin(this, "RightIndent", 20);
    FirstLine = spin(this, "FirstLine", 20);
    SpaceBefore = spin(this, "SpaceBefore", 200);
    SpaceAfter = spin(this, "SpaceAfter", 200);
    auto *form = new QFormLayout;
    QLabel *labels[] = {addRow(form, Alignment), addRow(form, LeftIndent),  addRow(form, RightIndent),
                        addRow(form, FirstLine), addRow(form, SpaceBefore), addRow(form, SpaceAfter)};
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    addButtons(this, layout, OKBtn, CancelBtn);
    auto *texts = new LanguageTexts(this);
    texts->add([this, labels] {
        setWindowTitle(tr("Paragraph"));
        setItems(Alignment, {tr("Left"), tr("Centered"), tr("Right"), tr("Justified")});
        for (QDoubleSpinBox *cm : {LeftIndent, RightIndent, FirstLine})
            cm->setSuffix(tr(" cm"));
        for (QDoubleSpinBox *pt : {SpaceBefore, SpaceAfter})
            pt->setSuffix(tr(" pt"));
        labels[0]->setText(tr("Alignment:"));
        labels[1]->setText(tr("Left indent:"));
        labels[2]->setText(tr("Right indent:"));
        labels[3]->setText(tr("First line:"));
        labels[4]->setText(tr("Space before:"));
        labels[5]->setText(tr("Space after:"));
        OKBtn->setText(tr("OK"));
        CancelBtn->setText(tr("Cancel"));
    });

    const QTextBlockFormat f = cursor.blockFormat();
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    Alignment->setCurrentIndex(a & Qt::AlignJustify   ? 3
                               : a & Qt::AlignRight   ? 2
                               : a & Qt::AlignHCenter ? 1
                                                      : 0);
    LeftIndent->setValue(f.leftMargin() / DialogPixelsPerCm);
    RightIndent->setValue(f.rightMargin() / DialogPixelsPerCm);
    FirstLine->setValue(f.textIndent() / DialogPixelsPerCm);
    SpaceBefore->setValue(f.topMargin() * 72.0 / 96.0);
    SpaceAfter->setValue(f.bottomMargin() * 72.0 / 96.0);
}

void TParagraphDlg::apply(QTextCursor cursor) const
{
    eachBlock(cursor, [&](QTextCursor &c, const QTextBlock &b) {
        QTextBlockFormat f = b.blockFormat();
        f.setAlignment(Alignments[std::clamp(Alignment->currentIndex(), 0, 3)]);
        f.setLeftMargin(LeftIndent->value() * DialogPixelsPerCm);
        f.setRightMargin(RightIndent->value() * DialogPixelsPerCm);
        f.setTextIndent(FirstLine->value() * DialogPixelsPerCm);
        f.setTopMargin(SpaceBefore->value() * 96.0 / 72.0);
        f.setBottomMargin(SpaceAfter->value() * 96.0 / 72.0);
        for (int p = FirstTwipsProperty; p <= LastTwipsProperty; ++p)
            f.clearProperty(p);
        c.setBlockFormat(f);
    });
}

TTabStopsDlg::TTabStopsDlg(const QTextCursor &cursor, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TabStopsDlg"));
    Position = spin(this, "Position", 50);
    Kind = new QComboBox(this);
    Kind->setObjectName(QStringLiteral("Kind"));
    StopList = new QListWidget(this);
    StopList->setObjectName(QStringLiteral("StopList"));
    SetBtn = new QPushButton(this);
    SetBtn->setObjectName(QStringLiteral("SetBtn"));
    ClearBtn = new QPushButton(this);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    ClearAllBtn = new QPushButton(this);
    ClearAllBtn->setObjectName(QStringLiteral("ClearAllBtn"));
    auto *form = new QFormLayout;
    QLabel *positionLabel = addRow(form, Position);
    QLabel *kindLabel = addRow(form, Kind);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SetBtn);
    buttons->addWidget(ClearBtn);
    buttons->addWidget(ClearAllBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(StopList, 1);
    layout->addLayout(buttons);
    addButtons(this, layout, OKBtn, CancelBtn);
    auto *texts = new LanguageTexts(this);
    texts->add([this, positionLabel, kindLabel] {
        setWindowTitle(tr("Tab stops"));
        Position->setSuffix(tr(" cm"));
        setItems(Kind, {tr("Left"), tr("Centered"), tr("Right"), tr("Decimal")});
        SetBtn->setText(tr("&Set"));
        ClearBtn->setText(tr("&Clear"));
        ClearAllBtn->setText(tr("Clear &All"));
        positionLabel->setText(tr("Position:"));
        kindLabel->setText(tr("Alignment:"));
        OKBtn->setText(tr("OK"));
        CancelBtn->setText(tr("Cancel"));
        fill();
    });

    m_tabs = cursor.blockFormat().tabPositions();
    fill();
    connect(SetBtn, &QPushButton::clicked, this, [this] {
        const double at = Position->value() * DialogPixelsPerCm;
        const QTextOption::TabType types[] = {QTextOption::LeftTab, QTextOption::CenterTab,
                                              QTextOption::RightTab, QTextOption::DelimiterTab};
        m_tabs.erase(std::remove_if(m_tabs.begin(), m_tabs.end(),
                                    [&](const QTextOption::Tab &t) { return qAbs(t.position - at) < 0.5; }),
                     m_tabs.end());
        QTextOption::Tab tab(at, types[std::clamp(Kind->currentIndex(), 0, 3)]);
        if (tab.type == QTextOption::DelimiterTab)
            tab.delimiter = QLatin1Char('.');
        m_tabs.append(tab);
        fill();
    });
    connect(ClearBtn, &QPushButton::clicked, this, [this] {
        const int row = StopList->currentRow();
        if (row >= 0 && row < m_tabs.size())
            m_tabs.removeAt(row);
        fill();
    });
    connect(ClearAllBtn, &QPushButton::clicked, this, [this] {
        m_tabs.clear();
        fill();
    });
}

void TTabStopsDlg::fill()
{
    std::sort(m_tabs.begin(), m_tabs.end(),
              [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
    StopList->clear();
    for (const QTextOption::Tab &t : m_tabs)
        StopList->addItem(QString::number(t.position / DialogPixelsPerCm, 'f', 2) + tr(" cm"));
}

QList<double> TTabStopsDlg::positions() const
{
    QList<double> out;
    for (const QTextOption::Tab &t : m_tabs)
        out.append(t.position / DialogPixelsPerCm);
    return out;
}

void ApplyTabStops(QTextCursor cursor, const QList<QTextOption::Tab> &tabs)
{
    eachBlock(cursor, [&](QTextCursor &c, const QTextBlock &b) {
        QTextBlockFormat f = b.blockFormat();
        f.setTabPositions(tabs);
        c.setBlockFormat(f);
    });
}

void TTabStopsDlg::apply(QTextCursor cursor) const
{
    ApplyTabStops(std::move(cursor), m_tabs);
}

// ---- bullets

namespace
{

const QTextListFormat::Style BulletStyles[] = {
    QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,       QTextListFormat::ListCircle,
    QTextListFormat::ListSquare,         QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha,
    QTextListFormat::ListUpperAlpha,     QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman};

} // namespace

TBulletsDlg::TBulletsDlg(const QTextCursor &cursor, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BulletsDlg"));
    StyleList = new QListWidget(this);
    StyleList->setObjectName(QStringLiteral("StyleList"));
    for (int i = 0; i < int(std::size(BulletStyles)); ++i)
        StyleList->addItem(QString());
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(this);
    layout->addWidget(label);
    layout->addWidget(StyleList, 1);
    addButtons(this, layout, OKBtn, CancelBtn);
    auto *texts = new LanguageTexts(this);
    texts->add([this, label] {
        setWindowTitle(tr("Bullets and numbering"));
        const QString styles[] = {tr("None"),
                                  tr("\u2022 Bullet"),
                                  tr("\u25e6 Circle"),
                                  tr("\u25aa Square"),
                                  tr("1. 2. 3. Numbers"),
                                  tr("a. b. c. Letters"),
                                  tr("A. B. C. Capital letters"),
                                  tr("i. ii. iii. Roman numbers"),
                                  tr("I. II. III. Capital Roman numbers")};
        for (int i = 0; i < StyleList->count(); ++i)
            StyleList->item(i)->setText(styles[i]);
        label->setText(tr("Paragraphs of the selection:"));
        OKBtn->setText(tr("OK"));
        CancelBtn->setText(tr("Cancel"));
    });
    int row = 0;
    if (const QTextList *list = cursor.currentList()) {
        const auto *at = std::find(std::begin(BulletStyles), std::end(BulletStyles), list->format().style());
        row = at == std::end(BulletStyles) ? 1 : int(at - std::begin(BulletStyles));
    } else {
        row = 1; // a bullet is what the command is most often for
    }
    StyleList->setCurrentRow(row);
    connect(StyleList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TBulletsDlg::style() const
{
    const int row = StyleList->currentRow();
    return row < 0 ? int(QTextListFormat::ListStyleUndefined) : int(BulletStyles[row]);
}

void TBulletsDlg::apply(QTextCursor cursor) const
{
    const auto chosen = QTextListFormat::Style(style());
    QTextDocument *doc = cursor.document();
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    QTextList *list = nullptr;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat f = b.blockFormat();
        RichDocument::forgetReadList(f);
        if (QTextList *old = b.textList())
            old->remove(b);
        f.setObjectIndex(-1);
        f.setIndent(0);
        c.setBlockFormat(f);
        if (chosen != QTextListFormat::ListStyleUndefined) {
            if (!list) {
                QTextListFormat lf;
                lf.setStyle(chosen);
                lf.setIndent(1);
                list = c.createList(lf);
            } else {
                list->add(b);
            }
        }
        if (b == last)
            break;
    }
    cursor.endEditBlock();
}

} // namespace corvanel
