/*
 * Connects the main window's document commands (editing, formatting, import and export, printing,
 * spelling, find and replace) to the rich-text editor and the case table. InstallDocumentCommands
 * makes one DocumentCommands per main window, found again by its object name. The constructor
 * registers the handlers by command name, then finishes any interrupted Replace All, and does so
 * again each time a document is shown. Find and replace work in the shown editor first and then go
 * on to the other cases through FindInOtherCases and ReplaceInOtherCases. The last search text is
 * kept in LastFindText and the running count in ReplaceCount.
 */
#include "workspace/document/ui/DocumentCommands.h"
#include "workspace/output/ui/OutputServices.h"

#include "platform/richtext/DocumentPrint.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/schema/DataModule.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/document/DocumentSearch.h"
#include "workspace/document/ui/DocumentToolbars.h"
#include "workspace/document/ui/FindDialog.h"
#include "workspace/document/ui/FormatDialogs.h"
#include "workspace/document/ui/SpellDialogs.h"
#include "workspace/document/ui/SpellUnderline.h"
#include "workspace/main/ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace corvanel
{

namespace
{

// QT_TRANSLATE_NOOP only marks the text for translation; tr(DocumentFileFilter) translates it
// where the dialogs are opened.
const char *const DocumentFileFilter = QT_TRANSLATE_NOOP(
    "corvanel::DocumentCommands", "Rich text (*.rtf);;Text (*.txt);;HTML (*.htm *.html);;All files (*)");

bool isHtml(const QString &path)
{
    // The comparison ignores case, so "Page.HTM" counts as HTML.
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("htm") || ext == QLatin1String("html");
}

} // namespace

DocumentDialogs &DocumentCommandDialogs()
{
    // Built on first call and returned by reference, so both functions can be swapped out. The
    // font is changed only when the user confirms.
    static DocumentDialogs dialogs{[](QFont &font) {
                                       bool ok = false;
                                       const QFont chosen =
                                           QFontDialog::getFont(&ok, font, QApplication::activeWindow());
                                       if (ok)
                                           font = chosen;
                                       return ok;
                                   },
                                   [](QPrinter &printer) {
                                       QPrintDialog dialog(&printer, QApplication::activeWindow());
                                       return dialog.exec() == QDialog::Accepted;
                                   }};
    return dialogs;
}

std::unique_ptr<QTextDocument> DocumentWithoutMarks(const QTextDocument &doc)
{
    // A clone, so the editor's document keeps its marks; the caller owns the copy.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    QTextCursor c(copy.get());
    // From the end, so that the positions still to visit do not move.
    for (QTextBlock b = copy->lastBlock(); b.isValid(); b = b.previous()) {
        // Each block is also walked from its last fragment back, for the same reason.
        for (QTextBlock::iterator it = b.end(); it != b.begin();) {
            --it;
            const QTextFragment f = it.fragment();
            // A mark is a fragment whose character format has MarkObjectType; all other fragments
            // stay.
            if (!f.isValid() || f.charFormat().objectType() != RichDocument::MarkObjectType)
                continue;
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }
    return copy;
}

void ExportDocumentFile(const RichEditor &editor, const QString &path)
{
    QByteArray bytes;
    const QString ext = QFileInfo(path).suffix().toLower();
    // The editor writes RTF itself. Any other extension, an unknown one included, gets the text
    // without marks: as HTML for htm or html, otherwise as plain text, both in UTF-8.
    if (ext == QLatin1String("rtf")) {
        bytes = editor.saveRtf();
    } else {
        const std::unique_ptr<QTextDocument> plain = DocumentWithoutMarks(*editor.document());
        bytes = isHtml(path) ? plain->toHtml().toUtf8() : plain->toPlainText().toUtf8();
    }
    QString why;
    // A failed write is thrown as an AppError that carries the reason.
    if (!ReplaceFileAtomically(path, bytes, &why))
        throw AppError(
            QCoreApplication::translate("corvanel::DocumentCommands", "Cannot write the file %1: %2")
                .arg(path, why));
}

void ImportDocumentFile(RichEditor &editor, const QString &path, bool plainOnly)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QCoreApplication::translate("corvanel::DocumentCommands", "Cannot read the file %1: %2")
                .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QTextDocumentFragment fragment;
    RichDocument loaded;
    // RTF is recognised by its content and HTML by its extension; anything else is read as text.
    if (bytes.startsWith("{\\rtf")) {
        loaded.loadRtf(bytes);
        fragment = QTextDocumentFragment(loaded.textDocument());
    } else if (isHtml(path)) {
        fragment = QTextDocumentFragment::fromHtml(QString::fromUtf8(bytes));
    } else {
        // UTF-8 is tried first; bytes that are not valid UTF-8 are decoded as cp1252 instead.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        if (utf8.hasError())
            text = cp1252::decode(bytes);
        fragment = QTextDocumentFragment::fromPlainText(text);
    }
    // Formatting is dropped after loading, so an RTF or HTML file still gives its text.
    if (plainOnly)
        fragment = QTextDocumentFragment::fromPlainText(fragment.toPlainText());
    RichDocument *doc = editor.richDocument();
    int after = 0;
    // The whole document, from 0 to its length, is replaced by the fragment.
    doc->insertFragment(0, doc->length(), fragment, &after);
    // Leaves the caret at the start, with nothing selected.
    editor.setSelection(0, 0);
}

DocumentCommands::DocumentCommands(TMain &main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("DocumentCommands"));
    install();
    // A Replace All that a kill interrupted is finished once a document of its project shows.
    connect(&main, &TMain::documentShown, this, &DocumentCommands::finishInterruptedReplace);
    // Covers a document that is already shown before the signal is connected.
    finishInterruptedReplace();
}

