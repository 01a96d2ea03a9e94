#pragma once
// What makes a name of the code margin unreadable: a name that runs past the margin's edges, that
// overlaps another name, or that crosses a bracket or a comment box. One line per fault, empty
// when every name can be read.

#include "workspace/coding/MarginLayout.h"

#include <QRect>
#include <QStringList>

#include <vector>

namespace margintest
{

// A bracket as it is drawn: a pen 3 pixels wide along x .. x + 4, top .. bottom.
inline QRect bracketRect(const corvanel::SegmentMark &m)
{
    return QRect(QPoint(m.x - 1, m.top - 1), QPoint(m.x + 5, m.bottom + 1));
}

// A comment box as it is drawn: from x + 2 to x + 7, 12 high, at the label line.
inline QRect commentRect(const corvanel::SegmentMark &m)
{
    return QRect(m.x + 2, m.labelY, 6, 13);
}

inline QStringList unreadableNames(const std::vector<corvanel::SegmentMark> &marks,
                                   const std::vector<corvanel::LabelPlace> &labels, int textHeight,
                                   int marginWidth)
{
    QStringList faults;
    if (labels.size() != marks.size())
        return {QStringLiteral("%1 names placed for %2 marks").arg(labels.size()).arg(marks.size())};
    std::vector<QRect> names;
    for (const corvanel::LabelPlace &l : labels)
        names.emplace_back(l.x, l.y, l.width, textHeight);
    for (size_t i = 0; i < marks.size(); ++i) {
        const QString who = marks[i].code;
        if (names[i].left() < 0 || names[i].right() >= marginWidth)
            faults << QStringLiteral("%1 runs past the margin (%2..%3 of %4)")
                          .arg(who)
                          .arg(names[i].left())
                          .arg(names[i].right())
                          .arg(marginWidth);
        for (size_t j = 0; j < marks.size(); ++j) {
            if (j > i && names[i].intersects(names[j]))
                faults << QStringLiteral("%1 overlaps the name %2").arg(who, marks[j].code);
            if (names[i].intersects(bracketRect(marks[j])))
                faults << QStringLiteral("%1 crosses the bracket of %2").arg(who, marks[j].code);
            if (marks[j].hasComment && names[i].intersects(commentRect(marks[j])))
                faults << QStringLiteral("%1 crosses the comment box of %2").arg(who, marks[j].code);
        }
    }
    return faults;
}

} // namespace margintest
