/*
 * Draws the rotary knob and turns mouse, key and focus events into positions, leaving the
 * arithmetic to KnobState and the angle and key helpers. Every change goes through Apply, which
 * stores the value via Set, repaints, updates the optional label and calls OnChange. A
 * spring-loaded knob goes back to 0 on release and on focus loss. The widget keeps itself square,
 * and hovering shows the position under the mouse in the label without changing the value.
 */
#include "analysis/controls/ui/Knob.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace corvanel
{

// The pointer starts in the palette's highlight colour.
TKnob::TKnob(QWidget *parent) : QWidget(parent), m_lineColor(palette().color(QPalette::Highlight))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(40, 40);
}

void TKnob::Apply(int position, int min, int max)
{
    // OnChange runs even when Set leaves the position as it was.
    m_state.Set(position, min, max);
    update();
    ShowInLabel(m_state.position);
    if (OnChange)
        OnChange();
}

void TKnob::SetMin(int v)
{
    Apply(m_state.position, v, m_state.max);
}

void TKnob::SetMax(int v)
{
    Apply(m_state.position, m_state.min, v);
}

void TKnob::SetPosition(int v)
{
    Apply(v, m_state.min, m_state.max);
}

void TKnob::SetSpringLoaded(bool on)
{
    m_springLoaded = on;
    // Set clamps the 0, so with a minimum above 0 the knob rests at the minimum.
    if (on)
        SetPosition(0);
}

void TKnob::SetLineColor(const QColor &c)
{
    // A colour equal to the face's Button colour is refused, since the pointer would vanish
    // against the face.
    if (c == m_lineColor || c == palette().color(QPalette::Button))
        return;
    m_lineColor = c;
    update();
}

void TKnob::SetCaption(const QString &caption)
{
    m_caption = caption;
    ShowInLabel(m_state.position);
}

void TKnob::SetPositionLabel(QLabel *label)
{
    m_label = label;
    ShowInLabel(m_state.position);
}

void TKnob::ShowInLabel(int position)
{
    // Position 64 with caption "dB" shows "64 dB".
    if (m_label)
        m_label->setText(QString::number(position) + QLatin1Char(' ') + m_caption);
}

int TKnob::AngleAt(const QPoint &p) const
{
    return KnobMouseAngle(p.x(), p.y(), width() / 2, height() / 2);
}

void TKnob::mousePressEvent(QMouseEvent *event)
{
    const QPointF c(width() / 2.0, height() / 2.0);
    const QPointF d = event->position() - c;
    // Other buttons, and presses outside the circle of diameter m_side, go to the base class
    // without changing the knob.
    if (event->button() != Qt::LeftButton || std::hypot(d.x(), d.y()) > m_side / 2.0)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    SetPosition(m_state.PositionAt(AngleAt(event->position().toPoint())));
}

void TKnob::mouseMoveEvent(QMouseEvent *event)
{
    // The position under the mouse is worked out even without a drag, so hovering previews it in
    // the label.
    const int at = m_state.PositionAt(AngleAt(event->position().toPoint()));
    if (m_dragging)
        SetPosition(at);
    ShowInLabel(at);
}

void TKnob::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    if (m_springLoaded)
        SetPosition(0);
    else {
        const int at = m_state.PositionAt(AngleAt(event->position().toPoint()));
        // The position is set only when it differs, so a release where the last move left it does
        // not call OnChange again.
        if (at != m_state.position)
            SetPosition(at);
    }
}

void TKnob::keyPressEvent(QKeyEvent *event)
{
    KnobKey key;
    switch (event->key()) {
    case Qt::Key_PageUp:
        key = KnobKey::PageUp;
        break;
    case Qt::Key_PageDown:
        key = KnobKey::PageDown;
        break;
    case Qt::Key_End:
        key = KnobKey::End;
        break;
    case Qt::Key_Home:
        key = KnobKey::Home;
        break;
    case Qt::Key_Left:
        key = KnobKey::Left;
        break;
    case Qt::Key_Down:
        key = KnobKey::Down;
        break;
    case Qt::Key_Up:
        key = KnobKey::Up;
        break;
    case Qt::Key_Right:
        key = KnobKey::Right;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    // Set clamps the key's result: PageUp at 120 with max 127 asks for 130 and stores 127.
    SetPosition(KnobKeyPosition(m_state, key));
}

void TKnob::focusOutEvent(QFocusEvent *event)
{
    m_dragging = false;
    // Losing focus ends a drag, and a spring-loaded knob returns to rest.
    if (m_springLoaded)
        SetPosition(0);
    update();
    QWidget::focusOutEvent(event);
}

void TKnob::leaveEvent(QEvent *event)
{
    // After a hover preview, the label shows the stored position again.
    ShowInLabel(m_state.position);
    QWidget::leaveEvent(event);
}

void TKnob::resizeEvent(QResizeEvent *event)
{
    // The knob stays square.
    const int w = width(), h = height();
    // m_side takes the larger side when either side grew past it, otherwise the smaller one: 40
    // resized to 60×50 becomes 60 and the widget becomes 60×60; the resize sends another resize
    // event, which then finds the sides equal.
    if (m_side < w || m_side < h)
        m_side = std::max(w, h);
    else if (m_side > w || m_side > h)
        m_side = std::min(w, h);
    if (w != m_side || h != m_side)
        resize(m_side, m_side);
    QWidget::resizeEvent(event);
}

void TKnob::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && m_label)
        m_label->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void TKnob::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    // The face is inset 2 pixels from the widget's edge.
    const QRectF face = QRectF(2, 2, m_side - 4, m_side - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Button));
    p.drawEllipse(face);
    // The bevel: light on the upper left, shadow on the lower right.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pal.color(QPalette::Light), 2));
    // Arc angles are in sixteenths of a degree: 45 to 225 lights the upper left, 225 to 405
    // darkens the lower right.
    p.drawArc(face.adjusted(1, 1, -1, -1), 45 * 16, 180 * 16);
    p.setPen(QPen(pal.color(QPalette::Dark), 2));
    p.drawArc(face.adjusted(1, 1, -1, -1), 225 * 16, 180 * 16);
    p.setPen(QPen(isEnabled() ? QColor(Qt::black) : pal.color(QPalette::Dark), hasFocus() ? 2 : 1));
    p.drawEllipse(face);
    // The pointer angle in radians; the sine is negated below because screen y grows downward.
    const double radius = m_side / 2.0, a = PointerAngle() * std::numbers::pi / 180;
    const QPointF c(radius, radius), dir(std::cos(a), -std::sin(a));
    // The pointer is a short stroke from 11 to 5 pixels inside the rim.
    const QPointF from = c + dir * (radius - 11), to = c + dir * (radius - 5);
    p.setPen(QPen(pal.color(QPalette::Light), 2));
    // A light copy one pixel down and right under the coloured stroke gives the pointer an
    // engraved look.
    p.drawLine(from + QPointF(1, 1), to + QPointF(1, 1));
    p.setPen(QPen(m_lineColor, 2));
    p.drawLine(from, to);
}

} // namespace corvanel
