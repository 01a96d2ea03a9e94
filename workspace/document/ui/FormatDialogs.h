#pragma once
// The paragraph, tab-stop, bullet and border windows of the document pane. Each is filled from the
// paragraph at the cursor and, on OK, applies its settings to every paragraph of the selection in
// one undo step. They change formats only, never text, so no coding is touched.

#include "platform/richtext/ParagraphBorders.h"

#include <QDialog>
#include <QTextCursor>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;

namespace corvanel
{

// Sets the tab stops of every paragraph of the cursor's selection, in one undo step.
void ApplyTabStops(QTextCursor cursor, const QList<QTextOption::Tab> &tabs);

class TParagraphDlg : public QDialog
{
    Q_OBJECT
  public:
    TParagraphDlg(const QTextCursor &cursor, QWidget *parent = nullptr);
    void apply(QTextCursor cursor) const;

    QComboBox *Alignment = nullptr;
    QDoubleSpinBox *LeftIndent = nullptr;  // cm
    QDoubleSpinBox *RightIndent = nullptr; // cm
    QDoubleSpinBox *FirstLine = nullptr;   // cm
    QDoubleSpinBox *SpaceBefore = nullptr; // pt
    QDoubleSpinBox *SpaceAfter = nullptr;  // pt
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

class TTabStopsDlg : public QDialog
{
    Q_OBJECT
  public:
    TTabStopsDlg(const QTextCursor &cursor, QWidget *parent = nullptr);
    void apply(QTextCursor cursor) const;
    // The tab stops listed, in cm, ascending.
    QList<double> positions() const;

    QDoubleSpinBox *Position = nullptr; // cm
    QComboBox *Kind = nullptr;
    QListWidget *StopList = nullptr;
    QPushButton *SetBtn = nullptr;
    QPushButton *ClearBtn = nullptr;
    QPushButton *ClearAllBtn = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

  private:
    QList<QTextOption::Tab> m_tabs;
    void fill();
};

// Bullets and numbering of the paragraphs of the selection: none, a bullet, or a numbering style.
class TBulletsDlg : public QDialog
{
    Q_OBJECT
  public:
    TBulletsDlg(const QTextCursor &cursor, QWidget *parent = nullptr);
    // Makes the selection's paragraphs one list of the chosen style, or takes them out of their
    // lists, in one undo step. Formats only: the text and its codings stay.
    void apply(QTextCursor cursor) const;
    // The chosen style; QTextListFormat::ListStyleUndefined for none.
    int style() const;

    QListWidget *StyleList = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

// Borders of the paragraphs of the selection: the sides (top, bottom, left, right; "Box" all four,
// "None" none), their line style, width, colour and space to the text. Formats only: the text and
// its codings stay; the borders take no position.
class TBorderDlg : public QDialog
{
    Q_OBJECT
  public:
    TBorderDlg(const QTextCursor &cursor, QWidget *parent = nullptr);
    // The borders chosen.
    ParagraphBorders borders() const;
    // Gives every paragraph of the selection the chosen borders, in one undo step.
    void apply(QTextCursor cursor) const;

    QCheckBox *TopCheck = nullptr;
    QCheckBox *BottomCheck = nullptr;
    QCheckBox *LeftCheck = nullptr;
    QCheckBox *RightCheck = nullptr;
    QPushButton *BoxBtn = nullptr;
    QPushButton *NoneBtn = nullptr;
    QComboBox *Style = nullptr;      // single, double, thick, dotted
    QDoubleSpinBox *Width = nullptr; // pt, of one line
    QComboBox *Color = nullptr;      // "Automatic", then colours
    QDoubleSpinBox *Space = nullptr; // pt, between the line and the text
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

} // namespace corvanel