TFindDialog *DocumentCommands::findDialog()
{
    // Created on first use and kept; the find dialog is the one without replace buttons.
    if (!m_find) {
        m_find = new TFindDialog(false, &m_main);
        connect(m_find, &TFindDialog::find, this, [this] { FindNext(m_find); });
    }
    return m_find;
}

TFindDialog *DocumentCommands::replaceDialog()
{
    if (!m_replace) {
        m_replace = new TFindDialog(true, &m_main);
        connect(m_replace, &TFindDialog::find, this, [this] { FindNext(m_replace); });
        connect(m_replace, &TFindDialog::replace, this, &DocumentCommands::Replace);
        connect(m_replace, &TFindDialog::replaceAll, this, &DocumentCommands::ReplaceAll);
    }
    return m_replace;
}

void DocumentCommands::refresh()
{
    m_main.RefreshMarks(&m_main, true);
}

void DocumentCommands::install()
{
    TMain &m = m_main;
    RichEditor *memo = m.TheMemo;
    // One handler can be registered under several command names, such as a menu item and its popup
    // twin.
    const auto on = [&m](std::initializer_list<const char *> names, std::function<void()> handler) {
        for (const char *name : names)
            m.SetCommandHandler(QLatin1String(name), handler);
    };
    on({"Undo1"}, [this, memo] {
        memo->undo();
        // Each editing command ends with the main window's RefreshMarks, so the marks shown follow
        // the text.
        refresh();
    });
    on({"Redo1"}, [this, memo] {
        memo->redo();
        refresh();
    });
    on({"Cut1", "Cut2"}, [this] {
        // Cut goes through DeleteCodingsInSelection rather than the editor's own cut.
        m_main.DeleteCodingsInSelection(true);
        refresh();
    });
    on({"Copy1", "Copy2"}, [memo] { memo->copy(); });
    on({"Paste1", "Paste2"}, [this, memo] {
        memo->paste();
        refresh();
    });
    on({"SelectAll1"}, [memo] { memo->selectAll(); });
    on({"Searchtext1"}, [this] {
        TFindDialog *d = findDialog();
        // A new search makes the next Find start at the top of the document.
        d->newSearch = true;
        if (!LastFindText.isEmpty())
            d->setFindText(LastFindText);
        d->show();
        d->raise();
        d->activateWindow();
    });
    on({"Replacetext1"}, [this] {
        // Opening Replace starts the count again; Replace and Replace All add to it until the next
        // opening.
        ReplaceCount = 0;
        TFindDialog *d = replaceDialog();
        d->newSearch = true;
        if (!LastFindText.isEmpty())
            d->setFindText(LastFindText);
        d->show();
        d->raise();
        d->activateWindow();
    });
    on({"Draftmode1"}, [this, memo] {
        memo->setLineWrapMode(QTextEdit::WidgetWidth);
        m_main.Command(QStringLiteral("Draftmode1"))->setChecked(true);
        refresh();
    });
    on({"Pagemode1"}, [this, memo] {
        // The text laid out at the width of the printer's page.
        const QRectF page = ProgramPrinter().pageLayout().paintRect(QPageLayout::Inch);
        memo->setLineWrapMode(QTextEdit::FixedPixelWidth);
        // Example: a paint rectangle 6.5 inches wide at 96 dpi gives a wrap width of 624 pixels.
        memo->setLineWrapColumnOrWidth(int(page.width() * memo->logicalDpiX()));
        m_main.Command(QStringLiteral("Pagemode1"))->setChecked(true);
        refresh();
    });
    on({"Font1", "Font2"}, [this, memo] {
        QFont font = memo->currentFont();
        if (!DocumentCommandDialogs().chooseFont(font))
            return;
        QTextCharFormat f;
        // Only the font properties that are set are merged, so colour and other character formats
        // stay.
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        memo->mergeCurrentCharFormat(f);
        refresh();
    });
    // Paragraph and tab stops: our own windows over the paragraphs of the selection.
    on({"Paragraph1", "Paragraph2"}, [this, memo] {
        TParagraphDlg dlg(memo->textCursor(), &m_main);
        if (dlg.exec() == QDialog::Accepted)
            dlg.apply(memo->textCursor());
        refresh();
    });
    on({"Tabstops1", "Tabstops2"}, [this, memo] {
        TTabStopsDlg dlg(memo->textCursor(), &m_main);
        if (dlg.exec() == QDialog::Accepted)
            dlg.apply(memo->textCursor());
        refresh();
    });
    on({"Border1", "Border2"}, [this, memo] {
        TBorderDlg dlg(memo->textCursor(), &m_main);
        if (dlg.exec() == QDialog::Accepted)
            dlg.apply(memo->textCursor());
        // The viewport is repainted so that changed borders show.
        memo->viewport()->update();
        refresh();
    });
    on({"Bullets1", "Bullets2"}, [this, memo] {
        TBulletsDlg dlg(memo->textCursor(), &m_main);
        if (dlg.exec() == QDialog::Accepted)
            dlg.apply(memo->textCursor());
        refresh();
    });
    on({"Page1", "Page2"}, [this] {
        QPageSetupDialog dialog(&ProgramPrinter(), &m_main);
        dialog.exec();
    });
    on({"ImportDoc1", "ImportDoc2"}, [this, memo] {
        if (!memo->document()->isEmpty() &&
            !ConfirmYesNo(tr("Do you want to replace the existing document in ") +
                          m_main.TextList->currentText() + QStringLiteral("?")))
            return;
        const QString path =
            Prompts::instance().openFileName(tr("Import document"), ProjectFolder, tr(DocumentFileFilter));
        if (path.isEmpty())
            return;
        // A field that is not a document gets only plain text.
        ImportDocumentFile(*memo, path, !m_main.Document().isDocument());
        refresh();
    });
    on({"ExportDoc1", "ExportDoc2"}, [this, memo] {
        const QString path =
            Prompts::instance().saveFileName(tr("Export document"), ProjectFolder, tr(DocumentFileFilter));
        if (!path.isEmpty())
            ExportDocumentFile(*memo, path);
    });
    on({"PrintDoc1", "PrintDoc2"}, [memo] {
        QPrinter &printer = ProgramPrinter();
        if (!DocumentCommandDialogs().print(printer))
            return;
        PrintDocument(*DocumentWithoutMarks(*memo->document()), printer);
    });

    on({"SpellCheckDocument1"}, [this, memo] {
        TSpellCheckDlg dlg(memo, &m_main);
        // The dialog opens only when next() finds a word to check.
        if (dlg.next())
            dlg.exec();
        emit spellingChanged(); // words may have joined the personal list
        refresh();
    });
    on({"SpellCheckSetting1"}, [this] {
        TSpellSettingDlg dlg(&m_main);
        if (dlg.exec() == QDialog::Accepted)
            emit spellingChanged();
    });

    // The ruler and the editing toolbars over the editor.
    new DocumentToolbars(m_main);

    // Live spelling of the paragraphs in view.
    auto *underline = new SpellUnderline(memo, [] { return &ProgramSpellChecker(); });
    // A change to the spelling settings or word list makes the underline forget what it checked.
    connect(this, &DocumentCommands::spellingChanged, underline, &SpellUnderline::forget);

    // The document popup instead of the editor's own.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint &pos) {
        QMenu *popup = m_main.Menu(QStringLiteral("MemoPopup2"));
        if (!popup)
            return;
        m_main.SetActivePanel(4);
        if (QAction *codeAs = m_main.Command(QStringLiteral("Codeas1")))
            codeAs->setText(tr("Code as ") + m_main.CodeList2->currentText());
        popup->popup(memo->viewport()->mapToGlobal(pos));
    });
}

