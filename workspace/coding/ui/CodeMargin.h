#pragma once
// The code margin beside the document editor: the picture that paints the laid-out codings
// (see MarginLayout.h) translated by the editor's scroll offset, shows their hints and reports
// presses. The main window gives it the marks; the margin places their names in its own width
// and font (ArrangeLabels), again whenever the marks, its width or its font change.

#include "workspace/coding/MarginLayout.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <vector>

namespace corvanel
{

// The cursor over the comment marks of the margin; the main window loads it at its creation.
const QCursor &HandNoteCursor();
void SetHandNoteCursor(const QCursor &cursor);

class RichEditor;

// The paragraph extents of the named codings of an editor, in one pass over its marks; a name
// the editor does not hold is left out.
std::vector<CodingExtent> CodingExtents(const RichEditor &editor, const QStringList &names);

class TCodeMargin : public QWidget
{
    Q_OBJECT
  public:
    explicit TCodeMargin(QWidget *parent = nullptr);

    // The marks drawn (the caller keeps them alive and calls update() after a change).
    void setMarks(const std::vector<SegmentMark> *marks);
    // The editor's vertical scroll offset in pixels.
    void setScrollOffset(int pixels);
    int scrollOffset() const { return m_scroll; }
    // The height of the text "jlqo" and the width of a label in the margin's font.
    int labelHeight() const;
    int labelWidth(const QString &text) const;
    // The mark under a point of the widget.
    MarginHit hitAt(const QPoint &pos) const;
    // Where the names of the marks are drawn, in document coordinates (see ArrangeLabels).
    const std::vector<LabelPlace> &labelPlaces() const;
    // The hint text of a mark (given by the main window) and whether it has a comment to show.
    std::function<QString(int index)> hintOf;
    std::function<bool(int index)> hasCommentText;

  signals:
    void segmentPressed(int index, bool overComment, Qt::MouseButton button, const QPoint &globalPos);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

  private:
    const std::vector<SegmentMark> *m_marks = nullptr;
    int m_scroll = 0;
    // The names' places and what they were arranged for.
    mutable std::vector<LabelPlace> m_labels;
    mutable size_t m_labelsKey = 0;
};

} // namespace corvanel
