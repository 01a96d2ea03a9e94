#pragma once
// TImagePlus: a zoomable, scrollable picture. It shows either a bitmap or a picture painted on
// demand (only the visible part is painted), so a tall dendrogram never becomes one huge bitmap.

#include "analysis/controls/ImagePlusView.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>

class QPainter;

namespace corvanel
{

class TImagePlus : public QAbstractScrollArea
{
    Q_OBJECT
  public:
    // Paints the picture's pixels inside rect (picture coordinates) on the painter.
    using PaintSource = std::function<void(QPainter &painter, const QRect &rect)>;

    explicit TImagePlus(QWidget *parent = nullptr);

    // A bitmap picture (copied).
    void setPicture(const QImage &picture);
    // A picture of the given size painted on demand.
    void setPictureSource(QSize size, PaintSource paint);
    void clearPicture();
    QSize pictureSize() const { return m_size; }
    // The whole picture as a bitmap (a painted one is rendered).
    QImage pictureImage() const;

    int zoom() const { return m_zoom; }
    // Switches AutoFit off; kept at 1 or more.
    void setZoom(int percent);
    bool autoFit() const { return m_autoFit; }
    void setAutoFit(bool fit);
    bool scrollBarsWanted() const { return m_scrollBar; }
    void setScrollBarsWanted(bool wanted);

    ImagePlusView view() const;
    // The picture pixel at the top left (scroll offsets).
    QPoint offset() const { return {m_offsetX, m_offsetY}; }
    void setOffset(QPoint offset);

    // Called after the picture is painted, with the painter of the control.
    std::function<void(QPainter &)> OnPaint;
    std::function<void()> OnResize;

    QSize sizeHint() const override { return {105, 105}; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Home and End go to the top and the bottom; the other keys scroll as a scroll area does.
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void relayout();
    QImage m_image;
    PaintSource m_source;
    QSize m_size;
    int m_zoom = 100;
    bool m_autoFit = false;
    bool m_scrollBar = false;
    int m_offsetX = 0, m_offsetY = 0;
    bool m_syncing = false;
};

} // namespace corvanel
