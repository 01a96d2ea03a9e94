#pragma once
// The project's note: one rich-text file beside the case table (".NOTE"), edited in the notes
// window TKeepNote, which is read at every showing and written at every hiding. A note that
// could not be read is never written over: the window then shows the error and keeps the file.
//
// ProjectNoteFile is the window's logic without a screen; TKeepNote is the thin window over it.

#include <QByteArray>
#include <QHash>
#include <QMainWindow>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;

namespace corvanel
{

class RichEditor;

// The action hook that user commands call with a short action name ("Assign code", "Comment",
// "Remove codes" ...). It records nothing.
inline void LogUserAction(const QString &) {}

// The notes file of one project.
class ProjectNoteFile
{
  public:
    // The notes file of a case table: its path with the extension ".NOTE" (an existing file
    // spelled in another letter case is found).
    static QString pathFor(const QString &caseTable);

    // Reads the file: a missing file gives an empty note; a file that exists but cannot be read
    // gives false with the reason in error(), and every later save is refused.
    bool load(const QString &path);
    const QByteArray &bytes() const { return m_bytes; }
    bool loadFailed() const { return m_failed; }
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }

    // Writes the note (through a temporary file and a rename). False, with the reason in
    // error(), when the load failed or the write failed; the file then stays as it was.
    bool save(const QByteArray &bytes);

  private:
    QString m_path;
    QByteArray m_bytes;
    bool m_failed = false;
    QString m_error;
};

// Placement of the notes window in the project settings file ([OPTIONS] "Note Width",
// "Note Height", "Note Top", "Note Left"); a missing key leaves the value given.
struct NotePlacement {
    int width = 0, height = 0, top = 0, left = 0;
};
NotePlacement ReadNotePlacement(const QString &lpjPath, const NotePlacement &current);
bool WriteNotePlacement(const QString &lpjPath, const NotePlacement &placement);

class TKeepNote : public QMainWindow
{
    Q_OBJECT
  public:
    explicit TKeepNote(QWidget *parent = nullptr);
    ~TKeepNote() override;

    RichEditor *Memo1 = nullptr;
    const ProjectNoteFile &noteFile() const { return m_file; }
    QAction *Command(const QString &name) const;

    // The project whose note the window shows (the case table's path; '' for none). A window
    // shown for another project is hidden first, so that project's note is written to its own
    // file.
    void setProject(const QString &caseTable);

    void FormShow();     // placement, then the note read anew
    void FormHide();     // placement and note written
    void FormActivate(); // the caption
    // Empties the note: Arial 9 points, page margins of 720 twips.
    void ClearText();

  public slots:
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Print1Click();
    void Close1Click();
    void Font1Click();
    void Find1Click();
    // Replaces the selection when it is the text sought, then selects the next occurrence.
    void Replace1Click();
    void EditMenuPopup();

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void buildMenus();
    void retranslateUi();
    // An action of the window, in menu (nullptr: of the window alone), found by Command(name).
    QAction *addCommand(QMenu *menu, const char *name, const char *shortcut = "");

    ProjectNoteFile m_file;
    QString m_project;
    QString m_lastFile; // the file "&Save" writes after "&Open..." or "&Save as..."
    QHash<QString, QAction *> m_actions;
    QMenu *m_fileMenu = nullptr, *m_editMenu = nullptr, *m_formatMenu = nullptr, *m_viewMenu = nullptr;
    QActionGroup *m_viewGroup = nullptr;
    bool m_shown = false;
};

extern TKeepNote *KeepNote;

} // namespace corvanel
