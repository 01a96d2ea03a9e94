#pragma once
// The progress window of long imports and exports: a task text, two counters and a Cancel
// button that sets AbortRequested.

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvanel
{

class TProgress2 : public QDialog
{
    Q_OBJECT
  public:
    explicit TProgress2(QWidget *parent = nullptr);

    QLabel *ShowNbAnal = nullptr;
    QLabel *ShowNbCases = nullptr;
    QLabel *TaskName = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // Makes this window the display of SetProgressTask and the counters.
    void installAsDisplay();

  public slots:
    void BitBtn2Click();
    void FormActivate() {}

  protected:
    void changeEvent(QEvent *event) override;
    void reject() override;

  private:
    void retranslateUi();
    QLabel *m_analLabel = nullptr;
    QLabel *m_casesLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    // The texts still the window's own, which a task has not replaced.
    bool m_defaultTask = true;
    bool m_defaultAnalysis = true;
    bool m_defaultAnalysisLabel = true;
};

extern TProgress2 *Progress2;

} // namespace corvanel
