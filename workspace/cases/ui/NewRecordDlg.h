#pragma once
// The add-case window (caption "Add new case"): a grid `NewGrid` with one row per variable,
// name in column 0 and the value to store in column 1. Document and memo rows are edited in a
// small editor window (F2 or a double click) whose text is kept in <TempFolder><NAME>.rtf until
// the case is appended.
//
// AppendNewCase is the main window's part after OK: it appends the record from the rows.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QTableWidget;
class QPushButton;

namespace corvanel
{

// One row of the add-case grid: the variable's name and the text to store.
struct NewCaseRow {
    QString name;
    QString text;
};

// The temporary file that holds a document or memo row's text.
QString NewCaseTextFile(const QString &name);

// Appends a record to DM.Table1 from the rows and posts it: texts whole (a text longer than its
// field stays out, with the message that names the width) and dates as typed; whole
// numbers and numbers through LabelToValue, empty or unreadable ones as the missing values;
// yes/no True exactly for the True text; documents and memos from their temporary files
// (deleted once read; "Cannot retrieve memo" when one cannot be read). A row that fails shows
// the variable's name and the next row follows. Returns the new record's number (0 when
// nothing was appended).
int AppendNewCase(const QList<NewCaseRow> &rows);

class TNewRecordDlg : public QDialog
{
    Q_OBJECT
  public:
    // names: the variables in VarList order.
    explicit TNewRecordDlg(const QStringList &names, QWidget *parent = nullptr);

    QTableWidget *NewGrid = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The rows as the caller reads them after OK.
    QList<NewCaseRow> Rows() const;
    // '' when the row's text goes whole into its field, else the message that refuses it (OK
    // then keeps the window open on that row).
    QString RowRefusal(int row) const;
    // Removes the temporary files of every row.
    void RemoveTextFiles() const;
    // Opens the text editor of a document or memo row (F2, double click).
    void EditTextRow(int row);
    // Refreshes the labels of the document and memo rows.
    void RefreshTextRows();

    // Replaces the text editor window in tests: gets the row's name, whether it is a document,
    // and the file's text; returns false for Cancel.
    std::function<bool(const QString &name, bool document, QByteArray &content)> EditText;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    bool isTextRow(int row) const;
    bool editInWindow(const QString &name, bool document, QByteArray &content);
};

} // namespace corvanel
