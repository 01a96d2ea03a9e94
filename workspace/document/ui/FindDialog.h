#pragma once
// The find and the replace window of the document pane: modeless, with the search text, the
// replacement text (replace window only), "Match whole word only", "Match case" and the
// direction. Its buttons only signal; the document commands do the searching.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvanel
{

class TFindDialog : public QDialog
{
    Q_OBJECT
  public:
    // withReplace: the replace window (its replacement box and buttons shown).
    TFindDialog(bool withReplace, QWidget *parent = nullptr);

    QString findText() const;
    void setFindText(const QString &text);
    QString replaceText() const;
    bool wholeWord() const;
    bool matchCase() const;
    bool down() const;
    void setDown(bool down);

    // Set by the command that shows the window; cleared after each search.
    bool newSearch = true;

    QLineEdit *FindEdit = nullptr;
    QLineEdit *ReplaceEdit = nullptr;
    QCheckBox *WholeWord = nullptr;
    QCheckBox *MatchCase = nullptr;
    QRadioButton *UpBtn = nullptr;
    QRadioButton *DownBtn = nullptr;
    QPushButton *FindBtn = nullptr;
    QPushButton *ReplaceBtn = nullptr;
    QPushButton *ReplaceAllBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

  signals:
    void find();
    void replace();
    void replaceAll();

  private:
    void updateButtons();
};

} // namespace corvanel
