#pragma once
// The case list of the main window: the walk that builds it (no widget), the tree model of
// group and case nodes, and the one-column grid model that describes each listed case when it
// is drawn (no item per case is made for the grid).
//
// Tree nodes: a group node has image 1 and the group text; a case node has image 3, the case's
// description as text and its record number as data (CaseRecNoRole). Nodes with an image below
// 2 are group nodes.

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace corvanel
{

class DbfTable;

inline constexpr int CaseImageRole = Qt::UserRole + 1; // 1 group node, 3 case node
inline constexpr int CaseRecNoRole = Qt::UserRole + 2; // record number of a case node, 0 for a group

inline constexpr int GroupNodeImage = 1;
inline constexpr int CaseNodeImage = 3;

// How the cases are described and grouped.
struct CaseDescriber {
    QString descriptionTemplate; // with its leading blank
    QStringList fields;          // the fields the template names (DescriptionFieldsOf)
    int mainField = -1;          // field index of the main grouping variable, -1 none
    int secondField = -1;        // field index of the secondary one, -1 none

    // The description of a case whose field values come from fieldValue(field index).
    QString describe(int recNo, const std::function<QVariant(int field)> &fieldValue) const;
    // The description of record recNo of the table, read without moving its record pointer.
    QString describeRecord(const DbfTable &table, int recNo) const;
    // The group text of a case.
    QString groupText(const std::function<QVariant(int field)> &fieldValue) const;

    // Field indices of the template's fields and the grouping fields' variables, filled by
    // prepare().
    std::vector<int> fieldIndices;
    int mainVariable = -1, secondVariable = -1;
    void prepare(const DbfTable &table);

  private:
    // The template cut at its placeholders, for templates whose braces all belong to
    // placeholders: then a description is the pieces joined with the values, as long as no
    // value holds a brace (else the replacements of ExpandDescription are run).
    struct Piece {
        QString text;  // literal text, or '' for a placeholder
        int slot = -1; // -1 literal, -2 "{CASENUM}", else index into fields
    };
    std::vector<Piece> m_pieces;
    bool m_piecewise = false;
    // How a field's value becomes text: as it is (texts, dates, ...), a whole number without
    // labels, or through the variable's labels and decimals.
    enum class Shown { AsText, PlainInteger, Number };
    struct FieldShow {
        Shown shown = Shown::AsText;
        int variable = -1;
    };
    std::vector<FieldShow> m_show; // of each template field
    FieldShow m_mainShow, m_secondShow;
    FieldShow showOf(const DbfTable &table, int field) const;
    // FormatFieldValue (missingAsText false) or FormatVariableValue (true) of a value.
    static QString shownValue(const FieldShow &show, const QVariant &value, bool missingAsText);
};

struct CaseListEntry {
    QString text;
    int recNo = 0; // 0 for a group node
    int image = CaseNodeImage;
    int parent = -1;           // for a case under a group: the group's top-level row
    std::vector<int> children; // for a group: rows in `cases`
};

// What a rebuild found: the top-level nodes in order and, under groups, their cases.
struct CaseListContent {
    std::vector<CaseListEntry> top;   // group nodes, or case nodes when nothing is grouped
    std::vector<CaseListEntry> cases; // case nodes under groups
    int listed = 0;                   // cases walked (those that pass the filter)
};

// Walks the table in its current order and filter with a read-only cursor and builds the tree.
// tick(done) runs after every 100 cases.
CaseListContent BuildCaseTree(const DbfTable &table, const CaseDescriber &describer,
                              const std::function<void(int done)> &tick = {});
// The record numbers the table's current order and filter show, in that order.
std::vector<int> ListedRecords(const DbfTable &table);

// " CASES:" without a filter, else " CASES: (Filtered: listed/total)".
QString CasesCaption(const QString &filter, int listed, int total);

class CaseTreeModel : public QAbstractItemModel
{
    Q_OBJECT
  public:
    explicit CaseTreeModel(QObject *parent = nullptr);
    // The pictures of group and case nodes (the window takes them from its style).
    void setIcons(const QIcon &groupIcon, const QIcon &caseIcon);

    void setContent(CaseListContent content);
    void clear();
    const CaseListContent &content() const { return m_content; }
    // The first node (in tree order) whose record number is recNo; invalid when none.
    QModelIndex indexOfRecord(int recNo) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  private:
    const CaseListEntry *entry(const QModelIndex &index) const;
    CaseListContent m_content;
    QHash<int, QModelIndex> m_byRecord;
    QIcon m_groupIcon, m_caseIcon;
};

class CaseGridModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit CaseGridModel(QObject *parent = nullptr);

    // The listed records and the table and describer that describe them when they are drawn.
    void setRecords(std::vector<int> records, const DbfTable *table, CaseDescriber describer);
    // New records with the same table and describer (after the table was packed).
    void resetRecords(std::vector<int> records);
    void clear();
    int rowOfRecord(int recNo) const; // -1 when not listed
    int recordAt(int row) const;
    const std::vector<int> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<int> m_records;
    QHash<int, int> m_rows;
    const DbfTable *m_table = nullptr;
    CaseDescriber m_describer;
};

} // namespace corvanel
