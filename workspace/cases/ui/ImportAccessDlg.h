#pragma once
// The Access import window: the database's tables (system tables left out), and for the chosen
// table its field names, type codes and first rows in a preview that can be folded away. The
// window only chooses; the new-project window imports the choice (ImportAccessTable).

#include "platform/conversion/AccessDatabase.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace corvanel
{

class TImportAccessDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TImportAccessDlg(QWidget *parent = nullptr);
    ~TImportAccessDlg() override;

    // Opens the database and lists its tables; a file that cannot be read shows its error and
    // leaves the list empty.
    void setFileName(const QString &fileName);
    QString fileName() const;
    // The chosen table ('' when none).
    QString tableName() const;

    QWidget *pnlTop = nullptr;
    QLineEdit *MSFilename = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QComboBox *TableNames = nullptr;
    QPushButton *CreateBtn = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *Button1 = nullptr;
    QTableWidget *PreviewGrid = nullptr;
    QListWidget *FieldList = nullptr; // hidden: the fields' names

    // Rows the preview shows.
    static constexpr int PreviewRows = 100;

  public slots:
    void SpeedButton1Click();
    void TableNamesChange(int index);
    void Button1Click();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    void setExpanded(bool expanded);
    std::unique_ptr<AccessDatabase> m_db;
    bool m_expanded = false;
};

} // namespace corvanel
