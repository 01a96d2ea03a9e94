/*
 * Builds and serves the main window's case list. CaseDescriber turns a case's field values into
 * its description and group text; prepare() must run on the table first, since it resolves the
 * template's fields to field indices and cuts the template into pieces. BuildCaseTree walks the
 * table once and produces a flat CaseListContent. CaseTreeModel wraps that content, using internal
 * ids that point each case back to its group. CaseGridModel instead keeps only record numbers and
 * asks the describer for each row's text when the view draws it.
 */
#include "workspace/cases/CaseList.h"

#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/text/HugePages.h"
#include "store/base/Globals.h"
#include "store/schema/CaseListRules.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"

#include <QCoreApplication>

namespace corvanel
{

namespace
{

// tabletext::dateText (MM/DD/YYYY, '' for no date) without building a format string per call.
QString dateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // The fast form writes the year as four zero-padded digits, so only years 0 to 9999 use it;
    // any other year goes to tabletext::dateText.
    if (y < 0 || y > 9999)
        return tabletext::dateText(date);
    const QChar text[10] = {QChar(u'0' + m / 10),   QChar(u'0' + m % 10),       QChar(u'/'),
                            QChar(u'0' + d / 10),   QChar(u'0' + d % 10),       QChar(u'/'),
                            QChar(u'0' + y / 1000), QChar(u'0' + y / 100 % 10), QChar(u'0' + y / 10 % 10),
                            QChar(u'0' + y % 10)};
    return QString(text, 10);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Describer

CaseDescriber::FieldShow CaseDescriber::showOf(const DbfTable &table, int field) const
{
    FieldShow show;
    // A field missing from the table (-1) is shown as text and has no variable.
    if (field < 0)
        return show;
    show.variable = VariableIndex(table.field(field).name);
    const FieldType type = table.field(field).type;
    // Only an Integer field with a known variable and no label lines in use is shown as a bare
    // number. Integers with labels or without a variable go through Number like SmallInt and
    // Float; every other type stays AsText.
    if (type == FieldType::Integer && show.variable >= 0 && UsedLabelLines(show.variable).isEmpty())
        show.shown = Shown::PlainInteger; // shown with no decimals, as FormatFixed10(v, 0) does
    else if (type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Float)
        show.shown = Shown::Number;
    return show;
}

QString CaseDescriber::shownValue(const FieldShow &show, const QVariant &value, bool missingAsText)
{
    switch (show.shown) {
    case Shown::AsText:
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        if (value.typeId() == QMetaType::QDate)
            return dateText(value.toDate());
        return tabletext::valueText(value);
    case Shown::PlainInteger:
        // A PlainInteger whose value is not held as an Int falls through to the Number path below.
        if (value.typeId() == QMetaType::Int) {
            const int v = value.toInt();
            // Both missing markers give an empty text, unless missing values should be shown, in
            // which case the variable's formatting decides.
            if (v == MissingInteger || v == -9999)
                return missingAsText ? FormatVariableValue(show.variable, QString::number(v)) : QString();
            return QString::number(v);
        }
        break;
    case Shown::Number:
        break;
    }
    const QString text = tabletext::valueText(value);
    // With missingAsText, every value, parseable or not, goes through the variable's formatting.
    if (missingAsText)
        return FormatVariableValue(show.variable, text);
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Text that is not a number is returned as read.
    if (!ok)
        return text;
    // A number with no variable, or equal to one of the missing markers, shows as empty.
    if (show.variable < 0 || v == double(MissingInteger) || v == MissingDouble || v == -9999)
        return {};
    return FormatVariableValue(show.variable, text);
}

void CaseDescriber::prepare(const DbfTable &table)
{
    fieldIndices.clear();
    m_show.clear();
    // Names the table lacks get field index -1; their values later show as empty.
    for (const QString &name : fields) {
        const int field = table.fieldIndex(name);
        fieldIndices.push_back(field);
        m_show.push_back(showOf(table, field));
    }
    // These variable indices are resolved here, so a change of grouping fields needs another
    // prepare().
    mainVariable = mainField >= 0 ? VariableIndex(table.field(mainField).name) : -1;
    secondVariable = secondField >= 0 ? VariableIndex(table.field(secondField).name) : -1;
    m_mainShow = showOf(table, mainField);
    m_secondShow = showOf(table, secondField);

    // Cut the template at its placeholders.
    m_pieces.clear();
    m_piecewise = true;
    QString literal;
    const QString &t = descriptionTemplate;
    for (qsizetype i = 0; i < t.size();) {
        int slot = -1;
        qsizetype length = 0;
        // A '{' followed later by '}' is a placeholder only if its name is CASENUM or one of
        // `fields`. Otherwise the '{' is kept as a literal character and scanning goes on from the
        // next character.
        if (t.at(i) == u'{') {
            const qsizetype close = t.indexOf(u'}', i + 1);
            if (close > 0) {
                const QString name = t.mid(i + 1, close - i - 1);
                if (name == u"CASENUM")
                    slot = -2;
                else
                    slot = int(fields.indexOf(name));
                length = close - i + 1;
            }
        }
        if (slot == -1) {
            // Any brace left as literal (unknown name, unclosed '{', or a lone '}') turns the
            // piecewise path off for this template.
            if (t.at(i) == u'{' || t.at(i) == u'}')
                m_piecewise = false; // a brace of no placeholder
            literal += t.at(i);
            ++i;
            continue;
        }
        if (!literal.isEmpty())
            m_pieces.push_back({literal, -1});
        literal.clear();
        m_pieces.push_back({QString(), slot});
        // For example, " {AGE} yrs" with fields ["AGE"] becomes the pieces " ", slot 0, and "
        // yrs".
        i += length;
    }
    if (!literal.isEmpty())
        m_pieces.push_back({literal, -1});
}

QString CaseDescriber::describe(int recNo, const std::function<QVariant(int field)> &fieldValue) const
{
    const size_t n = size_t(fields.size());
    // The size checks make the fast path run only after prepare() has run for the current
    // `fields`.
    if (m_piecewise && fieldIndices.size() == n && m_show.size() == n) {
        // Up to 8 values live on the stack; more fields use a vector.
        QString values[8];
        std::vector<QString> more;
        QString *value = values;
        if (n > 8) {
            more.resize(n);
            value = more.data();
        }
        bool braces = false;
        for (size_t i = 0; i < n; ++i) {
            const int field = fieldIndices[i];
            value[i] = field < 0 ? QString() : shownValue(m_show[i], fieldValue(field), false);
            // A brace in any value sends the whole description to ExpandDescription below, so a
            // value's braces are never simply pasted in.
            if (value[i].contains(u'{') || value[i].contains(u'}'))
                braces = true;
        }
        if (!braces) {
            QString desc;
            desc.reserve(descriptionTemplate.size() + 32);
            for (const Piece &p : m_pieces) {
                if (p.slot == -1)
                    desc += p.text;
                else if (p.slot == -2)
                    desc += QString::number(recNo);
                else
                    desc += value[p.slot];
            }
            return desc;
        }
    }
    // The slow path formats every value with FormatFieldValue of its plain text, not through the
    // per-field ways chosen by prepare().
    return ExpandDescription(descriptionTemplate, recNo, fields, [&](const QString &name) {
        const qsizetype i = fields.indexOf(name);
        const int field = i >= 0 && size_t(i) < fieldIndices.size() ? fieldIndices[size_t(i)] : -1;
        return field < 0 ? QString() : FormatFieldValue(name, tabletext::valueText(fieldValue(field)));
    });
}

QString CaseDescriber::describeRecord(const DbfTable &table, int recNo) const
{
    // The record's bytes are fetched once and every field is read from them.
    const char *record = table.recordData(recNo);
    return describe(recNo, [&](int field) { return table.valueAt(record, recNo, field); });
}

QString CaseDescriber::groupText(const std::function<QVariant(int field)> &fieldValue) const
{
    // Missing values are shown here, not blanked, so cases without a group value still get a group
    // text. For example, "North" and "2" give "North / 2".
    QString text = shownValue(m_mainShow, fieldValue(mainField), true);
    if (secondField >= 0)
        text += QStringLiteral(" / ") + shownValue(m_secondShow, fieldValue(secondField), true);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The walk

CaseListContent BuildCaseTree(const DbfTable &table, const CaseDescriber &describer,
                              const std::function<void(int done)> &tick)
{
    CaseListContent content;
    const bool grouped = describer.mainField >= 0;
    // Lists of many cases are written once, front to back: they ask for huge pages.
    content.top.reserve(size_t(table.positionCount()));
    PreferHugePages(content.top.data(), content.top.capacity() * sizeof(CaseListEntry));
    if (grouped) {
        content.cases.reserve(size_t(table.positionCount()));
        PreferHugePages(content.cases.data(), content.cases.capacity() * sizeof(CaseListEntry));
    }
    TableCursor cursor(table);
    const auto fieldText = [&](int field) { return cursor.value(field); };
    int count = 0;
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        const int recNo = cursor.recNo();
        CaseListEntry node;
        node.text = describer.describe(recNo, fieldText);
        node.recNo = recNo;
        node.image = CaseNodeImage;
        ++count;
        // The count before the first tick is 100; a walk of fewer than 100 cases never ticks.
        if (count % 100 == 0 && tick)
            tick(count);
        if (!grouped) {
            content.top.push_back(std::move(node));
            continue;
        }
        const QString group = describer.groupText(fieldText);
        // Only consecutive cases with equal group text share a group node. If the table's order
        // brings a group text back after another one, a second node with the same text is made.
        if (content.top.empty() || content.top.back().text != group) {
            CaseListEntry g;
            g.text = group;
            g.image = GroupNodeImage;
            content.top.push_back(std::move(g));
        }
        // The new case is always the last group's child; `parent` and `children` both refer to
        // rows of the vectors being built.
        node.parent = int(content.top.size()) - 1;
        content.top.back().children.push_back(int(content.cases.size()));
        content.cases.push_back(std::move(node));
    }
    content.listed = count;
    return content;
}

std::vector<int> ListedRecords(const DbfTable &table)
{
    std::vector<int> records;
    TableCursor cursor(table);
    // This is the same cursor walk as BuildCaseTree, but it keeps only record numbers, in listed
    // order.
    for (cursor.first(); !cursor.eof(); cursor.next())
        records.push_back(cursor.recNo());
    return records;
}

QString CasesCaption(const QString &filter, int listed, int total)
{
    // Any non-empty filter adds the counts: listed 40 of total 100 reads " CASES: (Filtered:
    // 40/100)".
    if (filter.isEmpty())
        return QCoreApplication::translate("corvanel::TMain", " CASES:");
    return QCoreApplication::translate("corvanel::TMain", " CASES: (Filtered: %1/%2)").arg(listed).arg(total);
}

// ---------------------------------------------------------------------------------------------
// Tree model. Top-level nodes carry the internal id 0; a case under a group carries its
// group's row + 1.

CaseTreeModel::CaseTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void CaseTreeModel::setIcons(const QIcon &groupIcon, const QIcon &caseIcon)
{
    m_groupIcon = groupIcon;
    m_caseIcon = caseIcon;
}

void CaseTreeModel::setContent(CaseListContent content)
{
    beginResetModel();
    m_content = std::move(content);
    m_byRecord.clear();
    // The map is rebuilt from the new content, mapping each record to its first node in tree
    // order.
    m_byRecord.reserve(qsizetype(m_content.top.size() + m_content.cases.size()));
    endResetModel();
    for (int row = 0; row < int(m_content.top.size()); ++row) {
        const CaseListEntry &e = m_content.top[size_t(row)];
        // Images 2 and above are case nodes at top level, i.e. the ungrouped list; groups are
        // scanned through their children instead.
        if (e.image >= 2) {
            // The check keeps the first node of a record, so a repeated record number points at
            // its earliest row.
            if (!m_byRecord.contains(e.recNo))
                m_byRecord.insert(e.recNo, createIndex(row, 0, quintptr(0)));
            continue;
        }
        for (int i = 0; i < int(e.children.size()); ++i) {
            const int recNo = m_content.cases[size_t(e.children[size_t(i)])].recNo;
            if (!m_byRecord.contains(recNo))
                m_byRecord.insert(recNo, createIndex(i, 0, quintptr(row + 1)));
        }
    }
}

void CaseTreeModel::clear()
{
    setContent(CaseListContent());
}

QModelIndex CaseTreeModel::indexOfRecord(int recNo) const
{
    return m_byRecord.value(recNo);
}

const CaseListEntry *CaseTreeModel::entry(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const quintptr id = index.internalId();
    // Id 0 means a top-level node, so that row is bounds-checked against `top`. Any other id
    // locates the case through its group's children.
    if (id == 0)
        return size_t(index.row()) < m_content.top.size() ? &m_content.top[size_t(index.row())] : nullptr;
    const CaseListEntry &group = m_content.top[size_t(id - 1)];
    return &m_content.cases[size_t(group.children[size_t(index.row())])];
}

QModelIndex CaseTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return size_t(row) < m_content.top.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // Only top-level nodes have children, so the tree is at most two levels deep.
    if (parent.internalId() != 0)
        return {};
    const CaseListEntry &group = m_content.top[size_t(parent.row())];
    return size_t(row) < group.children.size() ? createIndex(row, 0, quintptr(parent.row() + 1))
                                               : QModelIndex();
}

QModelIndex CaseTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The id minus one is the group's top-level row.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int CaseTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_content.top.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    // A top-level case node has an empty children list and so reports no rows.
    return int(m_content.top[size_t(parent.row())].children.size());
}

int CaseTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CaseTreeModel::data(const QModelIndex &index, int role) const
{
    const CaseListEntry *e = entry(index);
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return e->text;
    case Qt::DecorationRole:
        // Images below 2 are groups; everything else gets the case icon.
        return e->image < 2 ? m_groupIcon : m_caseIcon;
    case CaseImageRole:
        // CaseImageRole gives 1 for a group and 3 for a case; CaseRecNoRole gives 0 for groups.
        return e->image;
    case CaseRecNoRole:
        return e->recNo;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Grid model

CaseGridModel::CaseGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void CaseGridModel::setRecords(std::vector<int> records, const DbfTable *table, CaseDescriber describer)
{
    beginResetModel();
    m_records = std::move(records);
    m_table = table;
    m_describer = std::move(describer);
    m_rows.clear();
    m_rows.reserve(qsizetype(m_records.size()));
    for (int i = 0; i < int(m_records.size()); ++i)
        m_rows.insert(m_records[size_t(i)], i);
    endResetModel();
}

void CaseGridModel::resetRecords(std::vector<int> records)
{
    // The current describer is passed on as prepared, so prepare() need not run again.
    setRecords(std::move(records), m_table, m_describer);
}

void CaseGridModel::clear()
{
    // With no table, data() returns nothing for every cell.
    setRecords({}, nullptr, CaseDescriber());
}

int CaseGridModel::rowOfRecord(int recNo) const
{
    return m_rows.value(recNo, -1);
}

int CaseGridModel::recordAt(int row) const
{
    // A row out of range gives record 0, the value that group nodes carry.
    return row >= 0 && size_t(row) < m_records.size() ? m_records[size_t(row)] : 0;
}

int CaseGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int CaseGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant CaseGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_table || size_t(index.row()) >= m_records.size())
        return {};
    const int recNo = m_records[size_t(index.row())];
    // The record number is answered without touching the table.
    if (role == CaseRecNoRole)
        return recNo;
    if (role != Qt::DisplayRole)
        return {};
    try {
        // A closed table or a record past the table's end leaves the cell empty instead of
        // reading.
        if (!m_table->isOpen() || recNo > m_table->recordCount())
            return {};
        // Text is made on each draw from the record as it is now, so edits show without resetting
        // the model.
        return m_describer.describeRecord(*m_table, recNo);
    } catch (...) {
        return {}; // a cell that cannot be drawn stays empty
    }
}

} // namespace corvanel
