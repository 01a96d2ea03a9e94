#pragma once
// TNumEdit: an edit box that accepts only numbers. Its rules live in NumEditRules.

#include "analysis/controls/NumEditRules.h"

#include <QLineEdit>

namespace corvanel
{

class TNumEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit TNumEdit(QWidget *parent = nullptr);

    NumEditRules &Rules() { return m_rules; }
    const NumEditRules &Rules() const { return m_rules; }
    // The text as a number (the range minimum when it is not one); writing puts the shortest
    // decimal text into the box.
    double Value() const { return m_rules.Value(text()); }
    void SetValue(double v) { setText(m_rules.Text(v)); }
    // Beeps since the box was made (a limit replaced its value on leaving).
    int Beeps() const { return m_beeps; }

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    NumEditRules m_rules;
    int m_beeps = 0;
};

} // namespace corvanel
