/*
 * Implements the column arithmetic that PaneLayout.h describes. Every size writer except
 * storePaneSize ends by fitting, so the last pane absorbs any gap between the sum of the sizes and
 * the length. spans, barAt, clampDragPoint and dropBar turn those sizes into drawn positions and
 * drag limits.
 */
#include "workspace/main/PaneLayout.h"

#include "platform/text/Rounding.h"

#include <algorithm>

namespace corvanel
{

int PaneLayout::clampSize(long long value)
{
    // Values arrive as long long, so a sum that overshoots, or a negative result, is clamped to
    // 0..MaxSize before it is narrowed to int.
    return static_cast<int>(std::clamp<long long>(value, 0, MaxSize));
}

void PaneLayout::setThickness(int thickness)
{
    // Thickness stays within 1..255, so h1 and h2 are never negative.
    m_thickness = std::clamp(thickness, 1, 255);
}

int PaneLayout::halfBefore() const
{
    return m_thickness / 2;
}

int PaneLayout::halfAfter() const
{
    // For T = 3, h1 = 1 and h2 = 2, so together they equal T.
    return static_cast<int>(Round(m_thickness / 2.0));
}

void PaneLayout::setMinPaneSize(int index, int minSize)
{
    m_panes.at(index).minSize = clampSize(minSize);
}

int PaneLayout::effectiveMin(int index) const
{
    const int declared = m_panes.at(index).minSize;
    // A declared 0 is replaced at use time, so setZeroMinimum changes the minimum of every such
    // pane at once.
    return declared == 0 ? m_zeroMinimum : declared;
}

int PaneLayout::sumThrough(int last) const
{
    int sum = 0;
    for (int i = 0; i <= last && i < count(); ++i)
        sum += m_panes[i].size;
    return sum;
}

int PaneLayout::addPane(int size, PaneOrientation orientation, bool loading)
{
    Pane pane;
    pane.size = clampSize(size == 0 ? (orientation == PaneOrientation::Horizontal ? 50 : 75) : size);
    m_panes.push_back(pane);
    // While loading, the earlier panes keep their sizes. Otherwise they share L minus the new
    // size: with L = 400, sizes 200 and 200 and a new pane of 50 become 175, 175 and 50.
    if (!loading)
        proportionalResize(false);
    return count() - 1;
}

void PaneLayout::removePane(int index, bool proportional)
{
    m_panes.erase(m_panes.begin() + index);
    if (proportional)
        proportionalResize(true);
    else
        fit();
}

void PaneLayout::movePane(int from, int to)
{
    if (from == to || from < 0 || from >= count())
        return;
    // The pane is removed first, so to indexes the shortened list; clamping a too-large target to
    // count() - 1 appends the pane.
    to = std::clamp(to, 0, count() - 1);
    const Pane pane = m_panes[from];
    m_panes.erase(m_panes.begin() + from);
    m_panes.insert(m_panes.begin() + to, pane);
}

void PaneLayout::storePaneSize(int index, int value)
{
    m_panes.at(index).size = clampSize(value);
}

void PaneLayout::setPaneSize(int index, int value)
{
    if (count() == 1) {
        // A lone pane always takes the whole length, whatever value is asked for.
        m_panes[0].size = clampSize(m_length);
        return;
    }
    if (index < count() - 1) {
        Pane &pane = m_panes[index];
        Pane &next = m_panes[index + 1];
        const long long old = pane.size;
        long long v = value;
        // The upper bound leaves the next pane its minimum plus one thickness. With sizes 100 and
        // 200, T = 3 and minimums of 10, a request of 295 gives 287 and 13, which still sum to
        // 300.
        const long long upper = next.size + old - m_thickness - effectiveMin(index + 1);
        if (v > upper)
            v = upper;
        // This check comes after the upper bound, so when both limits cannot be met the pane's own
        // minimum wins.
        if (v < effectiveMin(index))
            v = effectiveMin(index);
        pane.size = clampSize(v);
        next.size = clampSize(old + next.size - pane.size);
    }
    // For the last index the block above is skipped, so only fitting can change that pane.
    fit();
}

void PaneLayout::fit()
{
    if (m_panes.empty())
        return;
    const long long sum = sumThrough(count() - 1);
    if (sum != m_length) {
        Pane &last = m_panes.back();
        // The clamp stops the last pane at 0 rather than going negative, in which case the sum
        // stays above L.
        last.size = clampSize(last.size + (m_length - sum));
    }
}

void PaneLayout::proportionalResize(bool all)
{
    if (m_panes.empty())
        return;
    // Without all, the last pane keeps its size and the other panes share what remains.
    const int scaled = all ? count() : count() - 1;
    long long sum = 0;
    for (int i = 0; i < scaled; ++i)
        sum += m_panes[i].size;
    // A zero sum cannot be scaled, so only fitting is done.
    if (sum != 0) {
        const double target = all ? m_length : m_length - m_panes.back().size;
        const double factor = target / static_cast<double>(sum);
        for (int i = 0; i < scaled; ++i)
            m_panes[i].size = clampSize(Round(m_panes[i].size * factor));
    }
    fit();
}

void PaneLayout::resizeColumn(int newLength, bool proportional)
{
    setLength(newLength);
    if (proportional)
        proportionalResize(true);
    else
        fit();
}

void PaneLayout::convertSizes(int fromLength, int toLength)
{
    if (fromLength > 0) {
        // A fromLength of 0 or less skips scaling. Otherwise, for example, a size of 100 on a
        // length of 400, converted to 200, becomes 50.
        for (Pane &pane : m_panes)
            pane.size = clampSize(Round(pane.size / static_cast<double>(fromLength) * toLength));
    }
    setLength(toLength);
    fit();
}

std::vector<PaneSpan> PaneLayout::spans() const
{
    std::vector<PaneSpan> result;
    if (m_panes.empty())
        return result;
    if (count() == 1) {
        result.push_back({0, m_length});
        return result;
    }
    const int h1 = halfBefore();
    const int h2 = halfAfter();
    // With T = 3, sizes 100, 100, 100 and L = 300, the spans are 0+99, 102+97 and 202+98, so the
    // last one ends exactly at L.
    for (int i = 0; i < count(); ++i) {
        PaneSpan span;
        const int s = m_panes[i].size;
        if (i == 0) {
            span.position = 0;
            span.length = s - h1;
        } else {
            const PaneSpan &prev = result.back();
            span.position = prev.position + prev.length + m_thickness;
            span.length = (i == count() - 1) ? s - h2 : s - m_thickness;
        }
        // A pane smaller than its share of the bar gets length 0, never a negative length.
        span.length = std::max(span.length, 0);
        result.push_back(span);
    }
    return result;
}

PaneSpan PaneLayout::barSpanAt(int point) const
{
    const int from = point - halfBefore();
    // The span starts at point - h1 and is h1 + h2 + 1 long, so T = 3 covers point - 1 through
    // point + 2.
    return {from, point + halfAfter() - from + 1};
}

int PaneLayout::barAt(int point) const
{
    int found = -1;
    int p = 0;
    // Bar i lies at the sum of sizes 0..i. The loop does not stop at a match, so where spans
    // overlap the later bar is returned.
    for (int bar = 0; bar < count() - 1; ++bar) {
        p += m_panes[bar].size;
        const PaneSpan span = barSpanAt(p);
        if (point >= span.position && point < span.position + span.length)
            found = bar;
    }
    return found;
}

int PaneLayout::clampDragPoint(int bar, int point) const
{
    if (bar < 0 || bar >= count() - 1)
        return point;
    const int lo = effectiveMin(bar) + sumThrough(bar - 1);
    const int hi = sumThrough(bar + 1) - effectiveMin(bar + 1);
    // The upper limit is applied first, so when the two limits cross the lower one wins.
    if (point > hi)
        point = hi;
    if (point < lo)
        point = lo;
    return point;
}

void PaneLayout::dropBar(int bar, int point)
{
    if (bar < 0 || bar >= count() - 1)
        return;
    // sumThrough(bar) is the bar's current position, so delta is how far the bar moved.
    // setPaneSize then applies its own limits.
    const int delta = point - sumThrough(bar);
    setPaneSize(bar, m_panes[bar].size + delta);
}

} // namespace corvanel
