#pragma once
// The project's codebook: categories at the top level holding codes, each code with its colour,
// description, creation stamp, third column and hidden-marks flag. The model knows no widget;
// the code tree of the main window and the code picker are views over it.
//
// On disk the codebook is section [CODES] of the project settings file (".lpj"), always the
// file's last section, cp1252 with CR LF line ends:
//   a category line: the category's name
//   a code line:     "\" name TAB description TAB stamp TAB third column TAB colour TAB "T"/"F"
// The text columns keep their line breaks as character 134.
//
// Items are also reached by their absolute index: their position when the tree is walked in
// order, each category followed by its codes.

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace corvanel
{

// One item of the code tree.
struct CodeTreeItem {
    QString Text;
    bool IsCategory = false;
    qint32 Data = 255;    // colour: red + 256 * green + 65536 * blue
    QString Description;  // ColumnText[0], line breaks as CR LF; also the item's hint
    QString Stamp;        // ColumnText[1]: creation stamp "0-" hour minute second
    QString Column2;      // ColumnText[2]: read and written back, set by no command
    bool Checked = false; // a code: its marks are hidden in the code margin
    bool Picked = false;  // check box of a code picker's copy

    CodeTreeItem *Parent = nullptr;
    std::vector<std::unique_ptr<CodeTreeItem>> Children;

    // 0 category, 2 code, 4 code whose marks are hidden.
    int ImageIndex() const { return IsCategory ? 0 : (Checked ? 4 : 2); }
    bool IsCode() const { return !IsCategory; }
    int Level() const { return Parent ? 1 : 0; }
};

// Unit state of the codebook.
extern int NewCategoryCount; // categories added by the last load
extern int NewCodeCount;     // codes added by the last load
extern int DraggedCodeIndex; // absolute index of the item dragged from the code tree
extern bool CodeDragActive;  // a drag started in the code tree is under way

class CodeBook;
// The open project's codebook, the one the main window's code tree shows (nullptr without a
// main window).
extern CodeBook *ProjectCodeBook;

// Colour of a code when the file's colour field is not a number: red.
inline constexpr qint32 DefaultCodeColor = 255;

// The section reader: the lines of the section whose header line (brackets included) equals
// header without regard to case, up to the next line beginning with "[", empty lines left
// out; empty when the file or the section is missing.
QStringList ReadProjectSection(const QString &fileName, const QString &header);
// The section rewriter: removes the section (header and lines up to the next line beginning
// with "["), removes the empty lines at the end of the file, then appends one empty line, the
// header and the lines. The file is replaced atomically; false when it cannot be written or
// when it exists but cannot be read (it is then left as it was).
bool WriteProjectSection(const QString &fileName, const QString &header, const QStringList &lines);

// Creation stamp of a new code: "0-" followed by hour, minute and second without leading zeros.
QString CreationStamp(int hour, int minute, int second);
QString CreationStampNow();

// Code and category names the project file can hold without ambiguity: not empty after
// trimming blanks, not beginning with "[", without "\", TAB, ":", "&", "%", "|" and the
// character 166, and every character in cp1252.
bool IsValidCodeName(const QString &name);
// The characters refused while a code name is typed.
bool IsRefusedNameKey(QChar c);

// The automatic colour of a hue 0..360 (a colour value as above).
qint32 HueToColor(int hue);

class CodeBook : public QAbstractItemModel
{
    Q_OBJECT
  public:
    explicit CodeBook(QObject *parent = nullptr);
    ~CodeBook() override;

    // ---- the tree ----
    int topCount() const { return int(m_top.size()); }
    CodeTreeItem *topItem(int row) const { return m_top.at(size_t(row)).get(); }
    bool isEmpty() const { return m_top.empty(); }
    // Number of items (categories and codes).
    int count() const;
    // The item at an absolute index; nullptr outside.
    CodeTreeItem *itemAt(int absoluteIndex) const;
    // -1 for nullptr or an item of another codebook.
    int absoluteIndex(const CodeTreeItem *item) const;
    // Every item in tree order.
    std::vector<CodeTreeItem *> items() const;
    // Number of codes under a category.
    static int codeCount(const CodeTreeItem *category);

    // Absolute index of the first item of that level whose text equals name, the letters A to Z
    // folded; -1 when there is none.
    int FindCodeItem(const QString &name, int level) const;
    // The first code (of any level) or category named so, compared without case.
    CodeTreeItem *findCode(const QString &name) const;
    CodeTreeItem *findCategory(const QString &name) const;
    // ColumnText[column] (0 description, 1 stamp, 2 third column) of the item at an absolute
    // index as the file holds it (line breaks as character 134); '' for a category, a column
    // outside 0..2 or an index outside the tree.
    QString CodeColumnText(int absoluteIndex, int column) const;
    // Names of the categories and of the codes in tree order.
    QStringList categoryNames() const;
    QStringList codeNames() const;

    // ---- changes (views follow through the model's signals) ----
    void clear();
    CodeTreeItem *addCategory(const QString &name);
    // Appends a code to a category; a nullptr category makes it a top-level item.
    CodeTreeItem *addCode(CodeTreeItem *category, const CodeTreeItem &fields);
    // Removes an item (a category with its codes).
    void removeItem(CodeTreeItem *item);
    // Moves an item under parent (nullptr: the top level) before the row `row` of the new
    // parent's children as they stand before the move (-1: at the end).
    void moveItem(CodeTreeItem *item, CodeTreeItem *parent, int row);
    void setText(CodeTreeItem *item, const QString &text);
    void setDescription(CodeTreeItem *item, const QString &description);
    void setColor(CodeTreeItem *item, qint32 color);
    void setChecked(CodeTreeItem *item, bool checked);
    // Redraws an item after its Checked flag changed: a code with hidden marks shows image 4
    // in regular weight, other codes image 2 in the tree's bold font.
    void UpdateCodeImage(CodeTreeItem *item) { emitChanged(item); }
    // Copies every item of another codebook (the picker's copy).
    void copyFrom(const CodeBook &other);

    // ---- the file section ----
    // Reads [CODES] lines into the tree; without merge the tree is emptied first. Sets
    // NewCategoryCount and NewCodeCount. A code already present (any letter case) is skipped;
    // a category already present becomes the current category; a code before any category is
    // a top-level item; a colour that is not a number gives 255.
    void loadSection(const QStringList &lines, bool merge);
    // The [CODES] lines of the tree.
    QStringList sectionLines() const;
    // LoadCode / SaveCode without the window: the ".lpj" of fileName.
    // False, with the tree unchanged, when the settings file exists but cannot be read.
    // Code names the codebook's rules refuse (IsValidCodeName) are left out and listed in
    // refusedNames(); only the first [CODES] section is read, and secondSection() tells that the
    // file holds another one (the next save drops it).
    bool loadFile(const QString &fileName, bool merge);
    const QStringList &refusedNames() const { return m_refusedNames; }
    bool secondSection() const { return m_secondSection; }
    bool saveFile(const QString &fileName) const;

    // ---- drag and drop inside the tree ----
    // Whether the item at absolute index dragged may be dropped on target under rights
    // (characters 5 and 6 must not be '0').
    bool canDrop(const CodeTreeItem *dragged, const CodeTreeItem *target, const QString &rights) const;
    // Drops dragged on target: before a target code among its siblings; on a category a code
    // becomes its last child (unless it already is its only child) and a category goes before
    // it. True when something moved.
    bool drop(CodeTreeItem *dragged, CodeTreeItem *target);

    // ---- search ----
    // The next item whose text contains text (both upper-cased) after the item at tag, wrapping
    // to the items before tag when tag is 2 or more; -1 when none.
    int findNext(const QString &text, int tag) const;

    // ---- check boxes of a picker's copy ----
    void setCheckable(bool checkable) { m_checkable = checkable; }
    bool checkable() const { return m_checkable; }
    // Checks or unchecks an item; a category passes its state to its codes.
    void setPicked(CodeTreeItem *item, bool picked);
    // Takes the check state of every item named like an entry (compared without case), then
    // checks each category unless one of its codes is unchecked.
    void loadPicks(const QStringList &names, const QList<bool> &checked);
    // The entries' states after the choice: every entry unchecked, then checked when a checked
    // item has its name (compared without case).
    QList<bool> savePicks(const QStringList &names) const;

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QModelIndex indexOf(const CodeTreeItem *item) const;
    static CodeTreeItem *itemOf(const QModelIndex &index);

  signals:
    // The codebook was loaded or saved: whatever mirrors it (the coding bar's code chooser, the
    // margin's colours and hidden codes, the code lists of the analysis windows) is rebuilt.
    void codebookChanged();

  private:
    std::vector<std::unique_ptr<CodeTreeItem>> &siblingsOf(CodeTreeItem *parent);
    int rowOf(const CodeTreeItem *item) const;
    void emitChanged(CodeTreeItem *item);

    std::vector<std::unique_ptr<CodeTreeItem>> m_top;
    bool m_checkable = false;
    QStringList m_refusedNames;
    bool m_secondSection = false;
};

} // namespace corvanel
