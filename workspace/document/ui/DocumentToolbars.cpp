/*
 * Builds the document pane's bars: a plain-text toolbar, a two-row rich toolbar (command buttons,
 * then font and paragraph controls) and a ruler, placed above the editor in the document panel.
 * Command buttons run the main window's commands by name and take their enabled state from
 * CommandAllowed, recomputed at most once per event-loop pass through queueUpdate. The format
 * controls merge a char or block format into the editor and then refresh the marks; syncFormat
 * carries the cursor's format back into the controls. showFor switches between the plain and rich
 * sets whenever the main window shows a document. The ruler maps document lengths to its own x
 * through the editor's position, margin and scroll, and its clicks add or remove tab stops.
 */
#include "workspace/document/ui/DocumentToolbars.h"

#include "platform/richtext/RichEditor.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/document/ui/FormatDialogs.h"
#include "workspace/main/CommandStates.h"
#include "workspace/main/ui/Main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace corvanel
{

namespace
{

// The document's lengths are pixels at 96 dots an inch.
constexpr double PixelsPerCm = 96.0 / 2.54;
constexpr double Step = PixelsPerCm / 4; // tab stops fall on quarter centimetres

// Clicks on a bar make the document the active pane.
class ActivatePane : public QObject
{
  public:
    ActivatePane(TMain &main, QObject *parent) : QObject(parent), m_main(main) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_main.SetActivePanel(4);
        // Returning false never consumes the press, so the button or ruler under the click still
        // gets it after the pane is activated.
        return false;
    }

  private:
    TMain &m_main;
};

} // namespace

// ---- ruler

TDocumentRuler::TDocumentRuler(RichEditor *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("Ruler"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The cursor moving can land in a paragraph with other indents, scrolling shifts the origin,
    // and edits can change the paragraph's format, so each one repaints.
    const auto repaint = [this] { update(); };
    connect(editor, &QTextEdit::cursorPositionChanged, this, repaint);
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(editor->document(), &QTextDocument::contentsChanged, this, repaint);
}

QSize TDocumentRuler::sizeHint() const
{
    // The font's height leaves room for the numbers, and the extra 10 pixels make room for the
    // indent triangles at the top and bottom edges.
    return {200, fontMetrics().height() + 10};
}

double TDocumentRuler::xOf(double length) const
{
    // The ruler sits over the editor at the same x; the text begins at the viewport's left edge
    // plus the document's margin, less the horizontal scroll.
    const QPoint viewport = m_editor->viewport()->mapTo(m_editor, QPoint(0, 0));
    // Both widgets are mapped into window coordinates, so the ruler gets the editor's offset from
    // it even when they have different parents. Example: editor and ruler both at window x 10,
    // viewport at 1, margin 4, no scroll gives an origin of 15, and a length of 9.45 lands at
    // 24.45.
    const double origin = m_editor->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x() +
                          viewport.x() + m_editor->document()->documentMargin() -
                          m_editor->horizontalScrollBar()->value();
    return origin + length;
}

double TDocumentRuler::lengthAt(double x) const
{
    // The inverse of xOf: xOf(0) is the text origin, so x 24.45 with origin 15 gives a length of
    // 9.45.
    return x - xOf(0);
}

double TDocumentRuler::textWidth() const
{
    const double w = m_editor->document()->textWidth();
    // A width of zero or less means the document wraps to the viewport, so the viewport's width is
    // used. Both margins come off, e.g. 600 − 2 × 4 = 592.
    return (w > 0 ? w : m_editor->viewport()->width()) - 2 * m_editor->document()->documentMargin();
}

void TDocumentRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int h = height();
    const double left = xOf(0), right = xOf(textWidth());
    // The text area is drawn as a framed band of the base colour between the left and right ends
    // of the text.
    p.fillRect(QRectF(left, 2, right - left, h - 4), palette().base());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(QRectF(left, 2, right - left, h - 4));

    // Quarter-centimetre ticks, numbered centimetres.
    p.setPen(palette().color(QPalette::Text));
    QFont small = font();
    // Two points smaller than the widget font, but never below 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
    p.setFont(small);
    // Every fourth quarter is a whole centimetre, drawn as its number q / 4. Half centimetres get
    // a 6-pixel tick and odd quarters a 2-pixel tick: q = 6 is a long tick at 1.5 cm, and q = 8
    // draws "2".
    for (int q = 1; q * Step <= textWidth(); ++q) {
        const double x = xOf(q * Step);
        if (q % 4 == 0)
            p.drawText(QRectF(x - 10, 2, 20, h - 4), Qt::AlignCenter, QString::number(q / 4));
        else
            p.drawLine(QPointF(x, h / 2.0 - (q % 2 ? 1 : 3)), QPointF(x, h / 2.0 + (q % 2 ? 1 : 3)));
    }

    // The paragraph's indents and tab stops.
    const QTextBlockFormat f = m_editor->textCursor().blockFormat();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette().color(QPalette::Shadow));
    p.setBrush(palette().color(QPalette::Button));
    // A downward triangle hangs from the top edge (y 2 to 8); an upward one stands on the bottom
    // edge (y h−2 to h−8).
    const auto triangle = [&](double x, bool down) {
        const double y = down ? 2 : h - 2, d = down ? 6 : -6;
        p.drawPolygon(QPolygonF({QPointF(x - 4, y), QPointF(x + 4, y), QPointF(x, y + d)}));
    };
    // The first line starts at the left margin plus the text indent, which lies left of the other
    // lines when the indent is negative.
    triangle(xOf(f.leftMargin() + f.textIndent()), true); // first line
    triangle(xOf(f.leftMargin()), false);                 // the other lines
    // The right margin is measured inward from the text's right end.
    triangle(xOf(textWidth() - f.rightMargin()), false);
    p.setPen(QPen(palette().color(QPalette::Text), 2));
    // Each tab stop gets a vertical stroke with a foot pointing right for left tabs, left for
    // right tabs, and both ways for any other type.
    for (const QTextOption::Tab &t : f.tabPositions()) {
        const double x = xOf(t.position);
        p.drawLine(QPointF(x, h - 9), QPointF(x, h - 4));
        if (t.type == QTextOption::LeftTab)
            p.drawLine(QPointF(x, h - 4), QPointF(x + 5, h - 4));
        else if (t.type == QTextOption::RightTab)
            p.drawLine(QPointF(x - 5, h - 4), QPointF(x, h - 4));
        else
            p.drawLine(QPointF(x - 3, h - 4), QPointF(x + 3, h - 4));
    }
}

