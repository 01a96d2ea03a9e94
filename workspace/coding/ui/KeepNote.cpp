/*
 * A project notes window kept beside the main window. ProjectNoteFile reads and writes the
 * project's NOTE companion file as raw RTF bytes, and it refuses to write over a note it could not
 * read. ReadNotePlacement and WriteNotePlacement keep the window's geometry in the project's lpj
 * file under OPTIONS. TKeepNote registers itself in the global KeepNote and stores its actions by
 * object name in m_actions, and retranslateUi sets their texts. Non-spontaneous show and hide
 * events, guarded by m_shown, drive FormShow (place, then load) and FormHide (store placement,
 * then save).
 */
#include "workspace/coding/ui/KeepNote.h"

#include "platform/ini/IniFile.h"
#include "platform/richtext/RichEditor.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHideEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QTextCursor>
#include <QToolBar>

namespace corvanel
{

// Set by the window's constructor and cleared by its destructor only if it still points at that
// window.
TKeepNote *KeepNote = nullptr;

// ---- the file

QString ProjectNoteFile::pathFor(const QString &caseTable)
{
    // An empty case table gives an empty path, which load treats as no note yet.
    return caseTable.isEmpty() ? QString() : CompanionFile(caseTable, QStringLiteral("NOTE"));
}

bool ProjectNoteFile::load(const QString &path)
{
    // Every load resets the path, bytes and error state, so a failure from an earlier project does
    // not carry over.
    m_path = path;
    m_bytes.clear();
    m_failed = false;
    m_error.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return true; // no note yet
    QFile f(path);
    // A path that is not a file, such as a folder, fails here just as an unopenable file does.
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        m_failed = true;
        m_error = QApplication::translate("corvanel::TKeepNote", "The notes file %1 cannot be read: %2")
                      .arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    m_bytes = f.readAll();
    // A read error after a successful open also marks the load as failed and drops any partial
    // bytes.
    if (f.error() != QFileDevice::NoError) {
        m_bytes.clear();
        m_failed = true;
        m_error = QApplication::translate("corvanel::TKeepNote", "The notes file %1 cannot be read: %2")
                      .arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

bool ProjectNoteFile::save(const QByteArray &bytes)
{
    // With no path there is nowhere to write; false is returned without setting an error.
    if (m_path.isEmpty())
        return false;
    // After a failed load the note is never written, so the unread note on disk is kept.
    if (m_failed) {
        m_error = QApplication::translate("corvanel::TKeepNote",
                                          "The notes file %1 could not be read, so it is not written over.")
                      .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    if (!WriteFileAtomically(m_path, bytes)) {
        m_error = QApplication::translate("corvanel::TKeepNote", "The notes file %1 cannot be written.")
                      .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // The saved bytes become the loaded content only after the write succeeds.
    m_bytes = bytes;
    return true;
}

// ---- placement

namespace
{
const QString Options = QStringLiteral("OPTIONS");
const QString WidthKey = QStringLiteral("Note Width");
const QString HeightKey = QStringLiteral("Note Height");
const QString TopKey = QStringLiteral("Note Top");
const QString LeftKey = QStringLiteral("Note Left");
} // namespace

NotePlacement ReadNotePlacement(const QString &lpjPath, const NotePlacement &current)
{
    // Any key missing from the file keeps the value from current.
    NotePlacement p = current;
    if (lpjPath.isEmpty())
        return p;
    const IniFile ini(lpjPath);
    p.width = ini.readInteger(Options, WidthKey, current.width);
    p.height = ini.readInteger(Options, HeightKey, current.height);
    p.top = ini.readInteger(Options, TopKey, current.top);
    p.left = ini.readInteger(Options, LeftKey, current.left);
    return p;
}

bool WriteNotePlacement(const QString &lpjPath, const NotePlacement &p)
{
    if (lpjPath.isEmpty())
        return false;
    IniFile ini(lpjPath);
    // The writes stop at the first one that fails, and the result is false.
    return ini.writeInteger(Options, WidthKey, p.width) && ini.writeInteger(Options, HeightKey, p.height) &&
           ini.writeInteger(Options, TopKey, p.top) && ini.writeInteger(Options, LeftKey, p.left);
}

// ---- the window

TKeepNote::TKeepNote(QWidget *parent) : QMainWindow(parent)
{
    KeepNote = this;
    setObjectName(QStringLiteral("KeepNote"));
    // The notes window stays above other windows.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    Memo1 = new RichEditor(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setFont(QFont(QStringLiteral("Arial"), 11));
    Memo1->setAcceptDrops(true);
    setCentralWidget(Memo1);
    buildMenus();
    retranslateUi();
    resize(560, 420);
}

TKeepNote::~TKeepNote()
{
    if (KeepNote == this)
        KeepNote = nullptr;
}

QAction *TKeepNote::addCommand(QMenu *menu, const char *name, const char *shortcut)
{
    // With no menu the action belongs to the window and sits in no menu.
    auto *a = menu ? menu->addAction(QString()) : new QAction(this);
    a->setObjectName(QLatin1String(name));
    // An empty shortcut string sets no shortcut.
    if (*shortcut)
        a->setShortcut(QKeySequence(QLatin1String(shortcut)));
    // Actions are looked up by object name through Command; inserting a repeated name replaces the
    // earlier entry.
    m_actions.insert(QLatin1String(name), a);
    return a;
}

QAction *TKeepNote::Command(const QString &name) const
{
    // An unregistered name gives a null action.
    return m_actions.value(name);
}

void TKeepNote::buildMenus()
{
    m_fileMenu = menuBar()->addMenu(QString());
    m_fileMenu->setObjectName(QStringLiteral("File1"));
    connect(addCommand(m_fileMenu, "New1", "Ctrl+N"), &QAction::triggered, this, &TKeepNote::New1Click);
    connect(addCommand(m_fileMenu, "Open1", "Ctrl+O"), &QAction::triggered, this, &TKeepNote::Open1Click);
    connect(addCommand(m_fileMenu, "Save1", "Ctrl+S"), &QAction::triggered, this, &TKeepNote::Save1Click);
    connect(addCommand(m_fileMenu, "SaveAs1"), &QAction::triggered, this, &TKeepNote::SaveAs1Click);
    // The action exists so it can be looked up and translated, but it never shows.
    addCommand(m_fileMenu, "PrinterSetup1")->setVisible(false);
    connect(addCommand(m_fileMenu, "Print1", "Ctrl+P"), &QAction::triggered, this, &TKeepNote::Print1Click);
    connect(addCommand(m_fileMenu, "Close1", "Ctrl+Q"), &QAction::triggered, this, &TKeepNote::Close1Click);

    m_editMenu = menuBar()->addMenu(QString());
    m_editMenu->setObjectName(QStringLiteral("Edit1"));
    connect(m_editMenu, &QMenu::aboutToShow, this, &TKeepNote::EditMenuPopup);
    QAction *undo = addCommand(m_editMenu, "Undo1", "Ctrl+Z");
    connect(undo, &QAction::triggered, Memo1, &QTextEdit::undo);
    // Redo is not in the menu but answers its key: an action hidden in a menu would not, so it
    // belongs to the window alone.
    QAction *redo = addCommand(nullptr, "Redo1", "Ctrl+Y");
    addAction(redo);
    connect(redo, &QAction::triggered, Memo1, &QTextEdit::redo);
    // The keys the editor does not answer itself (Ctrl+Y where the system's redo key is another)
    // reach the commands, which follow the editor's undo stack as it changes.
    connect(Memo1, &QTextEdit::undoAvailable, undo, &QAction::setEnabled);
    connect(Memo1, &QTextEdit::redoAvailable, redo, &QAction::setEnabled);
    connect(addCommand(m_editMenu, "Cut1", "Ctrl+X"), &QAction::triggered, Memo1, &RichEditor::cut);
    connect(addCommand(m_editMenu, "Copy1", "Ctrl+C"), &QAction::triggered, Memo1, &QTextEdit::copy);
    connect(addCommand(m_editMenu, "Paste1", "Ctrl+V"), &QAction::triggered, Memo1, &QTextEdit::paste);
    connect(addCommand(m_editMenu, "Erase1", "Del"), &QAction::triggered, this,
            [this] { Memo1->deleteSelection(false); });
    // The editor handles select-all itself, so this action is given a key but no handler.
    addCommand(m_editMenu, "SelectAll1", "Ctrl+A"); // no command of its own: the editor selects all
    connect(addCommand(m_editMenu, "Find1", "Ctrl+F"), &QAction::triggered, this, &TKeepNote::Find1Click);
    connect(addCommand(m_editMenu, "Replace1", "Ctrl+R"), &QAction::triggered, this,
            &TKeepNote::Replace1Click);

    m_formatMenu = menuBar()->addMenu(QString());
    m_formatMenu->setObjectName(QStringLiteral("Format1"));
    connect(addCommand(m_formatMenu, "Font1"), &QAction::triggered, this, &TKeepNote::Font1Click);

    m_viewMenu = menuBar()->addMenu(QString());
    m_viewMenu->setObjectName(QStringLiteral("View1"));
    m_viewGroup = new QActionGroup(this);
    QAction *draft = addCommand(m_viewMenu, "DraftMode1");
    QAction *page = addCommand(m_viewMenu, "PageMode1");
    for (QAction *a : {draft, page}) {
        a->setCheckable(true);
        a->setActionGroup(m_viewGroup);
    }
    // Draft mode starts checked; the action group lets only one of the two be checked at a time.
    draft->setChecked(true);

    auto *bar = addToolBar(QString());
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->addAction(Command(QStringLiteral("New1")));
    bar->addAction(Command(QStringLiteral("Open1")));
    bar->addAction(Command(QStringLiteral("Save1")));
    bar->addAction(Command(QStringLiteral("Print1")));
    bar->addSeparator();
    // Each toolbar toggle is registered like the menu commands, and turning it on or off merges
    // just its one format change into the editor's current format.
    auto toggle = [this, bar](const char *name, auto apply) {
        QAction *a = bar->addAction(QString());
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        m_actions.insert(QLatin1String(name), a);
        connect(a, &QAction::toggled, this, [this, apply](bool on) {
            QTextCharFormat f;
            apply(f, on);
            Memo1->mergeCurrentCharFormat(f);
        });
    };
    toggle("BoldBtn", [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    toggle("ItalicBtn", [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    toggle("UnderlineBtn", [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    // The blockers stop setChecked from emitting toggled, which would otherwise merge the format
    // straight back into the editor.
    connect(Memo1, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &f) {
        const QSignalBlocker b1(Command(QStringLiteral("BoldBtn")));
        const QSignalBlocker b2(Command(QStringLiteral("ItalicBtn")));
        const QSignalBlocker b3(Command(QStringLiteral("UnderlineBtn")));
        Command(QStringLiteral("BoldBtn"))->setChecked(f.fontWeight() >= QFont::Bold);
        Command(QStringLiteral("ItalicBtn"))->setChecked(f.fontItalic());
        Command(QStringLiteral("UnderlineBtn"))->setChecked(f.fontUnderline());
    });
}

void TKeepNote::retranslateUi()
{
    m_fileMenu->setTitle(tr("&File"));
    m_editMenu->setTitle(tr("&Edit"));
    m_formatMenu->setTitle(tr("F&ormat"));
    m_viewMenu->setTitle(tr("&View"));
    const std::pair<const char *, QString> texts[] = {
        {"New1", tr("&New")},
        {"Open1", tr("&Open...")},
        {"Save1", tr("&Save")},
        {"SaveAs1", tr("&Save as...")},
        {"PrinterSetup1", tr("Printer setup...")},
        {"Print1", tr("&Print")},
        {"Close1", tr("&Close")},
        {"Undo1", tr("Undo")},
        {"Redo1", tr("Redo")},
        {"Cut1", tr("&Cut")},
        {"Copy1", tr("C&opy")},
        {"Paste1", tr("&Paste")},
        {"Erase1", tr("&Erase")},
        {"SelectAll1", tr("Select &All")},
        {"Find1", tr("&Find...")},
        {"Replace1", tr("&Replace...")},
        {"Font1", tr("&Font...")},
        {"DraftMode1", tr("Draft mode")},
        {"PageMode1", tr("Page mode")},
        {"BoldBtn", tr("Bold")},
        {"ItalicBtn", tr("Italic")},
        {"UnderlineBtn", tr("Underline")},
    };
    // Every name in this table is registered in buildMenus, so Command returns an action for each
    // one.
    for (const auto &t : texts)
        Command(QLatin1String(t.first))->setText(t.second);
    // The window title is translated too, through FormActivate.
    FormActivate();
}

void TKeepNote::setProject(const QString &caseTable)
{
    // Setting the same project again does nothing.
    if (caseTable == m_project)
        return;
    // Hiding before the project changes runs FormHide with the old project, so its placement and
    // note go to its own files.
    if (m_shown)
        hide();
    m_project = caseTable;
}

void TKeepNote::FormActivate()
{
    if (m_project.isEmpty())
        return;
    // The title shows the case table's file name without its directory or last suffix.
    setWindowTitle(tr("Notes on project ") + QFileInfo(m_project).completeBaseName());
}

void TKeepNote::FormShow()
{
    const QString lpj = m_project.isEmpty() ? QString() : CompanionFile(m_project, QStringLiteral("lpj"));
    // The window's current geometry is the default for each value missing from the lpj file; the
    // fields run width, height, top, left.
    const NotePlacement p = ReadNotePlacement(lpj, {width(), height(), y(), x()});
    // The file's numbers are brought onto the screen: a huge or negative size or a place far
    // off would give a window nobody can reach (or one the platform cannot make).
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect fitted = FitWindowToArea(p.left, p.top, p.width, p.height, area, size());
    resize(fitted.size());
    move(fitted.topLeft());
    // The editor is emptied and made writable before loading, so nothing from the previous project
    // stays.
    Memo1->clear();
    Memo1->setReadOnly(false);
    if (!m_file.load(ProjectNoteFile::pathFor(m_project))) {
        // The note stays on disk untouched; the window shows nothing that could replace it.
        Memo1->setReadOnly(true);
        ShowErrorBox(m_file.error());
        return;
    }
    // An empty or missing note leaves the editor empty.
    if (!m_file.bytes().isEmpty())
        Memo1->loadRtf(m_file.bytes());
    // A freshly loaded note starts as unmodified.
    Memo1->setModified(false);
}

void TKeepNote::FormHide()
{
    if (m_project.isEmpty())
        return;
    // The placement is saved even when the note itself is not.
    WriteNotePlacement(CompanionFile(m_project, QStringLiteral("lpj")), {width(), height(), y(), x()});
    if (m_file.loadFailed())
        return; // never written over
    if (!m_file.save(Memo1->saveRtf()))
        ShowErrorBox(m_file.error());
}

void TKeepNote::ClearText()
{
    Memo1->clear();
    QTextCharFormat f;
    // The small Arial font is set both as the current format and as the document's default font,
    // so new text and empty paragraphs match.
    f.setFont(QFont(QStringLiteral("Arial"), 9));
    Memo1->setCurrentCharFormat(f);
    Memo1->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 9));
}

void TKeepNote::New1Click()
{
    // The text is cleared only after the user confirms.
    if (ConfirmYesNo(tr("Are you sure you want to clear this text?")))
        ClearText();
}

void TKeepNote::Open1Click()
{
    const QString path =
        Prompts::instance().openFileName(tr("Open"), ProjectFolder, tr("Rich text (*.rtf);;All files (*)"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowErrorBox(
            tr("The file %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
        return;
    }
    Memo1->loadRtf(f.readAll());
    // The opened file only replaces the editor's text: FormHide still saves into the project's
    // NOTE file, and m_lastFile only sets where Save writes.
    Memo1->setModified(true);
    m_lastFile = path;
}

void TKeepNote::Save1Click()
{
    // With no file chosen yet, Save behaves like Save as.
    if (m_lastFile.isEmpty()) {
        SaveAs1Click();
        return;
    }
    // The file is written atomically, and the project note file is not touched.
    if (!WriteFileAtomically(m_lastFile, Memo1->saveRtf()))
        ShowErrorBox(tr("The file %1 cannot be written.").arg(QDir::toNativeSeparators(m_lastFile)));
}

void TKeepNote::SaveAs1Click()
{
    const QString path = Prompts::instance().saveFileName(tr("Save as"), ProjectFolder,
                                                          tr("Rich text (*.rtf);;All files (*)"));
    if (path.isEmpty())
        return;
    m_lastFile = path;
    // The save itself goes through Save1Click, which writes to the path just chosen.
    Save1Click();
}

void TKeepNote::Print1Click()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        Memo1->print(&printer);
}

void TKeepNote::Close1Click()
{
    hide();
}

void TKeepNote::Font1Click()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Memo1->currentFont(), this);
    if (!ok)
        return;
    QTextCharFormat f;
    f.setFont(font);
    Memo1->mergeCurrentCharFormat(f);
}

void TKeepNote::Find1Click()
{
    QString text;
    if (!Prompts::instance().inputText(tr("Find"), tr("Text to find:"), text) || text.isEmpty())
        return;
    // The search starts after the current selection and wraps to the beginning when nothing
    // follows.
    const int from = Memo1->selectionStart() + Memo1->selectionLength();
    FindMatch m = Memo1->findText(text, from);
    if (!m.found())
        m = Memo1->findText(text, 0);
    if (m.found())
        Memo1->setSelection(m.start, m.length);
    else
        Prompts::instance().messageBox(tr("The text was not found."));
}

void TKeepNote::Replace1Click()
{
    // A read-only editor, as after a failed note load, takes no replacements.
    if (Memo1->isReadOnly())
        return;
    QString text, replacement;
    if (!Prompts::instance().inputText(tr("Replace"), tr("Text to find:"), text) || text.isEmpty())
        return;
    if (!Prompts::instance().inputText(tr("Replace"), tr("Replace with:"), replacement))
        return;
    // Only a selection that is the text sought is replaced.
    if (Memo1->selectedPlainText().compare(text, Qt::CaseInsensitive) == 0)
        Memo1->replaceSelection(replacement);
    // The search for the next occurrence starts after the replaced text, and it does not wrap.
    const int from = Memo1->selectionStart() + Memo1->selectionLength();
    const FindMatch m = Memo1->findText(text, from);
    if (m.found())
        Memo1->setSelection(m.start, m.length);
    else
        Prompts::instance().messageBox(tr("The text was not found."));
}

void TKeepNote::EditMenuPopup()
{
    // Enabled states are refreshed each time the menu opens, from the document's undo stack, the
    // selection and the clipboard.
    Command(QStringLiteral("Undo1"))->setEnabled(Memo1->document()->isUndoAvailable());
    Command(QStringLiteral("Redo1"))->setEnabled(Memo1->document()->isRedoAvailable());
    const bool selected = Memo1->textCursor().hasSelection();
    Command(QStringLiteral("Cut1"))->setEnabled(selected);
    Command(QStringLiteral("Copy1"))->setEnabled(selected);
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    Command(QStringLiteral("Paste1"))->setEnabled(clip && clip->hasText());
}

void TKeepNote::showEvent(QShowEvent *event)
{
    // Only show and hide calls from the program count, not ones the window system sends; m_shown
    // keeps a repeated show from reloading the note.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
    QMainWindow::showEvent(event);
}

void TKeepNote::hideEvent(QHideEvent *event)
{
    // The same guard keeps FormHide from running twice, so the note is saved once per hide.
    if (!event->spontaneous() && m_shown) {
        m_shown = false;
        FormHide();
    }
    QMainWindow::hideEvent(event);
}

bool TKeepNote::event(QEvent *event)
{
    // The title is reset each time the window becomes active.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TKeepNote::changeEvent(QEvent *event)
{
    // A language change rebuilds every menu text and action text.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

} // namespace corvanel
