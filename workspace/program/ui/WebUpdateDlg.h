#pragma once
// The web update window: checks the version file named in the program settings (WebLinks) as
// soon as it is shown, reports each status, and offers to open the download page when a newer
// version exists. Its button reads "Cancel" while the check runs and "Close" at the end.

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvanel
{

class WebUpdate;

class TWebUpdateDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TWebUpdateDlg(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;    // "Checking for updates:"
    QLabel *FileLabel = nullptr; // "File progress: <name>", hidden until a file shows progress
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *StatusPanel = nullptr;
    QPushButton *CancelBtn = nullptr;
    WebUpdate *WebUpdate1 = nullptr;

    // The addresses used; read from the program settings when the window is created.
    QUrl UpdateFile;
    QUrl DownloadPage;
    QString CurrentVersion; // the program's version (GetFileVersionText)

    bool CancelRequested() const { return m_cancel; }

    void FormActivate();
    void CancelBtnClick();
    void WebUpdate1Status(int status, const QString &text);
    void WebUpdate1FileProgress(const QString &fileName, qint64 done, qint64 total);
    void WebUpdate1NewVersion(const QString &version);

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

  private:
    void retranslateUi();
    bool m_cancel = false;
    bool m_done = false;
    int m_status = 0;   // the last status told by the check
    QString m_fileName; // the file whose progress shows; '' before any
};

} // namespace corvanel