void TDocumentRuler::mousePressEvent(QMouseEvent *event)
{
    // Only left clicks on an editable document change tab stops.
    if (event->button() != Qt::LeftButton || m_editor->isReadOnly())
        return;
    const double at = lengthAt(event->position().x());
    // Clicks left of the text origin or past the text's width are ignored.
    if (at < 0 || at > textWidth())
        return;
    QList<QTextOption::Tab> tabs = m_editor->textCursor().blockFormat().tabPositions();
    // A click within 4 pixels of a stop removes that stop. Otherwise a left tab is added at the
    // nearest quarter centimetre, e.g. at 30 pixels: 30 / 9.45 ≈ 3.17 rounds to 3, giving a stop
    // at about 28.35. The sort keeps the stops in ascending order.
    const auto near = std::find_if(tabs.begin(), tabs.end(),
                                   [&](const QTextOption::Tab &t) { return std::abs(t.position - at) <= 4; });
    if (near != tabs.end()) {
        tabs.erase(near);
    } else {
        tabs.append(QTextOption::Tab(std::round(at / Step) * Step, QTextOption::LeftTab));
        std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
            return a.position < b.position;
        });
    }
    ApplyTabStops(m_editor->textCursor(), tabs);
    update();
    // The toolbars answer this by refreshing the marks, as connected in the constructor.
    emit tabsChanged();
}

// ---- toolbars