bool DocumentCommands::findInOtherCases(const QString &needle, bool wholeWord, bool matchCase, bool down)
{
    DbfTable &t = DM.Table1;
    // The document field of the case table; without one there is nothing to search.
    const int field = t.fieldIndex(m_main.Document().fieldName());
    if (field < 0)
        return false;
    // The editor's text is stored first, so the search of the cases sees it.
    m_main.PostDocument();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CaseFindResult r;
    try {
        r = FindInOtherCases(t, field, t.recNo(), needle, FindOptions{matchCase, wholeWord}, down);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!r.found())
        return false;
    // The found case is shown and its match selected.
    m_main.MoveToRecord(r.recNo);
    m_main.TheMemo->setSelection(r.start, r.length);
    m_main.TheMemo->ensureCursorVisible();
    return true;
}

void DocumentCommands::FindNext(TFindDialog *dialog)
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FindDialogFind"), [&] {
        RichEditor *memo = m_main.TheMemo;
        const FindOptions options{dialog->matchCase(), dialog->wholeWord()};
        // A changed search text counts as a new search.
        if (!dialog->newSearch && dialog->findText() != LastFindText)
            dialog->newSearch = true;
        LastFindText = dialog->findText();
        const QString needle = ExpandSearchEscapes(LastFindText);
        FindMatch m;
        // A new search starts at position 0. When that finds nothing, or the search is not new, it
        // goes on after the selection.
        if (dialog->newSearch)
            m = memo->findText(needle, 0, options);
        if (!m.found())
            m = memo->findText(needle, memo->selectionStart() + memo->selectionLength(), options);
        dialog->newSearch = false;
        if (m.found()) {
            memo->setSelection(m.start, m.length);
            memo->ensureCursorVisible();
        } else if (DM.Table1.eof() || !findInOtherCases(needle, dialog->wholeWord(), dialog->matchCase(),
                                                        dialog == m_find ? dialog->down() : true)) {
            Prompts::instance().messageBox(tr("Search string not found!"));
        }
        refresh();
    });
}

