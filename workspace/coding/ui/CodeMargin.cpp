/*
 * Computes where codings lie in the editor's layout and paints them in a margin widget.
 * CodingExtents pairs each named bookmark's start and end marks, finds its last paragraph using
 * runs of adjacent marks, and converts block rectangles into twips. TCodeMargin keeps a pointer to
 * marks owned by its caller together with a scroll offset. labelPlaces caches ArrangeLabels
 * results under a hash of everything they depend on. Painting, hovering, tooltips and presses all
 * go through those same places (hitAt passes them to SegmentAtPoint), so hit areas match what is
 * drawn.
 */
#include "workspace/coding/ui/CodeMargin.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/MarkRuns.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "store/users/Users.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace corvanel
{

namespace
{

QCursor &noteCursorSlot()
{
    // A function-local static, created on first use and empty until SetHandNoteCursor assigns it.
    static QCursor cursor;
    return cursor;
}

} // namespace

const QCursor &HandNoteCursor()
{
    return noteCursorSlot();
}

void SetHandNoteCursor(const QCursor &cursor)
{
    noteCursorSlot() = cursor;
}

std::vector<CodingExtent> CodingExtents(const RichEditor &editor, const QStringList &names)
{
    std::vector<CodingExtent> out;
    // No names means an empty result, and the document's layout is never touched.
    if (names.isEmpty())
        return out;
    const RichDocument *rd = editor.richDocument();
    QTextDocument *doc = editor.document();
    // Each bookmark from its first start mark to the first end mark after it.
    QHash<QString, BookmarkRange> ranges;
    ranges.reserve(names.size());
    // Few names (one coding added): only theirs are paired.
    QSet<QString> wanted;
    // Below 16 names only those names are paired; an empty set means every mark of the document
    // counts.
    if (names.size() < 16)
        wanted = QSet<QString>(names.begin(), names.end());
    for (const RichDocument::Mark &m : rd->marks()) {
        if (!wanted.isEmpty() && !wanted.contains(m.name))
            continue;
        auto it = ranges.find(m.name);
        // Only the first start mark of a name opens its range, and only the first end mark after
        // it closes it, so later marks of the same name are ignored.
        if (m.start) {
            if (it == ranges.end())
                ranges.insert(m.name, BookmarkRange{m.pos, -1});
        } else if (it != ranges.end() && it->end < 0) {
            it->end = m.pos;
        }
    }
    // A document with no text width is laid out at the viewport's width, at least 100, so its
    // blocks have rectangles to read.
    if (doc->textWidth() <= 0)
        doc->setTextWidth(std::max(100, editor.viewport()->width()));
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    (void)layout->documentSize();
    const int length = rd->length();
    // The runs of adjacent marks, so that a passage coded many times is not walked mark by mark
    // for each of its codings.
    std::vector<int> markPositions;
    if (wanted.isEmpty()) {
        markPositions.reserve(rd->marks().size());
        for (const RichDocument::Mark &m : rd->marks())
            if (rd->isObjectAt(m.pos))
                markPositions.push_back(m.pos);
    } else {
        // Few codings: only the run of marks just before each one's end counts, and it is looked
        // up rather than every mark of the document.
        const std::vector<RichDocument::Mark> &marks = rd->marks();
        for (const BookmarkRange &r : std::as_const(ranges)) {
            // A range that never found its end mark runs to the document's length.
            const int end = r.end < 0 ? length : r.end;
            // Binary search over the marks, which relies on rd->marks() being sorted by position.
            auto it = std::lower_bound(marks.begin(), marks.end(), end,
                                       [](const RichDocument::Mark &m, int p) { return m.pos < p; });
            // Back from the end over adjacent marks, down to the first inner position.
            for (int p = end - 1; p > r.start && it != marks.begin(); --p) {
                --it;
                if (it->pos != p || !rd->isObjectAt(p))
                    break;
                markPositions.push_back(p);
            }
        }
        // Codings that share a passage add the same positions more than once, so the list is
        // sorted and stripped of repeats before MarkRuns takes it.
        std::sort(markPositions.begin(), markPositions.end());
        markPositions.erase(std::unique(markPositions.begin(), markPositions.end()), markPositions.end());
    }
    const MarkRuns runs(std::move(markPositions));
    auto box = [&](int pos, int &top, int &height) {
        const QRectF rect = layout->blockBoundingRect(doc->findBlock(pos));
        // Pixels become twips rounded to the nearest whole number, for both the top and the height
        // of the block.
        top = int(rect.top() * MarginTwipsPerPixel + 0.5);
        height = int(rect.height() * MarginTwipsPerPixel + 0.5);
    };
    out.reserve(size_t(names.size()));
    for (const QString &name : names) {
        auto it = ranges.constFind(name);
        if (it == ranges.cend())
            continue;
        BookmarkRange r = *it;
        // The same open-ended rule as above: an unclosed coding ends at the document's length.
        if (r.end < 0)
            r.end = length;
        const int end = EndParagraphPositionByRuns(
            r, [doc](int p) { return doc->characterAt(p).unicode(); }, runs);
        CodingExtent e;
        e.name = name;
        // The start block's height is read but not kept, since only the end paragraph's height is
        // stored.
        int h = 0;
        box(r.start, e.startTopTwips, h);
        box(end, e.endTopTwips, e.endHeightTwips);
        out.push_back(std::move(e));
    }
    return out;
}

TCodeMargin::TCodeMargin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    // Mouse tracking makes move events arrive with no button held, which drives the hover cursor
    // and tooltip below.
    setMouseTracking(true);
    setAutoFillBackground(false);
    setMinimumWidth(10);
}

