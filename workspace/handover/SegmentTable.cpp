#include "workspace/handover/SegmentTable.h"

#include "platform/table/FieldDef.h"
#include "platform/text/Cp1252.h"

#include <algorithm>

namespace corvanel
{

namespace
{

QString addedDefinition(const SegmentAddedVariable &v)
{
    switch (static_cast<FieldType>(v.fieldType)) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return QStringLiteral("I,4,0");
    case FieldType::Boolean:
        return QStringLiteral("L,10,1");
    case FieldType::Float:
        return QStringLiteral("DOUBLE,10,1");
    case FieldType::Date:
    case FieldType::DateTime:
        // A date-time keeps its day, as the coding date does.
        return QStringLiteral("D,10,0");
    case FieldType::Blob:
        return QStringLiteral("BINARY,10,0");
    case FieldType::Memo:
        return QStringLiteral("MEMO,10,0");
    default:
        return QStringLiteral("C,%1,0").arg(std::clamp(v.length, 1, 254));
    }
}

} // namespace

QString SegmentTableDefinitions(SegmentTableForm form, const QList<SegmentAddedVariable> &added)
{
    const QString integer = QStringLiteral(",I,4,0;");
    QString d = QStringLiteral("CATEGORY") + integer + QStringLiteral("CODE") + integer +
                QStringLiteral("CASE") + integer;
    if (form == SegmentTableForm::ContentAnalysis)
        return d + QStringLiteral("TEXTVAR") + integer + QStringLiteral("SEGMENT,BINARY,10,0;");
    d += QStringLiteral("CODER") + integer + QStringLiteral("CODEDATE,D,10,0;") + QStringLiteral("TEXTVAR") +
         integer + QStringLiteral("NBWORDS") + integer + QStringLiteral("PCTWORDS,DOUBLE,10,1;") +
         QStringLiteral("SEGMENT,BINARY,10,0;COMMENT,BINARY,10,0;");
    for (const SegmentAddedVariable &v : added)
        d += v.name + QLatin1Char(',') + addedDefinition(v) + QLatin1Char(';');
    return d;
}

SegmentTableWriter::SegmentTableWriter(const QString &path, SegmentTableForm form,
                                       const QList<SegmentAddedVariable> &added)
    : m_form(form)
{
    DbfTable::createFromDefinitions(path, SegmentTableDefinitions(form, added));
    m_table.setFileName(path);
    m_table.open();
    m_firstAdded = form == SegmentTableForm::Project ? 10 : m_table.fieldCount();
    m_addedCount = form == SegmentTableForm::Project ? int(added.size()) : 0;
}

SegmentTableWriter::~SegmentTableWriter()
{
    try {
        close();
    } catch (...) {
    }
}

void SegmentTableWriter::append(const SegmentRecord &r)
{
    DbfTable &t = m_table;
    t.append();
    try {
        // Field order as defined: CATEGORY CODE CASE [CODER CODEDATE] TEXTVAR ...
        int f = 0;
        t.setValue(f++, r.category);
        t.setValue(f++, r.code);
        t.setValue(f++, r.caseNumber);
        if (m_form == SegmentTableForm::ContentAnalysis) {
            t.setValue(f++, r.textVariable);
            // The segment's plain text as the document field's bytes (the code page of the table).
            t.setBlob(f, cp1252::encode(r.segment));
        } else {
            t.setValue(f++, r.coder);
            t.setValue(f++, r.codeDate.isValid() ? QVariant(r.codeDate) : QVariant());
            t.setValue(f++, r.textVariable);
            t.setValue(f++, r.words);
            t.setValue(f++, r.wordShare);
            t.setBlob(f++, cp1252::encode(r.segment));
            t.setBlob(f++, cp1252::encode(r.comment));
            for (int i = 0; i < m_addedCount && i < r.added.size(); ++i) {
                const QVariant &v = r.added.at(i);
                const int field = m_firstAdded + i;
                if (v.typeId() == QMetaType::QByteArray)
                    t.setBlob(field, v.toByteArray());
                else if (v.typeId() == QMetaType::QDateTime)
                    t.setValue(field, v.toDateTime().date());
                else
                    t.setValue(field, v);
            }
        }
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    ++m_count;
}

void SegmentTableWriter::close()
{
    if (m_table.isOpen())
        m_table.close();
}

QStringList NumberedLabelLines(const QStringList &texts)
{
    QStringList lines;
    lines.reserve(texts.size());
    for (int i = 0; i < texts.size(); ++i)
        lines.append(QString::number(i + 1) + QStringLiteral(" = '") + texts.at(i) + QLatin1Char('\''));
    return lines;
}

QByteArray SegmentLabelBytes(const QList<SegmentLabelBlock> &blocks)
{
    QString out;
    for (const SegmentLabelBlock &b : blocks) {
        out += b.name + QLatin1Char('\t') + QString::number(b.lines.size()) + QStringLiteral("\r\n");
        for (const QString &line : b.lines)
            out += line + QStringLiteral("\r\n");
    }
    out += QStringLiteral("\r\n");
    return cp1252::encode(out);
}

QStringList DistinctSortedLabels(const QStringList &texts)
{
    QStringList sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    QStringList out;
    for (const QString &t : sorted)
        if (out.isEmpty() || QString::compare(out.last(), t, Qt::CaseInsensitive) != 0)
            out.append(t);
    return out;
}

LabelPositions::LabelPositions(const QStringList &labels)
{
    m_positions.reserve(labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        const QString key = labels.at(i).toCaseFolded();
        if (!m_positions.contains(key)) // the first of two spellings keeps its place
            m_positions.insert(key, i + 1);
    }
}

int LabelPositions::operator()(const QString &text) const
{
    return m_positions.value(text.toCaseFolded(), 0);
}

} // namespace corvanel
