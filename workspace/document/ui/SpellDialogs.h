#pragma once
// Spell checking of the document pane: the program's checker (dictionary folder and language
// kept in the program settings, a personal word list beside them), the settings window and the
// window that goes through the misspelled words of the shown document. A word is only changed
// when the user chooses a suggestion (or types one) and presses "Change"; the change goes through
// the document's mark guard.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvanel
{

class RichEditor;
class SpellChecker;

// The program's checker, loaded from the settings at first use.
SpellChecker &ProgramSpellChecker();
// Loads the checker again from the settings: [SPELLING] "Folder" and "Language" of the program
// settings file; without a language, English ("en_US", or another English dictionary the folder
// offers), whatever the interface language.
void ReloadSpellChecker();

class TSpellSettingDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TSpellSettingDlg(QWidget *parent = nullptr);

    QLineEdit *FolderEdit = nullptr;
    QPushButton *BrowseBtn = nullptr;
    QComboBox *LanguageList = nullptr;
    QListWidget *PersonalList = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Writes the settings and reloads the checker.
    void save();

  private:
    void fillLanguages(const QString &current);
};

class TSpellCheckDlg : public QDialog
{
    Q_OBJECT
  public:
    TSpellCheckDlg(RichEditor *editor, QWidget *parent = nullptr);

    // Goes to the next misspelled word from the caret on; false (and a message) at the end.
    bool next();

    QLineEdit *MissEdit = nullptr; // the word not in the dictionary
    QLineEdit *WordEdit = nullptr; // the text to put instead
    QListWidget *Suggestions = nullptr;
    QPushButton *ChangeBtn = nullptr;
    QPushButton *IgnoreBtn = nullptr;
    QPushButton *IgnoreAllBtn = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QLabel *Caption = nullptr;

  private:
    RichEditor *m_editor;
    int m_start = -1, m_length = 0;
    bool m_checking = false; // the check started (from the top of the document)
    QString m_word;
    QStringList m_ignored;
};

} // namespace corvanel