DocumentToolbars::DocumentToolbars(TMain &main) : QObject(&main), m_main(main), m_editor(main.TheMemo)
{
    setObjectName(QStringLiteral("DocumentToolbars"));
    // The plain bar and the rich command row each get their own copy of the command buttons; both
    // copies are kept in m_commandButtons, so retranslate and updateCommands cover them together.
    m_plain = new QToolBar(main.DocumentPanel);
    m_plain->setObjectName(QStringLiteral("PlainToolbar"));
    addCommands(m_plain);
    m_rich = new QWidget(main.DocumentPanel);
    m_rich->setObjectName(QStringLiteral("RichToolbar"));
    auto *rows = new QVBoxLayout(m_rich);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_richCommands = new QToolBar(m_rich);
    m_richCommands->setObjectName(QStringLiteral("RichCommandRow"));
    addCommands(m_richCommands);
    m_format = new QToolBar(m_rich);
    m_format->setObjectName(QStringLiteral("RichFormatRow"));
    rows->addWidget(m_richCommands);
    rows->addWidget(m_format);
    buildRich();
    m_ruler = new TDocumentRuler(m_editor, main.DocumentPanel);
    connect(m_ruler, &TDocumentRuler::tabsChanged, this, [this] { m_main.RefreshMarks(&m_main, true); });

    // Inserting at 0, 1 and 2 puts the rich bar, the plain bar and the ruler, in that order, above
    // what the panel already holds.
    auto *layout = qobject_cast<QBoxLayout *>(main.DocumentPanel->layout());
    layout->insertWidget(0, m_rich);
    layout->insertWidget(1, m_plain);
    layout->insertWidget(2, m_ruler);
    auto *activate = new ActivatePane(main, this);
    // The filter goes on the bars themselves, not on the rich container, so a click on any of them
    // activates the document pane.
    for (QWidget *w : {static_cast<QWidget *>(m_richCommands), static_cast<QWidget *>(m_format),
                       static_cast<QWidget *>(m_plain), static_cast<QWidget *>(m_ruler)})
        w->installEventFilter(activate);

    // Each newly shown document picks the plain or rich set and recomputes which buttons are
    // enabled.
    connect(&main, &TMain::documentShown, this, [this] {
        showFor(m_main.Document().isDocument());
        updateCommands();
    });
    // These signals can come in bursts, so they pass through queueUpdate and cause a single
    // update. Clipboard changes matter because they decide whether Paste is allowed.
    connect(m_editor, &QTextEdit::selectionChanged, this, &DocumentToolbars::queueUpdate);
    connect(m_editor, &QTextEdit::undoAvailable, this, &DocumentToolbars::queueUpdate);
    connect(m_editor, &QTextEdit::redoAvailable, this, &DocumentToolbars::queueUpdate);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &DocumentToolbars::queueUpdate);
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &DocumentToolbars::syncFormat);
    // Alignment belongs to the block, so a cursor move into another paragraph must resync it even
    // when the char format stays the same.
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &DocumentToolbars::syncFormat);
    m_plain->installEventFilter(this);
    retranslate();
    showFor(main.Document().isDocument());
    syncFormat();
    updateCommands();
}

bool DocumentToolbars::eventFilter(QObject *watched, QEvent *event)
{
    // The main window sets its commands' texts before its children hear of the new language.
    if (watched == m_plain && event->type() == QEvent::LanguageChange)
        retranslate();
    // The base call lets every event go on as usual.
    return QObject::eventFilter(watched, event);
}

void DocumentToolbars::retranslate()
{
    m_plain->setWindowTitle(tr("Plain text"));
    m_richCommands->setWindowTitle(tr("Rich text"));
    m_format->setWindowTitle(tr("Format"));
    for (const auto &[action, name] : m_commandButtons) {
        // Bullets1 takes its text from this class's own translation, not from the main window's
        // command.
        if (name == QLatin1String("Bullets1")) {
            action->setText(tr("Bullets"));
            action->setToolTip(tr("Bullets"));
            continue;
        }
        const QAction *command = m_main.Command(name);
        // Falls back to the command name when the main window has no such command. The button text
        // drops "..." and the & marks, while the tooltip keeps the dots: "&Find..." becomes "Find"
        // with the tooltip "Find...".
        QString text = command ? command->text() : name;
        text.remove(QStringLiteral("...")).remove(QLatin1Char('&'));
        action->setText(text);
        action->setToolTip(command ? command->text().remove(QLatin1Char('&')) : name);
    }
    // The style texts were only marked with QT_TR_NOOP, so they are translated here and a language
    // change picks them up. A shortcut is added to the tip in native form, e.g. "Bold (Ctrl+B)".
    for (const StyleButton &b : m_styles) {
        b.action->setText(tr(b.text));
        const QString tip = tr(b.tip);
        b.action->setToolTip(b.key.isEmpty()
                                 ? tip
                                 : tip + QStringLiteral(" (") + b.key.toString(QKeySequence::NativeText) +
                                       QLatin1Char(')'));
    }
}

