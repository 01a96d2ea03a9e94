#pragma once
// The case filter window ("Filtering cases"): up to four conditions on variables, joined by
// "AND" or "OR", turned into FilterExpression by BuildFilterExpression (store/schema/FilterExpression.h).
// It lives for the whole run (SimpleQuery). Execute() shows it modally:
//   "&Apply"  (Accepted)    the rows' expression becomes the filter in force;
//   "&Ignore" (IgnoreResult) no filter;
//   "Close"   (Rejected)    nothing changes.
// The filter in force changes through CurrentProject, which tells the case list (filterChanged).
// The rows and the expression are kept in [FILTER] of the project settings file: written when
// the window closes and when the project closes, read at the first showing after a project
// opened.

#include "store/schema/FilterExpression.h"

#include <QDialog>

#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvanel
{

class TSimpleQuery : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int IgnoreResult = 2;

    explicit TSimpleQuery(QWidget *parent = nullptr);
    // Keeps the window's placement in the program settings (errors ignored).
    ~TSimpleQuery() override;

    // Row r (0..3) is row r+1 of the window; Bool[0] does not exist (row 1 has no link).
    std::array<QComboBox *, FilterRowMax> Var{};
    std::array<QComboBox *, FilterRowMax> Operator{};
    std::array<QLineEdit *, FilterRowMax> Criteria{};
    std::array<QListWidget *, FilterRowMax> ValueList{};
    std::array<QDateEdit *, FilterRowMax> Date{};
    std::array<QComboBox *, FilterRowMax> Bool{};
    QPushButton *OKBtn = nullptr;     // "&Apply"
    QPushButton *IgnoreBtn = nullptr; // "&Ignore"
    QPushButton *CloseBtn = nullptr;  // "Close"

    // Shows the window modally and saves the rows when it closes; the dialog result.
    int Execute();

    // The rows as the builder takes them.
    QList<FilterRow> Rows() const;
    // Row r's part of the expression (throws FilterError).
    QString BuildRowExpression(int row) const;

  public slots:
    void FormActivate();
    void SaveFilter();
    void LoadFilter();
    void Var1Change(int row);
    void Operator2Change(int row);
    void Date1Change(int row);
    void ValueList1Change(int row);
    void DisplayControls(QObject *sender = nullptr);
    void ShowCriteria();
    void OKBtnClick();
    void IgnoreBtnClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    void fillVariables(bool onlyNew);
    FieldType fieldType(int row) const;
    bool hasLabels(int row) const;
    QString valueListText(int row) const;
    QList<QWidget *> rowControls(int row) const;

    std::array<QLabel *, 3> m_headers{};
    bool m_applied = false; // the last result was "&Apply"
    bool m_filling = false;
};

extern TSimpleQuery *SimpleQuery;

} // namespace corvanel
