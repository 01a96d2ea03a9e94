/*
 * Turns a client size, a picture size, a zoom and the wanted offsets into the picture rectangle to
 * draw, the size it is stretched to and the scroll ranges per axis. FitZoom gives the zoom at
 * which the whole picture fits the client.
 */
#include "analysis/controls/ImagePlusView.h"

#include <algorithm>

namespace corvanel
{

ImagePlusView ComputeImagePlusView(QSize client, QSize picture, int zoom, int offsetX, int offsetY)
{
    ImagePlusView v;
    zoom = std::max(1, zoom);
    const int W = client.width(), H = client.height(), PW = picture.width(), PH = picture.height();
    if (PW <= 0 || PH <= 0 || W <= 0 || H <= 0)
        return v;
    // The client measured in picture pixels at this zoom: for example W=400 at zoom 200 gives
    // visW=200.
    const int visW = int(qint64(W) * 100 / zoom), visH = int(qint64(H) * 100 / zoom);
    int sourceW = 0, sourceH = 0;
    // The picture covers the visible area on both axes, so the whole client is filled and both
    // axes scroll.
    if (PW >= visW && PH >= visH) {
        v.mode = 3;
        sourceW = visW;
        sourceH = visH;
        v.drawn = client;
    } else {
        const int ZW = int(qint64(PW) * zoom / 100), ZH = int(qint64(PH) * zoom / 100);
        // The whole zoomed picture fits, so it is drawn at its full zoomed size and the offsets
        // are ignored.
        if (ZW <= W && ZH <= H) {
            v.mode = 0;
            v.source = QRect(0, 0, PW, PH);
            v.drawn = QSize(ZW, ZH);
            return v;
        }
        if (ZW > W) {
            v.mode = 1;
            // The width comes from the height's real scale ZH/PH rather than from zoom: W=300,
            // PH=100, ZH=150 gives sourceW=200.
            sourceW = ZH > 0 ? int(qint64(W) * PH / ZH) : PW;
            sourceH = PH;
            offsetY = 0;
            v.drawn = QSize(W, std::min(ZH, H));
        } else {
            v.mode = 2;
            sourceW = PW;
            sourceH = ZW > 0 ? int(qint64(H) * PW / ZW) : PH;
            offsetX = 0;
            v.drawn = QSize(std::min(ZW, W), H);
        }
    }
    // Only scrolling axes get a range, and it is never negative.
    v.rangeX = (v.mode == 1 || v.mode == 3) ? std::max(0, PW - sourceW) : 0;
    v.rangeY = (v.mode == 2 || v.mode == 3) ? std::max(0, PH - sourceH) : 0;
    v.offsetX = std::clamp(offsetX, 0, v.rangeX);
    v.offsetY = std::clamp(offsetY, 0, v.rangeY);
    v.source = QRect(v.offsetX, v.offsetY, sourceW, sourceH);
    return v;
}

int FitZoom(QSize client, QSize picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return 100;
    // Client 200×100 with a 400×400 picture gives zx=50 and zy=25, so the result is 25.
    const int zx = int(qint64(client.width()) * 100 / picture.width());
    const int zy = int(qint64(client.height()) * 100 / picture.height());
    return std::max(1, std::min(zx, zy));
}

} // namespace corvanel
