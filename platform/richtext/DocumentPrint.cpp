/*
 * Prints a copy of the document page by page at the screen's resolution, scaled up to the device,
 * with 2 cm margins, a page number and the paragraph borders. Each page drawn is a slice of the
 * copy's single paged layout, clipped to that page.
 */
#include "platform/richtext/DocumentPrint.h"

#include "platform/richtext/ParagraphBorders.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>
#include <memory>

namespace corvanel
{

void PrintDocument(const QTextDocument &document, QPagedPaintDevice &device)
{
    QPainter p(&device);
    if (!p.isActive())
        return;
    // The text is laid out in the units the editor shows it in (its fonts at the screen's dots
    // an inch) and drawn scaled to the device, so that the borders drawn over it fit.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Rounded so the scale comes from a whole dots-per-inch value; 96 is used when no screen
    // exists.
    const double sourceDpi = screen ? std::round(screen->logicalDotsPerInchY()) : 96.0;
    // For example, a 600 dpi printer over a 96 dpi screen gives 6.25.
    const double scale = device.logicalDpiY() / sourceDpi;
    // A clone, so the caller's document keeps its own frame margin and page size.
    const std::unique_ptr<QTextDocument> doc(document.clone());
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    // 2 cm in screen units: at 96 dpi, 2 / 2.54 * 96 ≈ 75.6.
    const double margin = 2 / 2.54 * sourceDpi;
    frame.setMargin(margin);
    doc->rootFrame()->setFrameFormat(frame);
    const QSizeF page(device.width() / scale, device.height() / scale);
    doc->setPageSize(page);
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const int pages = layout->pageCount();
    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (int i = 0; i < pages; ++i) {
        // Page ranges count pages from 1.
        if (!ranges.isEmpty() && !ranges.contains(i + 1))
            continue;
        if (!first)
            device.newPage();
        first = false;
        p.save();
        p.scale(scale, scale);
        // The page's slice of the layout, which stacks all pages one below the other.
        const QRectF view(0, i * page.height(), page.width(), page.height());
        p.translate(0, -view.top());
        p.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&p, context);
        PaintParagraphBorders(p, *doc, view, Qt::black);
        p.setClipping(false);
        p.setFont(doc->defaultFont());
        p.setPen(Qt::black);
        const QString number = QString::number(i + 1);
        // The number sits right-aligned at the right margin, in the upper half of the bottom
        // margin.
        p.drawText(QRectF(0, view.bottom() - margin, page.width() - margin, margin / 2),
                   Qt::AlignRight | Qt::AlignBottom, number);
        p.restore();
    }
}

} // namespace corvanel
