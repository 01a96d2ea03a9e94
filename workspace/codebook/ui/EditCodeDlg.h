#pragma once
// The code definition dialog: adds codes one after another (add mode) or changes the selected
// code's name, category, colour and description (edit mode). Each new code may get the next
// colour of a hue wheel.

#include <QDialog>
#include <QSet>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvanel
{

class CodeBook;
class TCodeTree;
struct CodeTreeItem;

// Hue 0..359 of the last automatic code colour; the open project keeps it ([OPTIONS] "Last hue").
extern int LastHue;
// The colour the dialog offers when it opens; it takes the dialog's colour when the dialog closes.
extern qint32 LastCodeColor;

// The text shown when a code or category name cannot be stored.
QString InvalidCodeNameMessage();

class TEditCodeDlg : public QDialog
{
    Q_OBJECT
  public:
    // book: the codebook changed; tree: its view (selection, expansion), may be nullptr.
    TEditCodeDlg(CodeBook *book, TCodeTree *tree, bool editingCode, QWidget *parent = nullptr);
    ~TEditCodeDlg() override;

    bool EditingCode = false;
    QSet<QString> UsedCodeNames; // upper-cased names of all codes

    QLineEdit *CodeName = nullptr;
    QComboBox *CategoryName = nullptr;
    QComboBox *CodeColor = nullptr;
    QPlainTextEdit *CodeDescription = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // Fills the dialog from the code tree for the mode.
    void Initialize();
    // "OK" in edit mode, "Add" in add mode.
    void OKBtnClick();

    qint32 color() const;
    void setColor(qint32 color);
    // The description as stored (CR LF line breaks).
    QString description() const;

    void done(int result) override;

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    void addCode();
    void editCode();
    CodeTreeItem *selected() const;
    CodeTreeItem *categoryFor(const QString &text, bool addToList);
    bool checkStorable(const QString &name, const QString &category);
    void fillColors();
    void colorActivated(int index);

    CodeBook *m_book;
    TCodeTree *m_tree;
    CodeTreeItem *m_selected = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_categoryLabel = nullptr;
    QLabel *m_colorLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
};

} // namespace corvanel
