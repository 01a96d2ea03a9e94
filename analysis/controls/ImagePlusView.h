#pragma once
// What the zoomable picture control shows: the part of the picture that is visible, where it is
// drawn, which scroll bars it needs and the zoom that fits the picture. No widget here.

#include <QRect>
#include <QSize>

namespace corvanel
{

struct ImagePlusView {
    int mode = 0;    // 0 no scrolling, 1 horizontal only, 2 vertical only, 3 both
    QRect source;    // picture pixels drawn
    QSize drawn;     // the size they are stretched to, at the client's top left
    int offsetX = 0; // the offsets after the view's rules (0 on the axis that does not scroll)
    int offsetY = 0;
    int rangeX = 0; // scroll ranges: 0..rangeX, 0..rangeY (0: the bar is not needed)
    int rangeY = 0;
};

// client: the control's client area; picture: the picture's size; zoom in percent (1 or more);
// offsetX, offsetY: the picture pixel wanted at the top left.
ImagePlusView ComputeImagePlusView(QSize client, QSize picture, int zoom, int offsetX, int offsetY);

// The zoom that fits the whole picture into the client area (at least 1).
int FitZoom(QSize client, QSize picture);

} // namespace corvanel
