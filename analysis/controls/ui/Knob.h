#pragma once
// TKnob: a rotary knob that turns the scaling maps. Its rules live in KnobRules.

#include "analysis/controls/KnobRules.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace corvanel
{

class TKnob : public QWidget
{
    Q_OBJECT
  public:
    explicit TKnob(QWidget *parent = nullptr);

    int Min() const { return m_state.min; }
    int Max() const { return m_state.max; }
    int Position() const { return m_state.position; }
    int PageSize() const { return m_state.pageSize; }
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    void SetPageSize(int v) { m_state.pageSize = v; }
    bool SpringLoaded() const { return m_springLoaded; }
    // Turning spring loading on also returns the knob to 0.
    void SetSpringLoaded(bool on);
    QColor LineColor() const { return m_lineColor; }
    // The button face colour is refused: the pointer would vanish.
    void SetLineColor(const QColor &c);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // The label that shows "position caption" (not owned).
    void SetPositionLabel(QLabel *label);
    int PointerAngle() const { return m_state.PointerAngle(); }

    // After every setting of the position, changed or not.
    std::function<void()> OnChange;

    QSize sizeHint() const override { return {40, 40}; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void Apply(int position, int min, int max);
    int AngleAt(const QPoint &p) const;
    void ShowInLabel(int position);

    KnobState m_state;
    bool m_springLoaded = false;
    bool m_dragging = false;
    QColor m_lineColor;
    QString m_caption;
    QPointer<QLabel> m_label;
    int m_side = 40;
};

} // namespace corvanel