void DocumentCommands::Replace()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FindDialogReplace"), [&] {
        TFindDialog *d = replaceDialog();
        RichEditor *memo = m_main.TheMemo;
        if (memo->isReadOnly())
            return;
        const QString needle = ExpandSearchEscapes(d->findText());
        // Only a selection that is the search text is replaced.
        const FindMatch m =
            memo->findText(needle, memo->selectionStart(), FindOptions{d->matchCase(), d->wholeWord()});
        // Only an exact match starting at the selection is replaced, so Replace never changes
        // other text.
        if (memo->selectionLength() > 0 && m.found() && m.start == memo->selectionStart() &&
            m.length == memo->selectionLength()) {
            memo->replaceSelection(ExpandSearchEscapes(d->replaceText()));
            ++ReplaceCount;
        }
    });
    // Outside the guard, so the next match is looked for even when the editor is read-only.
    FindNext(replaceDialog());
}

void DocumentCommands::ReplaceAll()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FindDialogReplaceAll"), [&] {
        TFindDialog *d = replaceDialog();
        RichEditor *memo = m_main.TheMemo;
        const QString needle = ExpandSearchEscapes(d->findText());
        if (needle.isEmpty() || memo->isReadOnly())
            return;
        if (!ConfirmYesNo(
                tr("Replace every \"%1\" from here to the end of the last case?").arg(d->findText())))
            return;
        // The dialog is closed and events processed so that it is gone before the long work
        // starts.
        d->close();
        QCoreApplication::processEvents();
        const QString replacement = ExpandSearchEscapes(d->replaceText());
        const FindOptions options{d->matchCase(), d->wholeWord()};
        LastFindText = d->findText();
        RichDocument *shownDoc = memo->richDocument();
        DbfTable &t = DM.Table1;
        const int field = t.isOpen() ? t.fieldIndex(m_main.Document().fieldName()) : -1;
        // Without a case table only this document changes.
        if (field < 0) {
            // No case table: this document alone, from the selection on.
            const int here =
                ReplaceAllInDocument(*shownDoc, memo->selectionStart(), needle, replacement, options);
            ReplaceCount += here;
            refresh();
            // The count is the running ReplaceCount, but the number of cases is for this run only
            // (0 or 1).
            Prompts::instance().messageBox(QString::number(ReplaceCount) + tr(" replacements") +
                                           tr(" in %1 cases").arg(here > 0 ? 1 : 0));
            return;
        }
        // What the editor holds is stored first, so that the replacements start from the stored
        // documents; then this document from the selection on, and the following cases, as one
        // operation that a kill cannot leave half-done.
        m_main.Document().postIfModified();
        ShownDocumentReplace shown;
        shown.from = memo->selectionStart();
        // Captures the locals by reference; it is only called inside ReplaceInOtherCases below,
        // while they still exist.
        shown.replaceAndStore = [&] {
            const int n = ReplaceAllInDocument(*shownDoc, shown.from, needle, replacement, options);
            if (n == 0)
                return 0;
            try {
                m_main.Document().postIfModified();
            } catch (...) {
                // Not stored: the editor shows the stored document again.
                shownDoc->textDocument()->undo();
                m_main.Document().reload();
                throw;
            }
            return n;
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ReplaceAllResult r;
        try {
            r = ReplaceInOtherCases(t, field, t.recNo(), needle, replacement, options, {}, &shown);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            // On an exception the editor reloads the stored document before the exception goes on.
            m_main.Document().reload();
            throw;
        }
        QApplication::restoreOverrideCursor();
        ReplaceCount += r.replacements;
        refresh();
        if (!r.error.isEmpty()) {
            // The shown document as it is stored, whatever the stop left.
            m_main.Document().reload();
            refresh();
            ShowErrorBox(tr("Replace All stopped after changing %1 cases (%2 replacements): %3")
                             .arg(r.cases)
                             .arg(r.replacements)
                             .arg(r.error));
            return;
        }
        Prompts::instance().messageBox(QString::number(ReplaceCount) + tr(" replacements") +
                                       tr(" in %1 cases").arg(r.cases));
    });
}

void DocumentCommands::finishInterruptedReplace()
{
    DbfTable &t = DM.Table1;
    // m_finishing keeps a second call from starting while one runs. There is nothing to finish
    // without an open table, a project, or a journal beside the table.
    if (m_finishing || !t.isOpen() || ProjectFileName.isEmpty() ||
        !QFileInfo::exists(ReplaceJournalPath(t.fileName())))
        return;
    m_finishing = true;
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FinishInterruptedReplace"), [&] {
        bool finished = false;
        const QString report = FinishInterruptedReplace(t, &finished);
        // Reloaded so the editor shows the documents as the finish stored them.
        m_main.Document().reload();
        refresh();
        if (report.isEmpty())
            return;
        if (finished)
            Prompts::instance().messageBox(report);
        else
            ShowErrorBox(report);
    });
    m_finishing = false;
}

DocumentCommands *InstallDocumentCommands(TMain &main)
{
    // At most one instance per main window: an existing one is returned.
    if (auto *existing = main.findChild<DocumentCommands *>(QStringLiteral("DocumentCommands")))
        return existing;
    return new DocumentCommands(main);
}

} // namespace corvanel
