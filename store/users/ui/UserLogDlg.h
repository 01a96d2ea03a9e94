#pragma once
// The log-on window: a coder of the project gives a name (typed, or chosen from the list when
// the project offers it) and a password. After Accepted, LogonName (the name as stored) and
// LogonRights hold the coder's entry; the caller copies them into CoderName and UserRights.
// The list is read from the project settings file at each activation and dropped at each
// deactivation; nothing of it stays in memory between log-ons.

#include "store/users/Users.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvanel
{

class TUserLogDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TUserLogDlg(QWidget *parent = nullptr);

    QComboBox *UserList = nullptr;
    QLineEdit *UserName = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    QString LogonName;
    QString LogonRights;

    // The project settings file to read; by default that of ProjectFileName.
    void setProjectSettingsFile(const QString &lpjPath) { m_lpjPath = lpjPath; }

  public slots:
    void FormActivate();
    void FormDeactivate();
    void UserListChange(int index);
    void OkBtnClick();

  protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void retranslateUi();
    QString settingsFile() const;

    QLabel *m_nameLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QString m_lpjPath;
    std::vector<CoderEntry> m_entries;
    bool m_loaded = false;
    bool m_reading = false;
};

} // namespace corvanel
