/*
 * Wraps the view computation in a scroll area. Each setter stores its state and calls relayout,
 * which refits the zoom under AutoFit, decides the scroll bars, clamps the offsets and pushes the
 * ranges into the bars; scrollContentsBy reads the user's scrolling back. Painting asks view()
 * again and either copies the bitmap rectangle or hands a painter, scaled and moved into picture
 * coordinates, to the paint source.
 */
#include "analysis/controls/ui/ImagePlus.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace corvanel
{

TImagePlus::TImagePlus(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Both bars stay off until relayout finds a range for them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent covers every pixel itself, the picture and then the rest, so no background is
    // painted first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    resize(105, 105);
}

void TImagePlus::setPicture(const QImage &picture)
{
    m_image = picture;
    m_source = nullptr;
    m_size = picture.size();
    relayout();
}

void TImagePlus::setPictureSource(QSize size, PaintSource paint)
{
    m_image = QImage();
    m_source = std::move(paint);
    // A null paint function leaves an empty size, so nothing is drawn.
    m_size = m_source ? size : QSize();
    relayout();
}

void TImagePlus::clearPicture()
{
    m_image = QImage();
    m_source = nullptr;
    m_size = QSize();
    relayout();
}

QImage TImagePlus::pictureImage() const
{
    if (!m_source)
        return m_image;
    // A painted picture is rendered at 1:1 on white.
    QImage image(m_size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_source(painter, QRect(QPoint(0, 0), m_size));
    return image;
}

void TImagePlus::setZoom(int percent)
{
    percent = std::max(1, percent);
    m_autoFit = false;
    // AutoFit is switched off even when the zoom is unchanged and no relayout follows.
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    relayout();
}

void TImagePlus::setAutoFit(bool fit)
{
    m_autoFit = fit;
    relayout();
}

void TImagePlus::setScrollBarsWanted(bool wanted)
{
    if (wanted == m_scrollBar)
        return;
    m_scrollBar = wanted;
    relayout();
}

ImagePlusView TImagePlus::view() const
{
    return ComputeImagePlusView(viewport()->size(), m_size, m_zoom, m_offsetX, m_offsetY);
}

void TImagePlus::setOffset(QPoint offset)
{
    m_offsetX = offset.x();
    m_offsetY = offset.y();
    relayout();
}

void TImagePlus::relayout()
{
    if (m_autoFit) {
        // AutoFit resets the offsets and overrides any zoom set before.
        m_offsetX = m_offsetY = 0;
        m_zoom = FitZoom(viewport()->size(), m_size);
    }
    const bool bars = m_scrollBar && !m_autoFit;
    // The bars take room from the client area: decide them, then compute the view they leave.
    ImagePlusView v = view();
    // Showing a bar shrinks the viewport, so the view is computed again with the new client size.
    if (bars) {
        setHorizontalScrollBarPolicy(v.rangeX > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(v.rangeY > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        v = view();
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_offsetX = v.offsetX;
    m_offsetY = v.offsetY;
    // The flag makes scrollContentsBy ignore the value changes made here, which would otherwise
    // overwrite the clamped offsets.
    m_syncing = true;
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, bars ? v.rangeX : 0);
    // A page step scrolls half the client.
    horizontalScrollBar()->setPageStep(std::max(1, client.width() / 2));
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setValue(m_offsetX);
    verticalScrollBar()->setRange(0, bars ? v.rangeY : 0);
    verticalScrollBar()->setPageStep(std::max(1, client.height() / 2));
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(m_offsetY);
    m_syncing = false;
    viewport()->update();
}

void TImagePlus::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    m_offsetX = horizontalScrollBar()->value();
    m_offsetY = verticalScrollBar()->value();
    viewport()->update();
}

void TImagePlus::keyPressEvent(QKeyEvent *event)
{
    // Home and End act on the vertical bar when it can scroll, otherwise on the horizontal one.
    QScrollBar *bar = verticalScrollBar()->maximum() > 0 ? verticalScrollBar() : horizontalScrollBar();
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        bar->triggerAction(event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                        : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TImagePlus::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // OnResize runs after relayout, so it sees the new zoom and view.
    relayout();
    if (OnResize)
        OnResize();
}

void TImagePlus::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const ImagePlusView v = view();
    const QRect drawn(QPoint(0, 0), v.drawn);
    if (!v.source.isEmpty() && !drawn.isEmpty()) {
        if (m_source) {
            painter.save();
            painter.setClipRect(drawn);
            // Drawing 200 pixels wide from a source 100 wide scales by 2.0; the translate puts the
            // source's top left at the origin.
            painter.scale(double(drawn.width()) / v.source.width(),
                          double(drawn.height()) / v.source.height());
            painter.translate(-v.source.topLeft());
            m_source(painter, v.source);
            painter.restore();
        } else {
            painter.drawImage(drawn, m_image, v.source);
        }
    }
    // OnPaint draws before the area outside the picture is filled, so its drawing outside the
    // picture is covered.
    if (OnPaint)
        OnPaint(painter);
    QRegion rest(viewport()->rect());
    rest -= drawn;
    for (const QRect &r : rest)
        painter.fillRect(r, palette().button());
}

} // namespace corvanel
