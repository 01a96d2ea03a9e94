#pragma once
// Binds the document editor to one document or memo field of a table: shows the field of the
// table's current record, and posts the editor's text back to the record it came from when,
// and only when, the editor's content was modified.
//
// A document field (binary memo) is loaded and saved as RTF with its bookmarks; a memo field as
// plain text. Moving the table to another record and calling refresh() shows that record's
// field; a change still pending for the record left is posted to that record first, so no edit
// is lost whoever moved the table.

#include <QByteArray>
#include <QString>

namespace corvanel
{

class DbfTable;
class RichEditor;

class DocumentBinding
{
  public:
    DocumentBinding(RichEditor *editor, DbfTable &table);

    // Binds the editor to a field and shows it for the current record; '' unbinds.
    void bind(const QString &fieldName);
    void unbind();
    QString fieldName() const { return m_field; }
    bool isBound() const { return !m_field.isEmpty(); }
    bool isDocument() const { return m_document; }
    // The record the editor shows (0 when none).
    int shownRecord() const { return m_recNo; }

    // Shows the field of the table's current record, unless it is already shown as the table
    // holds it: a shown record whose field was rewritten elsewhere (a merge, a walk over every
    // case) is read again when the editor holds no edit of its own.
    void refresh();
    // Shows it again in any case (after the record was changed elsewhere).
    void reload();
    // Reads the shown record's field again when the table holds another content than the one
    // the editor was filled with and the editor holds no edit; true when it was read again.
    bool reloadIfRewritten();
    // Posts the editor's text to the record it shows when it was modified; true when posted.
    // Throws the table's error when the post fails (the edit is cancelled, the editor keeps
    // its text and stays modified).
    bool postIfModified();

    void setReadOnly(bool readOnly);

  private:
    void load();
    // The field of the table's current record as stored.
    QByteArray stored() const;
    // The table changed since the shown content was read, and holds another one for its record.
    bool rewritten();

    RichEditor *m_editor;
    DbfTable &m_table;
    QString m_field;
    bool m_document = false;
    int m_recNo = 0;
    bool m_busy = false;
    QByteArray m_stored;    // what the table held when the editor was filled (or last posted)
    quint64 m_revision = 0; // the table's revision then
};

} // namespace corvanel
