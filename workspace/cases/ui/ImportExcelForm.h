#pragma once
// The workbook import window: the sheets of a workbook, one page each with a grid of its cells,
// "All" of the chosen sheet or a range of it, and a preview that can be folded away. The
// window only chooses; the new-project window imports the choice (ImportWorkbookSheet).

#include "platform/conversion/WorkbookReader.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace corvanel
{

class TImportExcelForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TImportExcelForm(QWidget *parent = nullptr);

    // Reads the workbook and makes a page and a grid per sheet; the first sheet is chosen.
    // Throws WorkbookError.
    void LoadXLS(const QString &fileName);

    QWidget *pnlTop = nullptr;
    QComboBox *PageList = nullptr;
    QRadioButton *rbAll = nullptr;
    QRadioButton *rbRange = nullptr;
    QLineEdit *edRange = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *PreviewBtn = nullptr;
    QTabWidget *PageControl1 = nullptr;

    // The rows a grid shows of a large sheet; the import reads the whole workbook again.
    static constexpr int PreviewRows = 1000;

    // The choice, once the window closed with OK: the sheet, and "All" or its range of cells
    // (from 0, inclusive).
    const Workbook &workbook() const { return m_book; }
    int chosenSheet() const { return m_sheet; }
    bool all = true;
    int firstRow = 0, firstColumn = 0, lastRow = -1, lastColumn = -1;

  public slots:
    void PageListChange(int index);
    void rbRangeClick();
    void PreviewBtnClick();
    void OkBtnClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    void setExpanded(bool expanded);
    Workbook m_book;
    int m_sheet = 0;
    bool m_expanded = false;
};

} // namespace corvanel
