/*
 * Four format dialogs of the document pane: paragraph, tab stops, bullets and numbering, and
 * borders. Each constructor reads the format of the paragraph at the cursor into its widgets, and
 * the caller then uses apply() to write the chosen values to every paragraph of a selection;
 * paragraph, tab and border changes go through eachBlock, the bullets through their own loop, each
 * in one undo step. Lengths are shown in centimetres and points but stored as 96-dpi pixels, and
 * border sizes as twips. The texts are set through LanguageTexts callbacks, and setItems rewrites
 * the fixed lists without losing the chosen item.
 */
#include "workspace/document/ui/FormatDialogs.h"

#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RichDocument.h"
#include "store/base/ui/LanguageTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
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

// A two-decimal spin box stepping by 0.25; only a name starting with 'F' (the first-line indent)
// may go below zero, down to -max, so a hanging first line can be entered.
QDoubleSpinBox *spin(QWidget *parent, const char *name, double max)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(name[0] == 'F' ? -max : 0, max);
    s->setDecimals(2);
    s->setSingleStep(0.25);
    return s;
}

// Adds the OK and Cancel row; OK is the default button and accepts the dialog, Cancel rejects it,
// and the caller reads the widgets afterwards.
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
    // The label gets the field's parent widget, so both belong to the same dialog.
    auto *label = new QLabel(field->parentWidget());
    form->addRow(label, field);
    return label;
}

// Sets the items of a list that cannot be typed in, keeping the one chosen.
void setItems(QComboBox *box, const QStringList &items)
{
    // Existing rows are renamed in place rather than cleared and refilled, so the current index
    // survives a language change; rows beyond the current count are added, as on the first call
    // with an empty box.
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
    // Both ends are read before the edit block; with no selection start equals end and only the
    // cursor's paragraph changes. A selection ending right at a paragraph's start still includes
    // that paragraph, because findBlock(end) returns it.
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    cursor.beginEditBlock();
    QTextBlock b = cursor.document()->findBlock(start);
    const QTextBlock last = cursor.document()->findBlock(end);
    // The loop stops at the last block, or at the document's end if no block matches it.
    for (; b.isValid(); b = b.next()) {
        QTextCursor c(b);
        change(c, b);
        if (b == last)
            break;
    }
    cursor.endEditBlock();
}

// Indexed by the Alignment combo's rows: Left, Centered, Right, Justified.
const Qt::Alignment Alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};

} // namespace

// Shows the alignment, indents and spacing of the paragraph at the cursor only; apply writes these
// same values to every paragraph of the selection, even ones that differed.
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
    // Justify is tested first, then right, then centre; anything else, such as AlignLeft or no
    // alignment at all, shows as Left.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    Alignment->setCurrentIndex(a & Qt::AlignJustify   ? 3
                               : a & Qt::AlignRight   ? 2
                               : a & Qt::AlignHCenter ? 1
                                                      : 0);
    // The paragraph's own margins, without the room its borders take.
    const QMarginsF own = OwnMargins(f);
    // 96 / 2.54 is about 37.8 pixels per centimetre, so a 75.6-pixel margin shows as 2.00 cm.
    LeftIndent->setValue(own.left() / DialogPixelsPerCm);
    RightIndent->setValue(own.right() / DialogPixelsPerCm);
    FirstLine->setValue(f.textIndent() / DialogPixelsPerCm);
    // Points are pixels times 72/96, so 16 pixels of space show as 12 pt.
    SpaceBefore->setValue(own.top() * 72.0 / 96.0);
    SpaceAfter->setValue(own.bottom() * 72.0 / 96.0);
}

void TParagraphDlg::apply(QTextCursor cursor) const
{
    eachBlock(cursor, [&](QTextCursor &c, const QTextBlock &b) {
        QTextBlockFormat f = b.blockFormat();
        // The clamp keeps a -1 index (no item chosen) or any larger index inside the four-entry
        // table.
        f.setAlignment(Alignments[std::clamp(Alignment->currentIndex(), 0, 3)]);
        // The spin values go back to pixels the inverse way: 2.00 cm gives about 75.6, 12 pt gives
        // 16.
        SetOwnMargins(f,
                      QMarginsF(LeftIndent->value() * DialogPixelsPerCm, SpaceBefore->value() * 96.0 / 72.0,
                                RightIndent->value() * DialogPixelsPerCm, SpaceAfter->value() * 96.0 / 72.0));
        f.setTextIndent(FirstLine->value() * DialogPixelsPerCm);
        // Clears the five properties from FirstTwipsProperty to LastTwipsProperty inclusive, so
        // the lengths just set are the ones kept.
        for (int p = FirstTwipsProperty; p <= LastTwipsProperty; ++p)
            f.clearProperty(p);
        c.setBlockFormat(f);
    });
}

