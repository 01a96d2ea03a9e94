#pragma once
// The report window: a small word processor in which the program composes a report (the coded
// segments report of the coding retrieval window, the text of a new document value) and the user
// reads, edits, saves or prints it. A caller creates it, fills it with ClearText, AddText and
// AppendText, shows it modally and frees it; every way of closing it ends with result OK, so a
// caller that takes the text back always gets it.
//
// Components (objectName): RtfMemo (the editor), Ruler, ToolBar1 (new, open, save, print, printer
// setup, copy, cut, paste, find, replace, and the close button CloseBtn), ToolBar2 (font name
// FontName, font size FontSize, text and background colour, bold, italic, underline, strike-out,
// superscript, subscript, left, right, justified and centred alignment), and the "&File",
// "&Edit" and "&Search" menus with their actions (New1, Open1, Save1, SaveAs1, PageSetup1,
// PrinterSetup1, Print1, Close1, Cut1, Copy1, Paste1, Erase1, SelectAll1, Find1, Replace1).

#include <QDialog>
#include <QTextCharFormat>

class QAction;
class QComboBox;
class QFontComboBox;
class QMenuBar;
class QPrinter;
class QToolBar;

namespace corvanel
{

class RichEditor;

class TReportDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TReportDlg(QWidget *parent = nullptr);
    ~TReportDlg() override;

    RichEditor *RtfMemo = nullptr;

    // Empties the document: default characters "arial" at 9 points, page margins of 720 twips.
    void ClearText();
    // Ends the current paragraph and appends a new one holding text (an empty text gives an empty
    // paragraph); spacing is the space before the paragraph in twips (the callers use 0, 300 and
    // 500).
    void AddText(const QString &text, int spacing);
    // Appends text to the last paragraph in the document's characters changed by style: 0 leaves
    // them, 1 and 2 give the value emphasis (bold), 3 the label emphasis (bold and dark blue).
    void AppendText(const QString &text, int style);

    // Page margins of the printed report, in twips.
    int pageMarginTwips() const { return m_marginTwips; }
    void setPageMarginTwips(int twips) { m_marginTwips = twips; }
    // The file the report was last opened from or saved to ('' for a new report).
    QString fileName() const { return m_fileName; }

    // The menu and toolbar commands.
    void NewClick() { ClearText(); }
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    void PageSetupClick();
    void PrinterSetupClick();
    // Prints the document on the printer (the program's printer by default).
    void PrintClick();
    void PrintOn(QPrinter &printer);
    void EraseClick();
    // Asks for a text and selects its next occurrence after the cursor (from the start when
    // there is none after it).
    void FindClick();
    // Asks for a text and its replacement and replaces every occurrence; an empty search text is
    // refused.
    void ReplaceClick();

    // The characters of ClearText.
    static QTextCharFormat baseFormat();

  public slots:
    void reject() override { accept(); } // Esc and the window's close button end with OK too

  protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    void buildMenus(QMenuBar *bar);
    void retranslateUi();
    // The initial document ("Report"), remembered as shown so that a change of language can
    // replace it while nobody has written in it.
    void showPlaceholder();
    void buildToolBars(QToolBar *tools, QToolBar *format);
    void mergeFormat(const QTextCharFormat &format);
    void syncFormatControls();
    bool writeTo(const QString &path);

    QString m_fileName;
    QString m_lastFind;
    QString m_placeholder;
    int m_marginTwips = 720;
    bool m_stateRestored = false;
    QFontComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_strike = nullptr;
    QAction *m_super = nullptr;
    QAction *m_sub = nullptr;
};

} // namespace corvanel