void DocumentToolbars::addCommands(QToolBar *bar)
{
    struct Button {
        const char *command;
        QStyle::StandardPixmap icon;
    };
    // Icons of the style where it has one; the command's own text otherwise.
    const Button buttons[] = {{"Undo1", QStyle::SP_ArrowBack},         {"Redo1", QStyle::SP_ArrowForward},
                              {"Cut1", QStyle::SP_CustomBase},         {"Copy1", QStyle::SP_CustomBase},
                              {"Paste1", QStyle::SP_CustomBase},       {"Searchtext1", QStyle::SP_CustomBase},
                              {"Replacetext1", QStyle::SP_CustomBase}, {"PrintDoc1", QStyle::SP_CustomBase}};
    // SP_CustomBase serves as "no icon" here. Buttons start with no text, and retranslate fills it
    // in.
    for (const Button &b : buttons) {
        const QString name = QLatin1String(b.command);
        QAction *a = bar->addAction(QString());
        a->setObjectName(name + QStringLiteral("Button"));
        if (b.icon != QStyle::SP_CustomBase)
            a->setIcon(bar->style()->standardIcon(b.icon));
        // After running the command, focus goes back to the editor and the enabled states are
        // recomputed at once rather than queued.
        connect(a, &QAction::triggered, this, [this, name] {
            m_main.ExecuteCommand(name);
            m_editor->setFocus();
            updateCommands();
        });
        m_commandButtons.append({a, name});
        // Separators follow Redo, Paste and Replace, splitting the buttons into undo, clipboard,
        // search and print groups.
        if (name == QLatin1String("Redo1") || name == QLatin1String("Paste1") ||
            name == QLatin1String("Replacetext1"))
            bar->addSeparator();
    }
}

