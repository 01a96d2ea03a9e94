/*
 * A modal report window built around a rich text editor, with a centimetre ruler, a command
 * toolbar, a formatting toolbar and File, Edit and Search menus. Every action is created with an
 * objectName and owned by the dialog, and later code finds it with findChild by that name. For
 * this reason buildMenus must run before buildToolBars, and both must run before retranslateUi.
 * Callers compose the report at the end of the document in twips-based paragraph spacing. The user
 * can then format, search, save it as RTF or print it with the margin kept in m_marginTwips.
 * Window geometry is restored on the first show and saved whenever the window hides or loses
 * activation.
 */
#include "workspace/retrieval/ui/ReportDlg.h"

#include "platform/richtext/RichEditor.h"
#include "platform/text/AtomicFile.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ui/OutputServices.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

namespace
{

// Paragraph spacing and margins are given in twips; Qt takes points, 20 twips to a point.
constexpr double kTwipsPerPoint = 20.0;

// A ruler in centimetres over the editor's text area.
class Ruler : public QWidget
{
  public:
    // Draws a 5 mm tick on every step, with a longer tick and its number at each whole centimetre
    // from 1 cm on.
    explicit Ruler(QWidget *parent) : QWidget(parent) { setFixedHeight(18); }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, height() - 1, width(), height() - 1);
        p.setPen(palette().color(QPalette::Text));
        QFont f = font();
        f.setPointSizeF(7);
        p.setFont(f);
        // The step comes from the widget's logical DPI. At 96 DPI a centimetre is about 37.8
        // pixels, so 5 mm is about 18.9 pixels.
        const double pixelsPerCm = logicalDpiX() / 2.54;
        const int left = 4;
        for (int mm = 0; left + mm * pixelsPerCm / 10.0 < width(); mm += 5) {
            const int x = left + int(mm * pixelsPerCm / 10.0);
            if (mm % 10 == 0) {
                p.drawLine(x, height() - 7, x, height() - 1);
                if (mm > 0)
                    p.drawText(QRect(x - 10, 0, 20, height() - 7), Qt::AlignCenter, QString::number(mm / 10));
            } else {
                p.drawLine(x, height() - 4, x, height() - 1);
            }
        }
    }
};

// The action is added to owner so its shortcut works in the dialog and findChild can find it by
// name. Its text stays empty until retranslateUi sets it.
QAction *newAction(QWidget *owner, const char *name, const QString &text, const QKeySequence &key = {})
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    owner->addAction(a);
    return a;
}

// Short faces for the format buttons, the letters in the language of the interface (B for bold
// in English, G in French); the full names stay as tool tips.
const std::pair<const char *, const char *> FormatFaces[] = {
    {"TextColor1", QT_TRANSLATE_NOOP("corvanel::TReportDlg", "A")},
    {"BackColor1", "\u25A7"},
    {"Bold1", QT_TRANSLATE_NOOP("corvanel::TReportDlg", "B")},
    {"Italic1", QT_TRANSLATE_NOOP("corvanel::TReportDlg", "I")},
    {"Underline1", QT_TRANSLATE_NOOP("corvanel::TReportDlg", "U")},
    {"StrikeOut1", QT_TRANSLATE_NOOP("corvanel::TReportDlg", "S")},
    {"Superscript1", "x\u00B2"},
    {"Subscript1", "x\u2082"},
    {"AlignLeft1", "\u2261\u2190"},
    {"AlignRight1", "\u2192\u2261"},
    {"AlignJustify1", "\u2261"},
    {"AlignCenter1", "\u2194"}};

} // namespace

// RtfMemo must exist before buildMenus, since the menu slots act on it. The toolbars reuse actions
// created by the menus, and retranslateUi names every action and sizes the window from the
// finished bars.
TReportDlg::TReportDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportDlg"));
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    auto *format = new QToolBar(this);
    format->setObjectName(QStringLiteral("ToolBar2"));
    layout->addWidget(tools);
    layout->addWidget(format);
    auto *ruler = new Ruler(this);
    ruler->setObjectName(QStringLiteral("Ruler"));
    layout->addWidget(ruler);
    RtfMemo = new RichEditor(this);
    RtfMemo->setObjectName(QStringLiteral("RtfMemo"));
    layout->addWidget(RtfMemo, 1);
    buildMenus(bar);
    buildToolBars(tools, format);
    retranslateUi();
    connect(RtfMemo, &QTextEdit::currentCharFormatChanged, this, [this] { syncFormatControls(); });
    // The initial document shown until a caller replaces it.
    showPlaceholder();
}

