/*
 * Adapts a RichEditor to the SegmentDocument interface used by the segment commands, passing each
 * bookmark, selection and mark query straight to the wrapped editor; only length() does its own
 * arithmetic on the editor's QTextDocument.
 */
#include "workspace/coding/ui/RichEditorSegments.h"

#include "platform/richtext/RichEditor.h"

#include <QTextDocument>

namespace corvanel
{

QStringList RichEditorSegments::bookmarkNames() const
{
    return m_editor.bookmarkNames();
}
bool RichEditorSegments::hasBookmark(const QString &name) const
{
    // A bookmark exists when the editor's lookup returns an engaged optional; its range is dropped
    // here.
    return m_editor.bookmark(name).has_value();
}
bool RichEditorSegments::selectBookmark(const QString &name)
{
    return m_editor.selectBookmark(name);
}
bool RichEditorSegments::deleteBookmark(const QString &name)
{
    return m_editor.deleteBookmark(name);
}
bool RichEditorSegments::renameBookmark(const QString &o, const QString &n)
{
    return m_editor.renameBookmark(o, n);
}
void RichEditorSegments::addBookmarkAroundSelection(const QString &name)
{
    m_editor.addBookmark(name);
}
int RichEditorSegments::selectionStart() const
{
    return m_editor.selectionStart();
}
int RichEditorSegments::selectionLength() const
{
    return m_editor.selectionLength();
}
void RichEditorSegments::setSelection(int start, int length)
{
    m_editor.setSelection(start, length);
}
bool RichEditorSegments::isMark(int pos) const
{
    return m_editor.isMarkAt(pos);
}
int RichEditorSegments::length() const
{
    // QTextDocument::characterCount() includes the final paragraph separator, so one is
    // subtracted; an empty document gives 1 - 1 = 0.
    return m_editor.document()->characterCount() - 1;
}

} // namespace corvanel