void DocumentToolbars::buildRich()
{
    m_fontName = new QFontComboBox(m_format);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setMaximumWidth(160);
    m_format->addWidget(m_fontName);
    m_fontSize = new QComboBox(m_format);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    // The list offers common sizes, but the box is editable, so any typed size comes through
    // textActivated.
    m_fontSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        m_fontSize->addItem(QString::number(size));
    m_fontSize->setMaximumWidth(60);
    m_format->addWidget(m_fontSize);
    connect(m_fontName, &QFontComboBox::textActivated, this, [this](const QString &family) {
        applyCharFormat([&](QTextCharFormat &f) { f.setFontFamilies({family}); });
    });
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        // Only sizes in (0, 1638] are applied; any other text, such as "0" or "abc", is replaced
        // by the current size again through syncFormat.
        if (ok && size > 0 && size <= 1638)
            applyCharFormat([&](QTextCharFormat &f) { f.setFontPointSize(size); });
        else
            syncFormat();
    });

    // Makes one checkable style button, records its texts and key for retranslate, and applies the
    // change with the button's new checked state.
    const auto style = [this](const char *text, const char *tip, const char *name, const QKeySequence &key,
                              std::function<void(QTextCharFormat &, bool)> change) {
        QAction *a = m_format->addAction(QString());
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        m_styles.append({a, text, tip, key});
        connect(a, &QAction::triggered, this,
                [this, change](bool on) { applyCharFormat([&](QTextCharFormat &f) { change(f, on); }); });
        return a;
    };
    m_format->addSeparator();
    m_bold = style(QT_TR_NOOP("B"), QT_TR_NOOP("Bold"), "BoldButton", QKeySequence::Bold,
                   [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    m_italic = style(QT_TR_NOOP("I"), QT_TR_NOOP("Italic"), "ItalicButton", QKeySequence::Italic,
                     [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    m_underline = style(QT_TR_NOOP("U"), QT_TR_NOOP("Underline"), "UnderlineButton", QKeySequence::Underline,
                        [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    m_strike = style(QT_TR_NOOP("S"), QT_TR_NOOP("Strikeout"), "StrikeButton", {},
                     [](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); });
    // Superscript and subscript share one vertical alignment, so checking one replaces the other,
    // and unchecking either sets normal alignment.
    m_super = style(QT_TR_NOOP("x²"), QT_TR_NOOP("Superscript"), "SuperscriptButton", {},
                    [](QTextCharFormat &f, bool on) {
                        f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript
                                                  : QTextCharFormat::AlignNormal);
                    });
    m_sub = style(
        QT_TR_NOOP("x₂"), QT_TR_NOOP("Subscript"), "SubscriptButton", {}, [](QTextCharFormat &f, bool on) {
            f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
        });
    // Each of these four buttons shows its own style in its label font.
    QFont f = m_bold->font();
    f.setBold(true);
    m_bold->setFont(f);
    f = m_italic->font();
    f.setItalic(true);
    m_italic->setFont(f);
    f = m_underline->font();
    f.setUnderline(true);
    m_underline->setFont(f);
    f = m_strike->font();
    f.setStrikeOut(true);
    m_strike->setFont(f);

    m_format->addSeparator();
    // A QActionGroup is exclusive by default, so only one alignment button stays checked.
    auto *group = new QActionGroup(this);
    const struct {
        const char *name;
        const char *text;
        Qt::Alignment alignment;
    } aligns[] = {{"AlignLeftButton", QT_TR_NOOP("Left"), Qt::AlignLeft},
                  {"AlignCenterButton", QT_TR_NOOP("Centre"), Qt::AlignHCenter},
                  {"AlignRightButton", QT_TR_NOOP("Right"), Qt::AlignRight},
                  {"AlignJustifyButton", QT_TR_NOOP("Justify"), Qt::AlignJustify}};
    for (const auto &al : aligns) {
        QAction *a = m_format->addAction(QString());
        a->setObjectName(QLatin1String(al.name));
        a->setCheckable(true);
        // The alignment words serve as both the text and the tooltip, with no shortcut.
        m_styles.append({a, al.text, al.text, {}});
        group->addAction(a);
        const Qt::Alignment alignment = al.alignment;
        connect(a, &QAction::triggered, this, [this, alignment] { applyAlignment(alignment); });
        m_align.append({a, alignment});
    }
    m_format->addSeparator();
    QAction *bullets = m_format->addAction(QString());
    bullets->setObjectName(QStringLiteral("Bullets1Button"));
    connect(bullets, &QAction::triggered, this, [this] {
        m_main.ExecuteCommand(QStringLiteral("Bullets1"));
        m_editor->setFocus();
    });
    m_commandButtons.append({bullets, QStringLiteral("Bullets1")});
}

void DocumentToolbars::showFor(bool richText)
{
    // A read-only document has its bars off.
    m_richCommands->setEnabled(!m_editor->isReadOnly());
    m_format->setEnabled(!m_editor->isReadOnly());
    m_plain->setEnabled(!m_editor->isReadOnly());
    // The ruler is shown only with the rich bar, since plain text has no indents or tab stops.
    m_rich->setVisible(richText);
    m_ruler->setVisible(richText);
    m_plain->setVisible(!richText);
}

void DocumentToolbars::queueUpdate()
{
    if (m_updateQueued)
        return;
    // The flag coalesces requests: further calls before the zero-delay timer fires do nothing. It
    // is cleared before updating, so a signal raised during the update can queue another pass.
    m_updateQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_updateQueued = false;
        updateCommands();
    });
}

void DocumentToolbars::updateCommands()
{
    const MainViewContext context = m_main.ViewContext();
    for (const auto &[action, name] : m_commandButtons) {
        const QAction *command = m_main.Command(name);
        // A button is enabled only when the main window has its command and CommandAllowed permits
        // it in the current view context.
        action->setEnabled(command && CommandAllowed(name, context));
    }
}

void DocumentToolbars::applyCharFormat(const std::function<void(QTextCharFormat &)> &change)
{
    if (m_editor->isReadOnly())
        return;
    // An empty format with only the changed property set, so the merge leaves every other property
    // of the text as it is.
    QTextCharFormat f;
    change(f);
    // Formats only: the marks keep their object type and the text is not touched.
    m_editor->mergeCurrentCharFormat(f);
    m_editor->setFocus();
    // Marks are refreshed after any format change, just as after a tab-stop change.
    m_main.RefreshMarks(&m_main, true);
}

void DocumentToolbars::applyAlignment(Qt::Alignment alignment)
{
    if (m_editor->isReadOnly())
        return;
    QTextCursor c = m_editor->textCursor();
    QTextBlockFormat f;
    f.setAlignment(alignment);
    // mergeBlockFormat applies the alignment to every paragraph the cursor's selection touches.
    c.mergeBlockFormat(f);
    m_editor->setFocus();
    m_main.RefreshMarks(&m_main, true);
}

void DocumentToolbars::syncFormat()
{
    const QTextCharFormat f = m_editor->currentCharFormat();
    // The blockers keep the combo boxes quiet while they are set; setChecked on the actions does
    // not emit triggered, so nothing here is applied back to the text.
    const QSignalBlocker b1(m_fontName), b2(m_fontSize);
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        m_fontName->setCurrentFont(QFont(families.first()));
    // A point size of 0 means the format does not set one, so the editor's own font size is shown.
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : m_editor->font().pointSizeF();
    m_fontSize->setEditText(QString::number(size));
    // Any weight from Bold up, such as ExtraBold or Black, counts as bold.
    m_bold->setChecked(f.fontWeight() >= QFont::Bold);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    m_strike->setChecked(f.fontStrikeOut());
    m_super->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    m_sub->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    // Left is checked whenever none of Centre, Right or Justify is set, so leading or unset
    // alignment also checks it.
    const Qt::Alignment a = m_editor->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    for (const auto &[action, alignment] : m_align)
        action->setChecked(alignment == Qt::AlignLeft
                               ? !(a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify))
                               : bool(a & alignment));
}

} // namespace corvanel
