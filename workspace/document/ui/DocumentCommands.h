#pragma once
// The commands of the Document menu and of the document popup on the main window's document
// editor: clipboard and undo, find and replace over the cases, the format dialogs, the text
// view, import, export and print of a document. Every command that changes text goes through
// the document's mark guard (RichEditor / RichDocument), so one undo brings back what one
// command removed, codings included.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QFont;
class QPrinter;
class QTextDocument;

namespace corvanel
{

class TMain;
class TFindDialog;

// The modal dialogs of the commands; tests stand in for them.
struct DocumentDialogs {
    // The font dialog over the current font; false when cancelled.
    std::function<bool(QFont &font)> chooseFont;
    // The print dialog on the printer; false when cancelled.
    std::function<bool(QPrinter &printer)> print;
};
DocumentDialogs &DocumentCommandDialogs();

// A copy of a document without its bookmark marks (for printing and export of text and HTML).
std::unique_ptr<QTextDocument> DocumentWithoutMarks(const QTextDocument &doc);

// Writes the document to a file by its extension: ".rtf" RTF with its codings, ".htm"/".html"
// HTML, anything else plain text (UTF-8). The file is replaced whole or not at all; throws
// AppError when it cannot be written.
void ExportDocumentFile(const class RichEditor &editor, const QString &path);
// Replaces the editor's document by a file (RTF, HTML by extension, else plain text in UTF-8 or
// ANSI) through the mark guard, as one undo step; plainOnly keeps only the text. Throws AppError
// when the file cannot be read.
void ImportDocumentFile(class RichEditor &editor, const QString &path, bool plainOnly);

class DocumentCommands : public QObject
{
    Q_OBJECT
  public:
    explicit DocumentCommands(TMain &main);

    TFindDialog *findDialog();
    TFindDialog *replaceDialog();

    // The search text of the last find, shared by both windows.
    QString LastFindText;
    // Replacements since the replace window was opened.
    int ReplaceCount = 0;

    // The Find event of either window.
    void FindNext(TFindDialog *dialog);
    void Replace();
    void ReplaceAll();

  signals:
    // The dictionary or the personal word list changed.
    void spellingChanged();

  private:
    void install();
    void refresh();
    bool findInOtherCases(const QString &needle, bool wholeWord, bool matchCase, bool down);
    // Finishes a Replace All of the open project that a kill interrupted, and says so.
    void finishInterruptedReplace();

    TMain &m_main;
    bool m_finishing = false;
    TFindDialog *m_find = nullptr;
    TFindDialog *m_replace = nullptr;
};

// Plugs the commands into the main window (once); returns the object that holds their state.
DocumentCommands *InstallDocumentCommands(TMain &main);

} // namespace corvanel
