#pragma once
// The user window: name, password typed twice and the colour of the user's codings. Shown by
// the project properties window to add or edit a row of its coder list. It never shows a
// stored password: for a row that has one, both boxes hold a marker that keeps it unless the
// user types a new one (clearing both boxes removes it).

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvanel
{

class UserTextValidator;

class TNewUserDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TNewUserDlg(QWidget *parent = nullptr);

    QLineEdit *UserName = nullptr;
    QLineEdit *Password1 = nullptr;
    QLineEdit *Password2 = nullptr;
    QComboBox *CodeColor = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // OK
    QPushButton *ElPopupButton2 = nullptr; // Cancel

    // Names of the other rows of the list (the edited row left out).
    void setOtherNames(const QStringList &names) { m_otherNames = names; }
    // Fills the boxes for an existing row; hasPassword puts the keep marker in both boxes.
    void setUser(const QString &name, bool hasPassword, int colour);

    // False while both password boxes still hold the keep marker.
    bool passwordChanged() const;
    // The typed password (meaningful when passwordChanged()).
    QString password() const;
    // The chosen colour number (red in the low byte).
    int colour() const;
    void setColour(int colour);

  public slots:
    void ElPopupButton1Click();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    void fillColours();

    QLabel *m_nameLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLabel *m_againLabel = nullptr;
    QLabel *m_colourLabel = nullptr;
    QStringList m_otherNames;
};

} // namespace corvanel
