/*
 * Keeps a rich editor in step with one field of a table's current record. load fills the editor
 * and records what the table held and its revision. refresh, called as the table moves, posts a
 * pending edit back to the record left before loading the new one, and rewritten uses the revision
 * to notice cheaply when the same record was changed elsewhere. postIfModified writes the editor
 * back and records the new content, so its own write is not taken for a rewrite. m_busy keeps
 * refresh from re-entering while it moves the table itself.
 */
#include "workspace/cases/ui/DocumentBinding.h"

#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"

namespace corvanel
{

DocumentBinding::DocumentBinding(RichEditor *editor, DbfTable &table) : m_editor(editor), m_table(table) {}

void DocumentBinding::bind(const QString &fieldName)
{
    m_field = fieldName;
    m_document = false;
    if (!m_field.isEmpty() && m_table.isOpen()) {
        const int field = m_table.fieldIndex(m_field);
        // Only a Blob field is a document loaded as RTF; any other field that exists is handled as
        // plain text.
        m_document = field >= 0 && m_table.field(field).type == FieldType::Blob;
    }
    load();
}

void DocumentBinding::unbind()
{
    m_field.clear();
    m_recNo = 0;
    m_editor->loadRtf(QByteArray());
    m_editor->setModified(false);
}

void DocumentBinding::refresh()
{
    if (m_busy)
        return;
    // 0 stands for no record, used when the table is closed or empty.
    const int current = m_table.isOpen() && !m_table.isEmpty() ? m_table.recNo() : 0;
    if (current == m_recNo && current != 0) {
        reloadIfRewritten();
        return;
    }
    // The shown record is posted only while it is still within the table's record count.
    if (m_recNo != 0 && m_editor->isModified() && m_table.isOpen() && m_recNo <= m_table.recordCount()) {
        // The table moved away from a record whose document was changed: post it there first.
        m_busy = true;
        // The global RecordWalkBusy is saved and restored rather than cleared, so a walk already
        // under way keeps its value.
        const bool walk = RecordWalkBusy;
        RecordWalkBusy = true; // the moves below show nothing
        // Errors are swallowed in each step, so the move back to the current record and the
        // restore of both flags happen whatever the post does.
        try {
            m_table.go(m_recNo);
            postIfModified();
        } catch (...) {
        }
        try {
            if (current)
                m_table.go(current);
        } catch (...) {
        }
        RecordWalkBusy = walk;
        m_busy = false;
    }
    load();
}

void DocumentBinding::reload()
{
    load();
}

QByteArray DocumentBinding::stored() const
{
    const int field = m_table.fieldIndex(m_field);
    if (field < 0)
        return {};
    // A memo's text is compared as UTF-8 bytes, so both kinds of field compare as byte arrays.
    return m_document ? m_table.blob(field) : m_table.text(field).toUtf8();
}

bool DocumentBinding::rewritten()
{
    if (m_field.isEmpty() || m_recNo == 0 || !m_table.isOpen() || m_table.isEmpty() ||
        m_table.recNo() != m_recNo || m_recNo > m_table.recordCount())
        return false;
    // An unchanged revision skips reading the field; the new revision is kept before comparing, so
    // the same change is compared only once.
    if (m_table.revision() == m_revision)
        return false;
    m_revision = m_table.revision();
    return stored() != m_stored;
}

bool DocumentBinding::reloadIfRewritten()
{
    // An edit pending in the editor wins: it is never replaced by a reload.
    if (m_busy || m_editor->isModified() || !rewritten())
        return false;
    load();
    return true;
}

void DocumentBinding::load()
{
    m_recNo = 0;
    QByteArray bytes;
    if (!m_field.isEmpty() && m_table.isOpen() && !m_table.isEmpty()) {
        const int field = m_table.fieldIndex(m_field);
        if (field >= 0) {
            m_recNo = m_table.recNo();
            m_stored = stored();
            m_revision = m_table.revision();
            // A memo is wrapped as RTF for the editor, while m_stored keeps the raw field for
            // later comparison.
            if (m_document)
                bytes = m_stored;
            else
                bytes = RtfWriter::fromPlainText(m_table.text(field));
        }
    }
    // With no record shown, the remembered content and revision are cleared so nothing of an
    // earlier record is kept.
    if (m_recNo == 0) {
        m_stored.clear();
        m_revision = 0;
    }
    m_editor->loadRtf(bytes);
    m_editor->setModified(false);
}

bool DocumentBinding::postIfModified()
{
    if (m_field.isEmpty() || m_recNo == 0 || !m_editor->isModified() || !m_table.isOpen())
        return false;
    const int field = m_table.fieldIndex(m_field);
    // The table must still be on the shown record; otherwise the text would be written into
    // another record.
    if (field < 0 || m_table.recNo() != m_recNo)
        return false;
    try {
        m_table.edit();
        if (m_document) {
            m_table.setBlob(field, m_editor->saveRtf());
        } else {
            QString text = m_editor->toPlainText();
            // The editor's line breaks are stored as CR LF pairs.
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            m_table.setText(field, text);
        }
        m_table.post();
        // The field is read back after the post, so the next rewritten check compares against what
        // was actually written.
        m_stored = stored();
        m_revision = m_table.revision();
    } catch (...) {
        try {
            m_table.cancel();
        } catch (...) {
        }
        throw;
    }
    m_editor->setModified(false);
    return true;
}

void DocumentBinding::setReadOnly(bool readOnly)
{
    m_editor->setReadOnly(readOnly);
}

} // namespace corvanel
