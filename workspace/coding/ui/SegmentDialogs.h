#pragma once
// The small windows of the segment commands: the comment editor TCommentDlg, the resize window
// TResizeDlg, the remove-by-code window TDelCodeDlg and the recode target list TRecodeDlg, with
// one function per command that shows its window and applies the change to a SegmentDocument
// (see SegmentCommands.h for what the caller does afterwards).

#include "workspace/coding/SegmentCommands.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace corvanel
{

// "Comment": a sizeable tool window filled by a light yellow editor, closed by its frame.
class TCommentDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TCommentDlg(QWidget *parent = nullptr);
    QTextEdit *Memo1 = nullptr;
    // The text with CR LF line breaks.
    QString commentText() const;
    void setCommentText(const QString &text);

  protected:
    void showEvent(QShowEvent *event) override; // FormShow: the saved placement
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
};

// "Resize": moves the boundaries of the document's selection (see SegmentResize).
class TResizeDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TResizeDlg(QWidget *parent = nullptr);
    QToolButton *StartLeftBtn = nullptr;
    QToolButton *StartRightBtn = nullptr;
    QToolButton *EndLeftBtn = nullptr;
    QToolButton *EndRightBtn = nullptr;
    int Tag = 0; // the top position the caller computed

    // Works on this model while shown; after each press, pressed runs (the caller shows the
    // selection).
    void setModel(SegmentResize *model, std::function<void()> pressed = {});
    void setCode(const QString &code);

  protected:
    void showEvent(QShowEvent *event) override; // FormActivate: top from Tag, left from ResizeDlgLeft
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    void press(void (SegmentResize::*step)());
    SegmentResize *m_model = nullptr;
    std::function<void()> m_pressed;
    QString m_code;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endLabel = nullptr;
};

// Left position for the next showing of the resize window; 0 keeps it.
extern int ResizeDlgLeft;

// "Delete segment codes": one checkable row per code of the document.
class TDelCodeDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TDelCodeDlg(QWidget *parent = nullptr);
    QListWidget *SegmentList = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    void setRows(const QStringList &rows, bool checked);
    QStringList checkedRows() const;

  public slots:
    void CheckButton();
    void Selectall1Click();
    void Deselectall1Click();

  protected:
    void showEvent(QShowEvent *event) override; // FormActivate
    void hideEvent(QHideEvent *event) override; // FormDeactivate
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    QMenu *m_popup = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_deselectAll = nullptr;
};

// The target of a recoding, picked from the codes of the codebook.
class TRecodeDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TRecodeDlg(QWidget *parent = nullptr);
    QListWidget *CodeListBox = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    // The codes, the one named exactly `current` selected (the first when none is).
    void setCodes(const QStringList &codes, const QString &current);
    QString chosenCode() const;

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
};

// ---- the commands with their windows (each returns true when the document changed)

// "Comment...": shows the comment window with the coding's comment; a changed text renames the
// coding. newName gets the name afterwards.
bool EditCodingComment(QWidget *parent, SegmentDocument &doc, const QString &name,
                       QString *newName = nullptr);
// The resize window's top: the editor's top on the screen + the segment's top in the margin
// - 1.3 x the window's height, rounded.
int ResizeDlgTop(int editorScreenTop, int segmentTop, int windowHeight);
// "Resize...": the document's selection must be the coding's inner text; editorScreenTop and
// segmentTop place the window (ResizeDlgTop). showSelection runs after each press.
bool ResizeCodingWithDialog(QWidget *parent, SegmentDocument &doc, const QString &name, int editorScreenTop,
                            int segmentTop, const std::function<void()> &showSelection = {});
// "Recode to...": the target chosen among codes.
bool RecodeCodingWithDialog(QWidget *parent, SegmentDocument &doc, const QString &name,
                            const QStringList &codes, QString *newName = nullptr);
// The coding bar's remove button: rows from the visible codings' names, all checked when
// allChecked (CtrlKeyDown, which is cleared then). Returns the number of codings removed.
int RemoveCodesWithDialog(QWidget *parent, SegmentDocument &doc, const QStringList &visibleNames,
                          bool allChecked);

} // namespace corvanel
