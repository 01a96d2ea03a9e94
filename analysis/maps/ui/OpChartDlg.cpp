/*
 * Builds the Chart Options dialog and ties its controls to the MapChartStyle of the chart that
 * ChartSection names. "Chart1" is the first view passed in and "Chart2" the second, which alone
 * gets the shadow and depth options. LoadChartSetting copies a style into the controls while
 * ChartSettingLoading is set, so the signals this raises write nothing back. Each user change then
 * goes through changed(), which copies the controls into the chart's style and writes it to the
 * program ini file. While ChartSection is empty, none of these touch any chart.
 */
#include "analysis/maps/ui/OpChartDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/maps/ChartOptions.h"
#include "analysis/maps/ui/MapView.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AppError.h"
#include "platform/text/Rounding.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// Gives the control an object name so it can be looked up by name, and returns it so creation and
// naming fit in one expression.
template <class T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The palette of the colour buttons.
const QRgb Palette20[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                            0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                            0x00FFFF, 0xFFFFFF, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4};

} // namespace

TOpChartDlg::TOpChartDlg(TMapView *chart1, TMapView *chart2, QWidget *parent)
    : QDialog(parent), m_chart1(chart1), m_chart2(chart2)
{
    setObjectName(QStringLiteral("OpChartDlg"));
    texts = new LiveTexts(this);
    texts->add([=, this] { setWindowTitle(tr("Chart Options")); });
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(480, 300);
    // On cancel the font is left as it was and false is returned; this default picker ignores the
    // colour argument.
    pickFont = [this](QFont &font, QColor &) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font, this);
        if (ok)
            font = f;
        return ok;
    };
    // An invalid colour means the dialog was cancelled, so the colour is kept and false returned.
    pickColour = [this](QColor &colour) {
        const QColor c = QColorDialog::getColor(colour, this);
        if (c.isValid())
            colour = c;
        return c.isValid();
    };

    auto *layout = new QHBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);

    auto *points = new QWidget;
    auto *pg = new QGridLayout(points);
    PointsVisible = named(new QCheckBox(points), "PointsVisible");
    texts->add([=, this] { PointsVisible->setText(tr("View Data Points")); });
    PointStyle = named(new QComboBox(points), "PointStyle");
    texts->add([=, this] {
        SetChoiceTexts(PointStyle, {tr("Square"), tr("Circle"), tr("Triangle"), tr("Down Triangle"),
                                    tr("Cross"), tr("Diagonal cross"), tr("Diamond"), tr("Small dot")});
    });
    Dark3D = named(new QCheckBox(points), "Dark3D");
    texts->add([=, this] { Dark3D->setText(tr("Shadow")); });
    PointerSize = named(new QSpinBox(points), "PointerSize");
    // The range limits what a loaded style can show: a kept size above 20 is clamped here and then
    // saved back clamped.
    PointerSize->setRange(1, 20);
    PointerSize->setValue(3);
    pg->addWidget(PointsVisible, 0, 0, 1, 2);
    pg->addWidget(texts->label(points, [] { return tr("Style:"); }), 1, 0);
    pg->addWidget(PointStyle, 1, 1);
    pg->addWidget(Dark3D, 2, 0, 1, 2);
    pg->addWidget(texts->label(points, [] { return tr("Size:"); }), 3, 0);
    pg->addWidget(PointerSize, 3, 1);
    pg->setRowStretch(4, 1);
    texts->tab(PageControl1, points, [this] { return tr("Data Points"); });

    auto *labels = new QWidget;
    auto *lg = new QGridLayout(labels);
    MarksTransparent = named(new QCheckBox(labels), "MarksTransparent");
    texts->add([=, this] { MarksTransparent->setText(tr("Transparent label")); });
    MarksBackColor = colourButton("MarksBackColor");
    MarksFrameVisible = named(new QCheckBox(labels), "MarksFrameVisible");
    texts->add([=, this] { MarksFrameVisible->setText(tr("Border")); });
    MarkLength = named(new QSpinBox(labels), "MarkLength");
    MarkLength->setRange(0, 100);
    ChangeMarksFont = named(new QPushButton(labels), "ChangeMarksFont");
    texts->add([=, this] { ChangeMarksFont->setText(tr("Font...")); });
    lg->addWidget(MarksTransparent, 0, 0, 1, 2);
    lg->addWidget(texts->label(labels, [] { return tr("Background:"); }), 1, 0);
    lg->addWidget(MarksBackColor, 1, 1);
    lg->addWidget(MarksFrameVisible, 2, 0, 1, 2);
    lg->addWidget(texts->label(labels, [] { return tr("Vertical gap:"); }), 3, 0);
    lg->addWidget(MarkLength, 3, 1);
    lg->addWidget(ChangeMarksFont, 4, 0);
    lg->setRowStretch(5, 1);
    texts->tab(PageControl1, labels, [this] { return tr("Data Labels"); });

    auto *walls = new QWidget;
    auto *wg = new QGridLayout(walls);
    WallVisible = named(new QCheckBox(walls), "WallVisible");
    texts->add([=, this] { WallVisible->setText(tr("Walls visible")); });
    WallTransparent = named(new QCheckBox(walls), "WallTransparent");
    texts->add([=, this] { WallTransparent->setText(tr("Transparent")); });
    WallDark3D = named(new QCheckBox(walls), "WallDark3D");
    texts->add([=, this] { WallDark3D->setText(tr("Dark 3D")); });
    FrameColor = colourButton("FrameColor");
    wg->addWidget(WallVisible, 0, 0, 1, 2);
    wg->addWidget(WallTransparent, 1, 0, 1, 2);
    wg->addWidget(WallDark3D, 2, 0, 1, 2);
    wg->addWidget(texts->label(walls, [] { return tr("Background color:"); }), 3, 0);
    wg->addWidget(FrameColor, 3, 1);
    wg->setRowStretch(4, 1);
    texts->tab(PageControl1, walls, [this] { return tr("Walls && Frame"); });

    auto *title = new QWidget;
    auto *tg = new QVBoxLayout(title);
    ShowTitle = named(new QCheckBox(title), "ShowTitle");
    texts->add([=, this] { ShowTitle->setText(tr("Show Title")); });
    TitleText = named(new QPlainTextEdit(title), "TitleText");
    Button2 = named(new QPushButton(title), "Button2");
    texts->add([=, this] { Button2->setText(tr("Font...")); });
    tg->addWidget(ShowTitle);
    tg->addWidget(TitleText, 1);
    tg->addWidget(Button2);
    texts->tab(PageControl1, title, [this] { return tr("Title"); });

    auto *buttons = new QVBoxLayout;
    BitBtn2 = named(new QPushButton(this), "BitBtn2");
    texts->add([=, this] { BitBtn2->setText(tr("Save")); });
    texts->add([=, this] { BitBtn2->setToolTip(tr("Save chart setting")); });
    // The Save button is hidden because every change already saves; it stays connected to
    // BitBtn2Click.
    BitBtn2->hide();
    BitBtn1 = named(new QPushButton(this), "BitBtn1");
    texts->add([=, this] { BitBtn1->setText(tr("Close")); });
    texts->add([=, this] { BitBtn1->setToolTip(tr("Close dialog")); });
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Every check box, the style box, both spin boxes and the title editor go through changed(),
    // so each edit is applied and saved at once.
    for (QCheckBox *box : {PointsVisible, Dark3D, MarksTransparent, MarksFrameVisible, WallVisible,
                           WallTransparent, WallDark3D, ShowTitle})
        connect(box, &QCheckBox::toggled, this, [this] { changed(); });
    connect(PointStyle, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(PointerSize, &QSpinBox::valueChanged, this, [this] { changed(); });
    connect(MarkLength, &QSpinBox::valueChanged, this, [this] { changed(); });
    connect(TitleText, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    // The picker works on copies, so a cancelled font dialog leaves MarksFont and its colour
    // untouched and triggers no save.
    connect(ChangeMarksFont, &QPushButton::clicked, this, [this] {
        QFont f = MarksFont;
        QColor c = MarksFontColour;
        if (pickFont(f, c)) {
            MarksFont = f;
            MarksFontColour = c;
            changed();
        }
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        QFont f = TitleFont;
        QColor c = TitleFontColour;
        if (pickFont(f, c)) {
            TitleFont = f;
            TitleFontColour = c;
            changed();
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // Closing returns result 1 whatever was edited, since the changes are already applied and
    // saved.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });

    // Each chart gets its kept settings at creation. If the first call throws, the second is
    // skipped and one error box is shown.
    try {
        ApplySavedChartSetting(QStringLiteral("Chart1"));
        ApplySavedChartSetting(QStringLiteral("Chart2"));
    } catch (...) {
        ShowErrorBox(tr("Error in OpChartDlg.FormCreate"));
    }
    // Cleared so that no chart is edited until Edit names one; until then chart() returns null and
    // changed() does nothing.
    ChartSection.clear();
}

QToolButton *TOpChartDlg::colourButton(const char *name)
{
    // The button's colour lives only in its dynamic "colour" property; see colourOf and
    // setColourOf.
    auto *button = named(new QToolButton(this), name);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMinimumWidth(48);
    auto *menu = new QMenu(button);
    // One menu entry per palette colour, each showing its swatch and its colour name.
    for (int i = 0; i < 20; ++i) {
        const QColor colour = QColor::fromRgb(Palette20[i]);
        QPixmap swatch(16, 16);
        swatch.fill(colour);
        QAction *a = menu->addAction(QIcon(swatch), colour.name());
        a->setObjectName(QStringLiteral("Colour%1").arg(i));
        // The colour is captured by value, so each entry keeps its own colour.
        connect(a, &QAction::triggered, this, [this, button, colour] {
            setColourOf(button, colour);
            changed();
        });
    }
    QAction *other = texts->action(menu, [] { return tr("&Other"); });
    other->setObjectName(QStringLiteral("Other"));
    // Other opens pickColour starting from the button's current colour; cancelling changes
    // nothing.
    connect(other, &QAction::triggered, this, [this, button] {
        QColor c = colourOf(button);
        if (pickColour(c)) {
            setColourOf(button, c);
            changed();
        }
    });
    button->setMenu(menu);
    return button;
}

QColor TOpChartDlg::colourOf(QToolButton *button) const
{
    // Before setColourOf has run, the property is missing and this returns an invalid QColor.
    return button->property("colour").value<QColor>();
}

void TOpChartDlg::setColourOf(QToolButton *button, const QColor &colour)
{
    button->setProperty("colour", colour);
    QPixmap swatch(32, 14);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

TMapView *TOpChartDlg::chart() const
{
    // Names match regardless of case; any other name, including an empty one, gives no chart.
    if (ChartSection.compare(QLatin1String("Chart1"), Qt::CaseInsensitive) == 0)
        return m_chart1;
    if (ChartSection.compare(QLatin1String("Chart2"), Qt::CaseInsensitive) == 0)
        return m_chart2;
    return nullptr;
}

void TOpChartDlg::changed()
{
    if (ChartSettingLoading)
        return;
    SaveChartSetting();
    BitBtn2Click();
}

void TOpChartDlg::LoadChartSetting()
{
    TMapView *c = chart();
    if (!c)
        return;
    // Only the second chart counts as deep and gets the shadow and depth fields.
    const bool deep = c == m_chart2;
    const MapChartStyle &s = c->style();
    // The flag makes the changed() calls raised by the setters below return at once, so a
    // half-loaded set of controls is never written back.
    ChartSettingLoading = true;
    MarksTransparent->setChecked(s.labelsTransparent);
    setColourOf(MarksBackColor, s.labelBack);
    MarksFrameVisible->setChecked(s.labelFrame);
    MarksFont = s.labelFont;
    MarksFontColour = s.labelColour;
    PointsVisible->setChecked(s.pointsVisible);
    PointStyle->setCurrentIndex(int(s.pointStyle));
    // For the 2D chart the shadow box is disabled and its check left as it was.
    Dark3D->setEnabled(deep);
    if (deep)
        Dark3D->setChecked(s.shadow);
    PointerSize->setValue(s.pointSize);
    setColourOf(FrameColor, s.background);
    WallVisible->setChecked(s.wallsVisible);
    WallTransparent->setChecked(s.wallTransparent);
    WallDark3D->setChecked(s.wallDark3D);
    ShowTitle->setChecked(s.showTitle);
    TitleFont = s.titleFont;
    TitleFontColour = s.titleColour;
    TitleText->setPlainText(s.title);
    MarkLength->setValue(s.labelGap);
    ChartSettingLoading = false;
}

void TOpChartDlg::SaveChartSetting()
{
    TMapView *c = chart();
    if (ChartSettingLoading || !c)
        return;
    const bool deep = c == m_chart2;
    // Starting from the chart's own style keeps fields no control covers, such as depth on the 2D
    // chart.
    MapChartStyle s = c->style();
    s.labelsTransparent = MarksTransparent->isChecked();
    s.labelBack = colourOf(MarksBackColor);
    s.labelFrame = MarksFrameVisible->isChecked();
    s.labelFont = MarksFont;
    s.labelColour = MarksFontColour;
    s.labelGap = MarkLength->value();
    s.pointsVisible = PointsVisible->isChecked();
    // currentIndex is -1 when nothing is selected; the clamp maps that to the first point style.
    s.pointStyle = MapPointStyle(std::max(0, PointStyle->currentIndex()));
    s.pointSize = PointerSize->value();
    if (deep) {
        s.shadow = Dark3D->isChecked();
        // Depth follows point size: size 3 gives Round(1.8) = 2, and size 10 gives 6.
        s.depth = int(Round(PointerSize->value() * 0.6));
    }
    s.background = colourOf(FrameColor);
    s.wallsVisible = WallVisible->isChecked();
    // Hidden walls are always stored as transparent, whatever the Transparent box says.
    s.wallTransparent = WallTransparent->isChecked() || !WallVisible->isChecked();
    s.wallDark3D = WallDark3D->isChecked();
    s.showTitle = ShowTitle->isChecked();
    s.titleFont = TitleFont;
    s.titleColour = TitleFontColour;
    s.title = TitleText->toPlainText();
    // setStyle also repaints the chart.
    c->setStyle(s);
}

void TOpChartDlg::ApplySavedChartSetting(const QString &name)
{
    ChartSection = name;
    TMapView *c = chart();
    if (!c)
        return;
    MapChartStyle s = c->style();
    // Without an ini file name the chart keeps its current style, which is only passed through the
    // controls below.
    if (!ProgramIniFile.isEmpty()) {
        const IniFile ini(ProgramIniFile, IniEncoding::Utf8);
        corvanel::ApplySavedChartSetting(ini, name, s);
    }
    c->setStyle(s);
    // Loading and then saving through the controls normalises the kept style by the controls'
    // rules, such as spin box ranges, hidden walls made transparent and the derived depth.
    LoadChartSetting();
    SaveChartSetting();
}

void TOpChartDlg::BitBtn2Click()
{
    TMapView *c = chart();
    // Nothing is written without a chart or an ini file name; the section written is the
    // ChartSection name.
    if (!c || ProgramIniFile.isEmpty())
        return;
    IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    if (!corvanel::SaveChartSetting(ini, ChartSection, c->style()))
        ShowErrorBox(tr("The chart settings could not be written to %1.").arg(ProgramIniFile));
}

void TOpChartDlg::Edit(const QString &section)
{
    ChartSection = section;
    LoadChartSetting();
    // Always opens on the first tab, whichever tab was showing when the dialog last closed.
    PageControl1->setCurrentIndex(0);
    exec();
    // Cleared after the modal run so later signals from the controls cannot change or save either
    // chart.
    ChartSection.clear();
}

} // namespace corvanel