// Shows "Report" in label style and clears the modified flag. changeEvent can then tell that the
// document is still this untouched placeholder.
void TReportDlg::showPlaceholder()
{
    ClearText();
    AppendText(tr("Report"), 3);
    m_placeholder = RtfMemo->toPlainText();
    RtfMemo->document()->setModified(false);
}

TReportDlg::~TReportDlg() = default;

// Returns a fresh format on each call; the composing methods start every run of text from it.
QTextCharFormat TReportDlg::baseFormat()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("arial")});
    f.setFontPointSize(9);
    f.setFontWeight(QFont::Normal);
    f.setForeground(QColor(Qt::black));
    return f;
}

void TReportDlg::buildMenus(QMenuBar *bar)
{
    QMenu *file = bar->addMenu(QString());
    file->setObjectName(QStringLiteral("File1"));
    file->addAction(newAction(this, "New1", QString(), QKeySequence(Qt::CTRL | Qt::Key_N)));
    file->addAction(newAction(this, "Open1", QString(), QKeySequence(Qt::CTRL | Qt::Key_O)));
    file->addAction(newAction(this, "Save1", QString(), QKeySequence(Qt::CTRL | Qt::Key_S)));
    file->addAction(newAction(this, "SaveAs1", QString()));
    file->addSeparator();
    file->addAction(newAction(this, "PageSetup1", QString()));
    file->addAction(newAction(this, "PrinterSetup1", QString()));
    file->addAction(newAction(this, "Print1", QString(), QKeySequence(Qt::CTRL | Qt::Key_P)));
    file->addSeparator();
    file->addAction(newAction(this, "Close1", QString(), QKeySequence(Qt::CTRL | Qt::Key_Q)));
    QMenu *edit = bar->addMenu(QString());
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->addAction(newAction(this, "Cut1", QString(), QKeySequence(Qt::CTRL | Qt::Key_X)));
    edit->addAction(newAction(this, "Copy1", QString(), QKeySequence(Qt::CTRL | Qt::Key_C)));
    edit->addAction(newAction(this, "Paste1", QString(), QKeySequence(Qt::CTRL | Qt::Key_V)));
    edit->addAction(newAction(this, "Erase1", QString(), QKeySequence(Qt::Key_Delete)));
    edit->addSeparator();
    edit->addAction(newAction(this, "SelectAll1", QString(), QKeySequence(Qt::CTRL | Qt::Key_A)));
    QMenu *search = bar->addMenu(QString());
    search->setObjectName(QStringLiteral("Search1"));
    search->addAction(newAction(this, "Find1", QString(), QKeySequence(Qt::CTRL | Qt::Key_F)));
    search->addAction(newAction(this, "Replace1", QString(), QKeySequence(Qt::CTRL | Qt::Key_R)));
    // The editor's own shortcuts of the edit commands would compete with the menu's.
    for (QAction *a : actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // Connects an action found by its objectName. The name must match one given to newAction.
    const auto on = [this](const char *name, auto slot) {
        connect(findChild<QAction *>(QLatin1String(name)), &QAction::triggered, this, slot);
    };
    on("New1", [this] { NewClick(); });
    on("Open1", [this] { OpenClick(); });
    on("Save1", [this] { SaveClick(); });
    on("SaveAs1", [this] { SaveAsClick(); });
    on("PageSetup1", [this] { PageSetupClick(); });
    on("PrinterSetup1", [this] { PrinterSetupClick(); });
    on("Print1", [this] { PrintClick(); });
    // Closing goes through accept, like every other way out of the window.
    on("Close1", [this] { accept(); });
    on("Cut1", [this] { RtfMemo->cut(); });
    on("Copy1", [this] { RtfMemo->copy(); });
    on("Paste1", [this] { RtfMemo->paste(); });
    on("Erase1", [this] { EraseClick(); });
    on("SelectAll1", [this] { RtfMemo->selectAll(); });
    on("Find1", [this] { FindClick(); });
    on("Replace1", [this] { ReplaceClick(); });
}

void TReportDlg::buildToolBars(QToolBar *tools, QToolBar *format)
{
    // Looks up actions already created by buildMenus, so this must run after it.
    const auto act = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
    act("New1")->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    act("Open1")->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    act("Save1")->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    tools->addAction(act("New1"));
    tools->addAction(act("Open1"));
    tools->addAction(act("Save1"));
    tools->addSeparator();
    tools->addAction(act("Print1"));
    tools->addAction(act("PrinterSetup1"));
    tools->addSeparator();
    tools->addAction(act("Copy1"));
    tools->addAction(act("Cut1"));
    tools->addAction(act("Paste1"));
    tools->addSeparator();
    tools->addAction(act("Find1"));
    tools->addAction(act("Replace1"));
    // The expanding spacer pushes the close button to the right end of the toolbar.
    auto *spacer = new QWidget(tools);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    auto *close = new QToolButton(tools);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setText(QStringLiteral("\u00D7"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    tools->addWidget(close);

    m_fontName = new QFontComboBox(format);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    format->addWidget(m_fontName);
    // Changing the font applies only the family, so size and emphasis of the affected text are
    // kept.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        QTextCharFormat fmt;
        fmt.setFontFamilies({f.family()});
        mergeFormat(fmt);
    });
    m_fontSize = new QComboBox(format);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        m_fontSize->addItem(QString::number(s));
    format->addWidget(m_fontSize);
    // Only a number above zero typed or chosen in the size box is applied; for example "abc" or
    // "0" is ignored.
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (ok && size > 0) {
            QTextCharFormat fmt;
            fmt.setFontPointSize(size);
            mergeFormat(fmt);
        }
    });
    QAction *color = newAction(this, "TextColor1", QString());
    connect(color, &QAction::triggered, this, [this] {
        // The colour dialog starts from the current text colour. A cancelled dialog gives an
        // invalid colour, and nothing changes.
        const QColor c = QColorDialog::getColor(RtfMemo->currentCharFormat().foreground().color(), this);
        if (c.isValid()) {
            QTextCharFormat fmt;
            fmt.setForeground(c);
            mergeFormat(fmt);
        }
    });
    QAction *background = newAction(this, "BackColor1", QString());
    connect(background, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (c.isValid()) {
            QTextCharFormat fmt;
            fmt.setBackground(c);
            mergeFormat(fmt);
        }
    });
    format->addAction(color);
    format->addAction(background);
    format->addSeparator();
    // Each toggle is a checkable action. triggered passes its new checked state, and apply turns
    // that state into a partial format merged into the text.
    const auto toggle = [&](const char *name, auto apply) {
        QAction *a = newAction(this, name, QString());
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, apply](bool on) {
            QTextCharFormat fmt;
            apply(fmt, on);
            mergeFormat(fmt);
        });
        format->addAction(a);
        return a;
    };
    m_bold = toggle("Bold1",
                    [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    m_italic = toggle("Italic1", [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    m_underline = toggle("Underline1", [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    m_strike = toggle("StrikeOut1", [](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); });
    // Superscript and subscript both set the vertical alignment, so switching either off returns
    // the text to normal alignment.
    m_super = toggle("Superscript1", [](QTextCharFormat &f, bool on) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
    m_sub = toggle("Subscript1", [](QTextCharFormat &f, bool on) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
    format->addSeparator();
    // The actions of a QActionGroup are exclusive by default, so only one alignment is checked at
    // a time.
    auto *group = new QActionGroup(this);
    const auto align = [&](const char *name, Qt::Alignment a) {
        QAction *act = newAction(this, name, QString());
        act->setCheckable(true);
        group->addAction(act);
        connect(act, &QAction::triggered, this, [this, a] { RtfMemo->setAlignment(a); });
        format->addAction(act);
    };
    // AlignAbsolute keeps left and right from being mirrored in a right-to-left layout.
    align("AlignLeft1", Qt::AlignLeft | Qt::AlignAbsolute);
    align("AlignRight1", Qt::AlignRight | Qt::AlignAbsolute);
    align("AlignJustify1", Qt::AlignJustify);
    align("AlignCenter1", Qt::AlignHCenter);
    // The "face" property marks actions whose button shows a short face. retranslateUi then gives
    // them their full name as tool tip.
    for (const auto &[name, face] : FormatFaces)
        findChild<QAction *>(QLatin1String(name))->setProperty("face", true); // its full name is its tool tip
    // Shows the B, I, U and S buttons in their own emphasis. Actions that have no button on the
    // bar are skipped.
    const auto styleButton = [format](QAction *a, auto change) {
        if (QWidget *w = format->widgetForAction(a)) {
            QFont f = w->font();
            change(f);
            w->setFont(f);
        }
    };
    styleButton(m_bold, [](QFont &f) { f.setBold(true); });
    styleButton(m_italic, [](QFont &f) { f.setItalic(true); });
    styleButton(m_underline, [](QFont &f) { f.setUnderline(true); });
    styleButton(m_strike, [](QFont &f) { f.setStrikeOut(true); });
}

// With no selection, the format goes to the word under the cursor. It is also merged into the
// current format, so text typed next takes it too.
void TReportDlg::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor c = RtfMemo->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(format);
    RtfMemo->mergeCurrentCharFormat(format);
}

// Signals of the two combo boxes are blocked so that showing the cursor's format does not merge it
// back into the text. The toggles need no blocker because setChecked does not emit triggered.
void TReportDlg::syncFormatControls()
{
    const QTextCharFormat f = RtfMemo->currentCharFormat();
    const QSignalBlocker b1(m_fontName), b2(m_fontSize);
    m_fontName->setCurrentFont(f.font());
    // A point size of 0 means the format sets none, and 9 (the base size) is shown instead.
    m_fontSize->setCurrentText(QString::number(f.fontPointSize() > 0 ? f.fontPointSize() : 9));
    m_bold->setChecked(f.fontWeight() >= QFont::Bold);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    m_strike->setChecked(f.fontStrikeOut());
    m_super->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    m_sub->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
}

// ---------------------------------------------------------------- composing

void TReportDlg::ClearText()
{
    // Resets both the default font and the cursor formats, so typed and appended text start in the
    // base characters. The margin goes back to 720 twips, which is 12.7 mm.
    RtfMemo->clear();
    QTextDocument *doc = RtfMemo->document();
    doc->setDefaultFont(baseFormat().font());
    QTextCursor c(doc);
    c.setBlockCharFormat(baseFormat());
    c.setCharFormat(baseFormat());
    RtfMemo->setTextCursor(c);
    RtfMemo->setCurrentCharFormat(baseFormat());
    m_marginTwips = 720;
}

void TReportDlg::AddText(const QString &text, int spacing)
{
    // Always writes at the end of the document, whatever the user's cursor or selection. Because a
    // cleared document already has one empty paragraph, the first AddText after ClearText leaves
    // an empty paragraph above it.
    QTextCursor c(RtfMemo->document());
    c.movePosition(QTextCursor::End);
    QTextBlockFormat block;
    // For example, a spacing of 300 twips becomes a top margin of 15 points.
    block.setTopMargin(spacing / kTwipsPerPoint);
    c.insertBlock(block, baseFormat());
    if (!text.isEmpty())
        c.insertText(text, baseFormat());
}

void TReportDlg::AppendText(const QString &text, int style)
{
    QTextCursor c(RtfMemo->document());
    c.movePosition(QTextCursor::End);
    // Style numbers outside 1 to 3 leave the base characters unchanged.
    QTextCharFormat f = baseFormat();
    if (style >= 1 && style <= 3)
        f.setFontWeight(QFont::Bold);
    if (style == 3)
        f.setForeground(QColor(0, 0, 128));
    c.insertText(text, f);
}

// ---------------------------------------------------------------- files and printing

bool TReportDlg::writeTo(const QString &path)
{
    // The report is written as RTF to a replacement file. On failure an error box explains why,
    // and the file name and modified flag stay as they were.
    const QByteArray rtf = RtfMemo->saveRtf();
    QString why;
    if (!ReplaceFileAtomically(path, rtf, &why)) {
        ShowErrorBox(tr("Cannot write the file %1: %2").arg(path, why));
        return false;
    }
    m_fileName = path;
    RtfMemo->setModified(false);
    return true;
}

void TReportDlg::SaveClick()
{
    // A report that has never been saved or opened asks for a name first.
    if (m_fileName.isEmpty())
        SaveAsClick();
    else
        writeTo(m_fileName);
}

void TReportDlg::SaveAsClick()
{
    QString path = Prompts::instance().saveFileName(tr("Save as"), ProjectFolder,
                                                    tr("Rich text files (*.rtf);;All files (*)"));
    if (path.isEmpty())
        return;
    // A name without a suffix gets ".rtf": "report" becomes "report.rtf", while "report.txt" is
    // kept as given.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    writeTo(path);
}

void TReportDlg::OpenClick()
{
    const QString path = Prompts::instance().openFileName(
        tr("Open"), ProjectFolder, tr("Rich text files (*.rtf);;Text files (*.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorBox(tr("Cannot read the file %1: %2").arg(path, file.errorString()));
        return;
    }
    // The bytes read go to loadRtf whichever filter was chosen.
    RtfMemo->loadRtf(file.readAll());
    m_fileName = path;
}

void TReportDlg::PageSetupClick()
{
    // Both setup dialogs change the program's shared printer, which PrintClick then uses.
    QPageSetupDialog dialog(&ProgramPrinter(), this);
    dialog.exec();
}

void TReportDlg::PrinterSetupClick()
{
    QPrintDialog dialog(&ProgramPrinter(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.exec();
}

void TReportDlg::PrintClick()
{
    PrintOn(ProgramPrinter());
}

void TReportDlg::PrintOn(QPrinter &printer)
{
    // Twips to millimetres: 720 / 1440 × 25.4 gives 12.7 mm, the same on all four sides.
    const double mm = m_marginTwips / 1440.0 * 25.4;
    printer.setPageMargins(QMarginsF(mm, mm, mm, mm), QPageLayout::Millimeter);
    printer.setDocName(windowTitle());
    RtfMemo->document()->print(&printer);
}

// ---------------------------------------------------------------- editing and search

void TReportDlg::EraseClick()
{
    if (RtfMemo->textCursor().hasSelection())
        RtfMemo->deleteSelection(false);
}

void TReportDlg::FindClick()
{
    // The prompt starts with the previous search text. Cancelling or entering nothing does
    // nothing.
    QString needle = m_lastFind;
    if (!Prompts::instance().inputText(tr("Find"), tr("Text to find:"), needle) || needle.isEmpty())
        return;
    m_lastFind = needle;
    // Searching starts after the current selection, so repeated Find steps through matches. For
    // example, a match selected at 10 with length 4 makes the next search start at 14. When
    // nothing is found after it, the search starts again from the top.
    const int from = RtfMemo->selectionStart() + RtfMemo->selectionLength();
    FindMatch m = RtfMemo->findText(needle, from);
    if (!m.found())
        m = RtfMemo->findText(needle, 0);
    if (!m.found()) {
        Prompts::instance().messageBox(tr("\"%1\" was not found.").arg(needle));
        return;
    }
    RtfMemo->setSelection(m.start, m.length);
}

void TReportDlg::ReplaceClick()
{
    QString needle = m_lastFind;
    if (!Prompts::instance().inputText(tr("Replace"), tr("Text to find:"), needle))
        return;
    if (needle.isEmpty()) {
        ShowErrorBox(tr("Enter the text to replace."));
        return;
    }
    m_lastFind = needle;
    QString replacement;
    if (!Prompts::instance().inputText(tr("Replace"), tr("Replace with:"), replacement))
        return;
    // Every occurrence is replaced from the start of the document, whatever the cursor position.
    int from = 0;
    int count = 0;
    for (FindMatch m = RtfMemo->findText(needle, from); m.found(); m = RtfMemo->findText(needle, from)) {
        RtfMemo->setSelection(m.start, m.length);
        RtfMemo->replaceSelection(replacement);
        // For example, replacing "a" with "aa" at position 0 resumes at 2, so the inserted text is
        // never matched again and the loop ends. An empty replacement resumes at the match
        // position.
        from = m.start + int(replacement.size()); // never inside the replacement
        ++count;
    }
    // The count is reported even when it is zero.
    Prompts::instance().messageBox(tr("Occurrences replaced: %1").arg(count));
}

// ---------------------------------------------------------------- state

void TReportDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The saved geometry is restored only on the first show, so later shows keep the size the user
    // gave.
    if (!m_stateRestored) {
        m_stateRestored = true;
        RestoreFormState(this);
    }
    // Brings the cursor into view on every show.
    RtfMemo->ensureCursorVisible();
}

void TReportDlg::hideEvent(QHideEvent *event)
{
    // Saves the window's state on every hide.
    SaveFormState(this);
    QDialog::hideEvent(event);
}

void TReportDlg::retranslateUi()
{
    setWindowTitle(tr("Report"));
    // Menus and actions are found by objectName, so this needs the bars built first.
    const std::pair<const char *, QString> menus[] = {
        {"File1", tr("&File")}, {"Edit1", tr("&Edit")}, {"Search1", tr("&Search")}};
    for (const auto &[name, text] : menus)
        findChild<QMenu *>(QLatin1String(name))->setTitle(text);
    const std::pair<const char *, QString> actions[] = {{"New1", tr("&New")},
                                                        {"Open1", tr("&Open...")},
                                                        {"Save1", tr("&Save")},
                                                        {"SaveAs1", tr("&Save as...")},
                                                        {"PageSetup1", tr("Page setup...")},
                                                        {"PrinterSetup1", tr("Printer setup...")},
                                                        {"Print1", tr("&Print")},
                                                        {"Close1", tr("&Close")},
                                                        {"Cut1", tr("&Cut")},
                                                        {"Copy1", tr("C&opy")},
                                                        {"Paste1", tr("&Paste")},
                                                        {"Erase1", tr("&Erase")},
                                                        {"SelectAll1", tr("Select &All")},
                                                        {"Find1", tr("&Find...")},
                                                        {"Replace1", tr("&Replace...")},
                                                        {"TextColor1", tr("Text colour")},
                                                        {"BackColor1", tr("Background colour")},
                                                        {"Bold1", tr("Bold")},
                                                        {"Italic1", tr("Italic")},
                                                        {"Underline1", tr("Underline")},
                                                        {"StrikeOut1", tr("Strike-out")},
                                                        {"Superscript1", tr("Superscript")},
                                                        {"Subscript1", tr("Subscript")},
                                                        {"AlignLeft1", tr("Left")},
                                                        {"AlignRight1", tr("Right")},
                                                        {"AlignJustify1", tr("Justified")},
                                                        {"AlignCenter1", tr("Centred")}};
    for (const auto &[name, text] : actions) {
        QAction *a = findChild<QAction *>(QLatin1String(name));
        a->setText(text);
        // Actions marked as faces show a short symbol on their button, so their full name is kept
        // as tool tip.
        if (a->property("face").toBool())
            a->setToolTip(text);
    }
    findChild<QToolButton *>(QStringLiteral("CloseBtn"))->setToolTip(tr("Close"));
    // tr translates the letters marked for this class's context and leaves the bare symbols
    // unchanged.
    for (const auto &[name, face] : FormatFaces)
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            a->setIconText(tr(face));
    // No button of the bars is put away out of sight: the window is at least as wide as the bars
    // ask in this language, within the screen.
    int wanted = 0;
    for (const QToolBar *bar : findChildren<QToolBar *>())
        wanted = std::max(wanted, bar->sizeHint().width());
    // Adds the layout's side margins to the widest bar's hint. The result is then capped at the
    // available screen width.
    const QMargins margins = layout()->contentsMargins();
    wanted += margins.left() + margins.right();
    if (const QScreen *s = screen())
        wanted = std::min(wanted, s->availableGeometry().width());
    setMinimumWidth(wanted);
}

void TReportDlg::changeEvent(QEvent *event)
{
    // RtfMemo is checked because a language change can arrive before the constructor has built the
    // editor and the bars that retranslateUi looks up.
    if (event->type() == QEvent::LanguageChange && RtfMemo) {
        retranslateUi();
        // The initial document, untouched, in the new language.
        if (!m_placeholder.isEmpty() && !RtfMemo->document()->isModified() &&
            RtfMemo->toPlainText() == m_placeholder)
            showPlaceholder();
    }
    // Saves the geometry when the visible window loses activation, not only when it hides.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        SaveFormState(this);
    QDialog::changeEvent(event);
}

} // namespace corvanel
