#pragma once
// A drop-down check list: a combo box whose items carry check boxes; the box shows the checked
// items' texts. The code lists of the retrieval and analysis windows are such lists, and the
// code picker reads and writes their check states.

#include <QComboBox>

class QStandardItemModel;

namespace corvanel
{

class TCheckListEdit : public QComboBox
{
    Q_OBJECT
  public:
    explicit TCheckListEdit(QWidget *parent = nullptr);

    void addCheckItem(const QString &text, bool checked = false);
    void clearItems();
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    QStringList itemTexts() const;
    QList<bool> checkStates() const;
    void setCheckStates(const QList<bool> &states);
    QStringList checkedTexts() const;

    void hidePopup() override;

  signals:
    void checksChanged();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void updateText();
    QStandardItemModel *m_model;
};

} // namespace corvanel
