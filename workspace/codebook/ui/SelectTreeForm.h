#pragma once
// The code picker ("Code selection"): the codebook as a tree, shown modally by the windows that
// ask for codes. In check mode it ticks the codes of a drop-down check list (LoadItems, then
// SaveItems only after OK); in target mode it chooses the code that another code is merged into
// or a coding is recoded to (ReadTree, then the tree's selected item after OK). The picker works
// on its own copy of the codebook and never changes the project's.

#include <QDialog>
#include <QList>
#include <QRect>
#include <QStringList>

class QPushButton;
class QTreeView;

namespace corvanel
{

class CodeBook;
class TCheckListEdit;
struct CodeTreeItem;

extern bool PickMergeMode;  // target mode: a merge target
extern bool PickRecodeMode; // target mode: a recoding target
extern int PickSourceIndex; // absolute index of the code merged or recoded
extern int PickerTop;       // placement applied when the picker is shown
extern int PickerLeft;
extern int PickerWidth;

class TSelectTreeForm;
// The picker while one exists.
extern TSelectTreeForm *SelectTreeForm;

class TSelectTreeForm : public QDialog
{
    Q_OBJECT
  public:
    // source: the codebook to pick from; nullptr takes the main window's.
    explicit TSelectTreeForm(const CodeBook *source = nullptr, QWidget *parent = nullptr);
    ~TSelectTreeForm() override;

    QTreeView *CodeList = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    CodeBook *Items = nullptr; // the picker's copy of the codebook

    // Check mode for a list of code (and category) names.
    void LoadItems(TCheckListEdit *edit);
    void LoadItems(const QStringList &names, const QList<bool> &checked, const QRect &listOnScreen);
    // The checked items written back into the list.
    void SaveItems(TCheckListEdit *edit) const;
    QList<bool> SaveItems(const QStringList &names) const;

    // Target mode for the code at absolute index `index`: merge (true) or recoding target.
    void ReadTree(int index, bool merge);
    // The chosen item and its absolute index (the same in the codebook the picker copied).
    CodeTreeItem *selectedItem() const;
    int selectedIndex() const;

    void OkBtnClick();
    void CodeListDblClick();
    void FormShow();

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // The caption in the language of the interface: the picker's, or that of the code picked for.
    enum class Title { Selection, MergeInto, ChangeTo };
    void showTitle();
    Title m_title = Title::Selection;
    QString m_titleCode;
    void copyTree();
    void selectionChanged();
    const CodeBook *source() const;

    const CodeBook *m_source;
};

} // namespace corvanel
