#pragma once
// The code tree of the codes pane: a tree view over the project's CodeBook. Items are moved
// by drag and drop inside the tree (the drop rules are the codebook's); a drag carries the
// item's absolute index so that the document can take a code dropped on it. Ctrl+F asks for
// the find dialog and Ctrl+Delete for the delete command; a double click on a code and a
// foreign drop on a code are announced, the coding itself is done by whoever listens.

#include <QDialog>
#include <QTreeView>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvanel
{

class CodeBook;
struct CodeTreeItem;

class TCodeTree : public QTreeView
{
    Q_OBJECT
  public:
    explicit TCodeTree(QWidget *parent = nullptr);

    // Format of a drag from the tree: the dragged item's absolute index as decimal text.
    static const QString MimeType;
    // The data of a drag of the item at an absolute index.
    static QMimeData *DragData(int absoluteIndex);

    void setCodeBook(CodeBook *book);
    CodeBook *codeBook() const { return m_book; }

    CodeTreeItem *selectedItem() const;
    // Absolute index of the selected item; -1 when none.
    int selectedIndex() const;
    // Selects an item and scrolls it into view (nullptr clears the selection).
    void selectItem(const CodeTreeItem *item);

    // Whether items can be dragged ("Drag && drop" of the tree's popup).
    void setDragAllowed(bool allowed);
    bool dragAllowed() const { return m_dragAllowed; }

    // Decides whether a drag that did not start in the tree may be dropped on a code; the drop
    // is then announced by foreignDropped. Without it such drags are refused.
    std::function<bool(const QMimeData *, const CodeTreeItem *)> ForeignDropAccepted;

    // The drop rules and the move of a drop from the tree itself at a viewport position; true
    // when the drop was accepted (the tree may be unchanged when the item was already there).
    bool dropFromTree(int draggedIndex, const QPoint &pos);

  signals:
    void codeChosen(int absoluteIndex);                            // double click on a code
    void foreignDropped(int absoluteIndex, const QMimeData *data); // foreign drop on a code
    void itemsMoved();                                             // a drop inside the tree was accepted
    void deleteRequested();                                        // Ctrl+Delete with an item selected
    void findRequested();                                          // Ctrl+F

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    // A drag of a tree item: our format, from the tree itself (or while its drag runs).
    bool isTreeDrag(const QMimeData *data, QObject *source) const;
    bool acceptsDrag(const QMimeData *data, QObject *source, const QPoint &pos) const;
    CodeTreeItem *itemAtPos(const QPoint &pos) const;

    CodeBook *m_book = nullptr;
    bool m_dragAllowed = true;
};

// The find dialog of the code tree (find next only). Tag holds the absolute index of the item
// found last.
class TFindCodeDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TFindCodeDlg(QWidget *parent = nullptr);

    QLineEdit *FindText = nullptr;
    QPushButton *FindNextBtn = nullptr;
    int Tag = -1;

    QString findText() const;

  signals:
    void find();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    QPushButton *m_cancel = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace corvanel
