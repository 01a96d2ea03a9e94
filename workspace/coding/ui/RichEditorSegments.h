/*
 * Declares the adapter that lets the segment commands work on the main window's RichEditor. It
 * holds a reference, not a copy, so every query and change goes to the live editor. The adapter
 * creates nothing itself and owns nothing.
 */
#pragma once
// The main window's editor as a document of the segment commands (SegmentCommands.h).

#include "workspace/coding/SegmentCommands.h"

namespace corvanel
{

class RichEditor;

class RichEditorSegments : public SegmentDocument
{
  public:
    explicit RichEditorSegments(RichEditor &editor) : m_editor(editor) {}
    QStringList bookmarkNames() const override;
    bool hasBookmark(const QString &name) const override;
    bool selectBookmark(const QString &name) override;
    bool deleteBookmark(const QString &name) override;
    bool renameBookmark(const QString &oldName, const QString &newName) override;
    void addBookmarkAroundSelection(const QString &name) override;
    int selectionStart() const override;
    int selectionLength() const override;
    void setSelection(int start, int length) override;
    bool isMark(int pos) const override;
    int length() const override;

  private:
    // Bound at construction and never reseated, so the editor must outlive the adapter.
    RichEditor &m_editor;
};

} // namespace corvanel