// The dialog edits a copy of the tab stops in m_tabs; nothing reaches the document until apply.
TTabStopsDlg::TTabStopsDlg(const QTextCursor &cursor, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TabStopsDlg"));
    // Positions from 0 to 50 cm.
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
        // A stop within half a pixel of the new position is dropped first, so setting a stop where
        // one already is changes its kind instead of adding a second stop.
        m_tabs.erase(std::remove_if(m_tabs.begin(), m_tabs.end(),
                                    [&](const QTextOption::Tab &t) { return qAbs(t.position - at) < 0.5; }),
                     m_tabs.end());
        QTextOption::Tab tab(at, types[std::clamp(Kind->currentIndex(), 0, 3)]);
        // The Decimal kind is a delimiter tab that aligns on a full stop.
        if (tab.type == QTextOption::DelimiterTab)
            tab.delimiter = QLatin1Char('.');
        m_tabs.append(tab);
        fill();
    });
    connect(ClearBtn, &QPushButton::clicked, this, [this] {
        // With no row selected currentRow() is -1 and nothing is removed; rows can index m_tabs
        // directly because fill() keeps both in the same sorted order.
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
    // Sorting m_tabs here keeps each list row at the same index as its stop, which the Clear
    // button relies on.
    std::sort(m_tabs.begin(), m_tabs.end(),
              [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
    StopList->clear();
    // Shown in centimetres with two decimals: a stop at 94.5 pixels reads "2.50 cm".
    for (const QTextOption::Tab &t : m_tabs)
        StopList->addItem(QString::number(t.position / DialogPixelsPerCm, 'f', 2) + tr(" cm"));
}

// The stops' positions in centimetres, in the sorted order fill() leaves them in.
QList<double> TTabStopsDlg::positions() const
{
    QList<double> out;
    for (const QTextOption::Tab &t : m_tabs)
        out.append(t.position / DialogPixelsPerCm);
    return out;
}

// Replaces the whole tab list of each paragraph of the selection, so stops not in tabs are
// removed, in one undo step.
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

// Indexed by the StyleList rows; row 0, ListStyleUndefined, stands for None and makes apply remove
// the paragraphs from their lists.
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
    // One empty row per style; the text callback then fills all nine rows from its array of the
    // same length.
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
    // A list style outside the table falls back to row 1, the bullet, like a paragraph in no list.
    if (const QTextList *list = cursor.currentList()) {
        const auto *at = std::find(std::begin(BulletStyles), std::end(BulletStyles), list->format().style());
        row = at == std::end(BulletStyles) ? 1 : int(at - std::begin(BulletStyles));
    } else {
        row = 1; // a bullet is what the command is most often for
    }
    StyleList->setCurrentRow(row);
    // A double click on a style accepts the dialog at once.
    connect(StyleList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TBulletsDlg::style() const
{
    const int row = StyleList->currentRow();
    // With no row chosen the style is ListStyleUndefined, which apply treats as None.
    return row < 0 ? int(QTextListFormat::ListStyleUndefined) : int(BulletStyles[row]);
}

void TBulletsDlg::apply(QTextCursor cursor) const
{
    // Every paragraph is first taken out of its current list with its indent reset to zero; then,
    // for any style but None, the first paragraph starts a new list with indent 1 and later ones
    // join it, so a selection spanning several lists ends up as one list.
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
        // The written format no longer refers to a list object.
        f.setObjectIndex(-1);
        f.setIndent(0);
        c.setBlockFormat(f);
        if (chosen != QTextListFormat::ListStyleUndefined) {
            if (!list) {
                QTextListFormat lf;
                lf.setStyle(chosen);
                lf.setIndent(1);
                // createList at this paragraph's cursor makes it the new list's first item.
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

// ---- borders

namespace
{

// Indexed by the Style combo's rows: Single, Double, Thick, Dotted.
const RtfBorder::Style BorderStyles[] = {RtfBorder::Single, RtfBorder::Double, RtfBorder::Thick,
                                         RtfBorder::Dotted};
// The colours offered, after "Automatic"; a paragraph's other colour is added to them.
const QRgb BorderColors[] = {0x000000, 0x808080, 0xc00000, 0x00a000, 0x0000c0, 0xc08000};
// Border sizes are stored in twips, 20 to a point: 10 twips are 0.5 pt.
constexpr double TwipsPerPoint = 20;

QIcon swatch(const QColor &c)
{
    QPixmap p(16, 12);
    // An invalid colour, the "Automatic" entry, is drawn as black.
    p.fill(c.isValid() ? c : QColor(Qt::black));
    return QIcon(p);
}

} // namespace

// The sides are checked from the paragraph at the cursor, while style, width, colour and space
// come from the first bordered side; apply gives all checked sides that one look.
TBorderDlg::TBorderDlg(const QTextCursor &cursor, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BorderDlg"));
    const auto check = [this](const char *name) {
        auto *c = new QCheckBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    TopCheck = check("TopCheck");
    BottomCheck = check("BottomCheck");
    LeftCheck = check("LeftCheck");
    RightCheck = check("RightCheck");
    BoxBtn = new QPushButton(this);
    BoxBtn->setObjectName(QStringLiteral("BoxBtn"));
    NoneBtn = new QPushButton(this);
    NoneBtn->setObjectName(QStringLiteral("NoneBtn"));
    Style = new QComboBox(this);
    Style->setObjectName(QStringLiteral("Style"));
    Width = spin(this, "Width", 12.75);
    Width->setMinimum(0.25);
    Color = new QComboBox(this);
    Color->setObjectName(QStringLiteral("Color"));
    Space = spin(this, "Space", 31);
    Space->setSingleStep(1);

    auto *sides = new QGridLayout;
    sides->addWidget(TopCheck, 0, 0);
    sides->addWidget(BottomCheck, 1, 0);
    sides->addWidget(LeftCheck, 0, 1);
    sides->addWidget(RightCheck, 1, 1);
    sides->addWidget(BoxBtn, 0, 2);
    sides->addWidget(NoneBtn, 1, 2);
    auto *sidesLabel = new QLabel(this);
    auto *form = new QFormLayout;
    QLabel *labels[] = {addRow(form, Style), addRow(form, Width), addRow(form, Color), addRow(form, Space)};
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sidesLabel);
    layout->addLayout(sides);
    layout->addLayout(form);
    addButtons(this, layout, OKBtn, CancelBtn);

    // Filled from the paragraph at the cursor: its sides, and the look of the first of them.
    const ParagraphBorders borders = BordersOf(cursor.blockFormat());
    // Used when no side has a border: single line, 10 twips (0.5 pt) wide, 20 twips (1 pt) from
    // the text, automatic colour.
    ParagraphBorder look{RtfBorder::Single, 10, 20, QColor()};
    for (const ParagraphBorder &b : borders.sides)
        if (b.style != RtfBorder::None) {
            look = b;
            break;
        }
    // Item 0, Automatic, holds an invalid QColor; six fixed colours follow, plus the paragraph's
    // own colour when it is not among them, giving 7 or 8 items.
    Color->addItem(QString(), QColor());
    for (const QRgb rgb : BorderColors)
        Color->addItem(swatch(QColor(rgb)), QColor(rgb).name(), QColor(rgb));
    if (look.color.isValid() && Color->findData(look.color) < 0)
        Color->addItem(swatch(look.color), look.color.name(), look.color);
    Color->setItemIcon(0, swatch(QColor()));

    auto *texts = new LanguageTexts(this);
    texts->add([this, sidesLabel, labels] {
        setWindowTitle(tr("Border"));
        sidesLabel->setText(tr("Borders of the paragraphs of the selection:"));
        TopCheck->setText(tr("&Top"));
        BottomCheck->setText(tr("&Bottom"));
        LeftCheck->setText(tr("&Left"));
        RightCheck->setText(tr("&Right"));
        BoxBtn->setText(tr("Bo&x"));
        NoneBtn->setText(tr("&None"));
        setItems(Style, {tr("Single"), tr("Double"), tr("Thick"), tr("Dotted")});
        const QString colors[] = {tr("Automatic"), tr("Black"), tr("Gray"),  tr("Red"),
                                  tr("Green"),     tr("Blue"),  tr("Orange")};
        // Only the first seven items are renamed, so an added paragraph colour keeps its hex name
        // in every language.
        for (int i = 0; i < int(std::size(colors)); ++i)
            Color->setItemText(i, colors[i]);
        // The lists are as wide as their longest text in each language.
        for (QComboBox *box : {Style, Color}) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            // The minimum width is taken again after each language's texts are set.
            box->setMinimumWidth(box->sizeHint().width());
        }
        Width->setSuffix(tr(" pt"));
        Space->setSuffix(tr(" pt"));
        labels[0]->setText(tr("Line style:"));
        labels[1]->setText(tr("Width:"));
        labels[2]->setText(tr("Colour:"));
        labels[3]->setText(tr("Space to the text:"));
        OKBtn->setText(tr("OK"));
        CancelBtn->setText(tr("Cancel"));
    });

    TopCheck->setChecked(borders.sides[RtfBorders::Top].style != RtfBorder::None);
    LeftCheck->setChecked(borders.sides[RtfBorders::Left].style != RtfBorder::None);
    BottomCheck->setChecked(borders.sides[RtfBorders::Bottom].style != RtfBorder::None);
    RightCheck->setChecked(borders.sides[RtfBorders::Right].style != RtfBorder::None);
    const auto *style = std::find(std::begin(BorderStyles), std::end(BorderStyles), look.style);
    Style->setCurrentIndex(style == std::end(BorderStyles) ? 0 : int(style - std::begin(BorderStyles)));
    // A border without a positive width starts at 0.5 pt.
    Width->setValue(look.widthTwips > 0 ? look.widthTwips / TwipsPerPoint : 0.5);
    // A colour not found in the list (findData returns -1) falls back to item 0, Automatic.
    Color->setCurrentIndex(std::max(0, Color->findData(look.color)));
    Space->setValue(look.spaceTwips / TwipsPerPoint);
    const auto all = [this](bool on) {
        for (QCheckBox *c : {TopCheck, BottomCheck, LeftCheck, RightCheck})
            c->setChecked(on);
    };
    connect(BoxBtn, &QPushButton::clicked, this, [all] { all(true); });
    connect(NoneBtn, &QPushButton::clicked, this, [all] { all(false); });
}

ParagraphBorders TBorderDlg::borders() const
{
    ParagraphBorder side;
    side.style = BorderStyles[std::clamp(Style->currentIndex(), 0, int(std::size(BorderStyles)) - 1)];
    // Points are rounded to the nearest twip: 0.33 pt gives 6.6 + 0.5, so 7 twips.
    side.widthTwips = int(Width->value() * TwipsPerPoint + 0.5);
    side.spaceTwips = int(Space->value() * TwipsPerPoint + 0.5);
    side.color = Color->currentData().value<QColor>();
    ParagraphBorders out;
    const std::pair<QCheckBox *, RtfBorders::Side> sides[] = {{TopCheck, RtfBorders::Top},
                                                              {LeftCheck, RtfBorders::Left},
                                                              {BottomCheck, RtfBorders::Bottom},
                                                              {RightCheck, RtfBorders::Right}};
    // Unchecked sides keep the default-constructed ParagraphBorder of out.
    for (const auto &[box, at] : sides)
        if (box->isChecked())
            out.sides[at] = side;
    return out;
}

// The borders are read from the widgets once, then every paragraph of the selection gets the same
// set, in one undo step.
void TBorderDlg::apply(QTextCursor cursor) const
{
    const ParagraphBorders chosen = borders();
    eachBlock(cursor, [&](QTextCursor &c, const QTextBlock &b) {
        QTextBlockFormat f = b.blockFormat();
        SetBorders(f, chosen);
        c.setBlockFormat(f);
    });
}

} // namespace corvanel