void TCodeMargin::setMarks(const std::vector<SegmentMark> *marks)
{
    m_marks = marks;
    update();
}

void TCodeMargin::setScrollOffset(int pixels)
{
    // An unchanged offset skips the repaint.
    if (pixels == m_scroll)
        return;
    m_scroll = pixels;
    update();
}

int TCodeMargin::labelHeight() const
{
    // The letters cover both ascenders and descenders, so the height spans a full line of label
    // text.
    return fontMetrics().boundingRect(QStringLiteral("jlqo")).height();
}

int TCodeMargin::labelWidth(const QString &text) const
{
    return fontMetrics().horizontalAdvance(text);
}

const std::vector<LabelPlace> &TCodeMargin::labelPlaces() const
{
    // With no marks set, a static empty list is returned rather than the cache.
    static const std::vector<LabelPlace> none;
    if (!m_marks)
        return none;
    // What the places depend on: the marks as laid out, the width and the font. Reading them
    // costs little beside arranging the names again, so they are read at each look.
    size_t key = qHashMulti(0, width(), labelHeight(), font().key(), m_marks->size());
    for (const SegmentMark &m : *m_marks)
        key = qHashMulti(key, m.x, m.top, m.bottom, m.labelY, m.hasComment, m.code);
    if (key != m_labelsKey || m_labels.size() != m_marks->size()) {
        m_labels = ArrangeLabels(
            *m_marks, labelHeight(), [this](const QString &t) { return labelWidth(t); }, width());
        m_labelsKey = key;
    }
    return m_labels;
}

MarginHit TCodeMargin::hitAt(const QPoint &pos) const
{
    if (!m_marks)
        return {};
    // The widget's y plus the scroll offset gives document coordinates, the same ones the marks
    // and label places use.
    return SegmentAtPoint(
        *m_marks, pos.x(), pos.y() + m_scroll, labelHeight(),
        [this](const QString &t) { return labelWidth(t); }, &labelPlaces());
}

void TCodeMargin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_marks || m_marks->empty())
        return;
    const int th = labelHeight();
    const int ascent = fontMetrics().ascent();
    const std::vector<LabelPlace> &labels = labelPlaces();
    // The extra th+12 above the view keeps a mark whose label or comment box pokes into view from
    // being skipped.
    const int viewTop = m_scroll - th - 12, viewBottom = m_scroll + height() + 1;
    auto visible = [&](const SegmentMark &m, const LabelPlace &label) {
        const int lo = std::min({m.top, m.labelY, label.y}),
                  hi = std::max({m.bottom, m.labelY + th + 12, label.y + th});
        return hi >= viewTop && lo <= viewBottom;
    };
    // After this translation everything is drawn in document coordinates.
    p.translate(0, -m_scroll);
    // Brackets first, then the labels over them.
    for (size_t i = 0; i < m_marks->size(); ++i) {
        const SegmentMark &m = (*m_marks)[i];
        if (!visible(m, labels[i]))
            continue;
        p.setPen(QPen(ColorFromNumber(m.colour), 3));
        // A bracket four pixels wide with its open side to the left, from the coding's top to its
        // bottom.
        const QPoint pts[4] = {{m.x, m.top}, {m.x + 4, m.top}, {m.x + 4, m.bottom}, {m.x, m.bottom}};
        p.drawPolyline(pts, 4);
    }
    for (size_t i = 0; i < m_marks->size(); ++i) {
        const SegmentMark &m = (*m_marks)[i];
        if (!visible(m, labels[i]))
            continue;
        p.setPen(ColorFromNumber(m.colour));
        p.drawText(labels[i].x, labels[i].y + ascent, m.code);
        if (m.hasComment) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::yellow);
            // The yellow box marks a coding that has a comment, drawn at its labelY beside the
            // bracket.
            p.drawRect(m.x + 2, m.labelY, 5, 12);
            p.setBrush(Qt::NoBrush);
        }
    }
}

void TCodeMargin::mousePressEvent(QMouseEvent *event)
{
    const MarginHit hit = hitAt(event->position().toPoint());
    // Only a press on a mark is reported, but every press is accepted.
    if (hit.index >= 0)
        emit segmentPressed(hit.index, hit.overComment, event->button(), event->globalPosition().toPoint());
    event->accept();
}

void TCodeMargin::mouseMoveEvent(QMouseEvent *event)
{
    const MarginHit hit = hitAt(event->position().toPoint());
    if (hit.index < 0) {
        unsetCursor();
        setToolTip(QString());
        return;
    }
    // The note cursor needs all three: the pointer over the comment box, a hasCommentText
    // callback, and that callback returning true.
    const bool note = hit.overComment && hasCommentText && hasCommentText(hit.index);
    setCursor(note ? HandNoteCursor() : QCursor(Qt::PointingHandCursor));
    setToolTip(hintOf ? hintOf(hit.index) : QString());
}

bool TCodeMargin::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const MarginHit hit = hitAt(help->pos());
        // Ignoring the event and still returning true hides any tooltip and keeps the base class
        // from showing one.
        if (hit.index < 0 || !hintOf) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), hintOf(hit.index), this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace corvanel
