#pragma once
// The code frequency table: codes against the values of a grouping variable (or against the
// cases), counted over the codings of chosen document fields of the filtered cases.
//
// Groups are told apart by the variable's raw value, never by their header, and are kept in the
// order in which the walk met them. The shown table may put numeric groups in numeric order;
// the shared table (CodeByGroupTable and its two name lists) keeps the order of first meeting,
// and later windows look groups up by index.
//
//   FrequencyRequest r;           // codes, document fields, grouping field, count mode
//   FrequencyTable t;
//   if (TabulateCodes(table, r, options, headerOf, t))   // false: stopped, t untouched
//       PublishFrequencyTable(t);

#include "analysis/numeric/TDoubleRowMatrix.h"
#include "analysis/walk/CodingWalk.h"
#include "platform/table/FieldDef.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace corvanel
{

class DbfTable;

enum class CountMode { Occurrence, Frequency, WordCount, WordPercent };
enum class DisplayMode { Count, RowPercent, ColumnPercent, TotalPercent, CategoryPercent };

// The texts of the count and display lists, in item order ("Category percent" is offered only
// with "Code occurrence (cases)").
QStringList CountModeNames();
QStringList DisplayModeNames(CountMode count);

struct FrequencyRequest {
    QStringList codes;   // the codes counted, in list order (one table row each)
    QList<int> fields;   // document fields read, in order
    int groupField = -1; // the grouping variable's field; -1 for one column per case
    // The grouping field's kind, which sets the groups' rank (TabulateCodes takes it from the
    // table). Unknown: numbers by value when every value is one, else texts.
    FieldType groupType = FieldType::Unknown;
    CountMode count = CountMode::Frequency;
};

struct FrequencyGroup {
    QString raw;       // the variable's value as stored ("" when empty); the record number by case
    QString header;    // the column header
    int cases = 0;     // cases of the group
    int documents = 0; // documents read for the group
    double words = 0;  // words of the group's documents
    // The group's rank in the variable's own order, from 1 (the x of the association tests):
    // numbers by value, logical False before True, dates and date-times by time, texts without
    // regard to case (equal texts in the order of meeting); an empty value after all others.
    // By case: the order of meeting.
    int rank = 0;
};

// One walked case: its group and its value for every code.
struct FrequencyCase {
    int recNo = 0;
    int group = 0; // index in FrequencyTable::groups
    double words = 0;
    std::vector<double> values; // per requested code (percentages of words in WordPercent)
};

struct FrequencyTable {
    QStringList codes;                      // rows in table order (rows summing to 0 removed)
    std::vector<int> codeIndex;             // each row's index in the request's code list
    std::vector<FrequencyGroup> groups;     // columns in order of first meeting (empty ones removed)
    std::vector<std::vector<double>> cells; // [row][column]
    // [row][column]: some coding of the row's code was counted in the column, were it of no
    // words (a cell no coding touched is shown blank; one of zero words shows 0).
    std::vector<std::vector<char>> touched;
    std::vector<FrequencyCase> cases; // the cases of the kept columns, in walk order
    CountMode count = CountMode::Frequency;
    bool byCase = false;
    int recordCount = 0; // cases walked
    // Columns in the order shown: numeric order of the group values when every one is a number
    // (never by case), else the order of first meeting.
    std::vector<int> shownOrder;
};

// The header of a group from its raw value (FormatFieldValue in the program).
using GroupHeaderFunction = std::function<QString(const QString &raw)>;

// Builds the table from walked documents (pure: tests feed documents directly). groupOf gives
// a case's raw grouping value. Documents of one case come together.
class FrequencyTabulator
{
  public:
    FrequencyTabulator(const FrequencyRequest &request, GroupHeaderFunction header);
    void add(const AnalysisDocument &doc, const QString &groupRaw);
    // Finishes the table: word percentages, removal of empty columns and rows, shown order.
    FrequencyTable finish();

  private:
    void closeCase();

    FrequencyRequest m_request;
    GroupHeaderFunction m_header;
    QHash<QString, int> m_codeRow;  // upper-cased code -> request index
    QHash<QString, int> m_exactRow; // the code as listed -> request index (no case folding)
    QHash<QString, int> m_groupIndex;
    FrequencyTable m_table;
    std::vector<double> m_caseValues;
    std::vector<char> m_caseTouched;
    FrequencyCase *m_case = nullptr;
    int m_currentRec = -1;
};

// Walks the filtered cases of the table and tabulates. Returns false when the walk was stopped
// (result untouched).
bool TabulateCodes(DbfTable &table, const FrequencyRequest &request, const CodingWalkOptions &walk,
                   const GroupHeaderFunction &header, FrequencyTable &result);

// The text of the empty group ("False" in the current language).
QString EmptyGroupHeader();

// ---- the shown table
struct FrequencyDisplay {
    QStringList headers;                     // "" then one header per shown column
    QStringList codes;                       // row labels
    std::vector<QStringList> texts;          // [row][shown column]
    std::vector<std::vector<double>> values; // the shown numbers (percentages in percent displays)
};
// precision: decimals of the percentages ("Percentage decimal places").
FrequencyDisplay DisplayFrequency(const FrequencyTable &t, DisplayMode display, int precision);

// ---- the shared table of the later windows (chart, correspondence analysis, heat map)
extern std::unique_ptr<TDoubleRowMatrix> CodeByGroupTable; // rows x columns, first-meeting order
extern QStringList TableCodeNames;                         // row labels
extern QStringList TableGroupValues;                       // column headers
extern QStringList TableGroupKeys;                         // the columns' raw values
extern int GroupColumnCount;                               // group columns shown
extern bool CodeFrequencyNeedsRefresh;
void PublishFrequencyTable(const FrequencyTable &t);
void ClearFrequencyTable();

// ---- the per-case file of the statistics ("LXDATA.TAB", CR LF lines, TAB fields: header,
// column number, one value per requested code).
QString FrequencyCaseFileName(); // in the private temporary folder
// Writes the file (temp file + rename); false when it cannot be written.
bool WriteFrequencyCaseFile(const QString &path, const FrequencyTable &t, int requestedCodes);

} // namespace corvanel
