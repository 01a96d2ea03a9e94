/*
 * Builds the code-by-group frequency table from walked documents and turns it into shown text, the
 * shared matrix and the per-case file. TabulateCodes reads each filtered case's grouping value,
 * then feeds every walked document to a FrequencyTabulator. Its add accumulates per-case values
 * and closes a case when the record number changes. finish closes the last case, converts word
 * percentages, drops empty columns and rows, and sets the shown order and the groups' ranks.
 * DisplayFrequency, PublishFrequencyTable and WriteFrequencyCaseFile all read that finished table,
 * and the publish step fills the module-level globals that ClearFrequencyTable empties.
 */
#include "analysis/frequency/CodeFrequency.h"

#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/text/AtomicFile.h"
#include "store/base/Globals.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvanel
{

// Set by PublishFrequencyTable from the finished table's cells, so its columns follow
// first-meeting order and not the shown order.
std::unique_ptr<TDoubleRowMatrix> CodeByGroupTable;
QStringList TableCodeNames;
QStringList TableGroupValues;
QStringList TableGroupKeys;
int GroupColumnCount = 0;
// True asks the dialog's FormActivate to refill its lists; FormActivate clears it after filling.
bool CodeFrequencyNeedsRefresh = true;

QStringList CountModeNames()
{
    return {QCoreApplication::translate("CodeFrequency", "Code occurrence (cases)"),
            QCoreApplication::translate("CodeFrequency", "Code frequency"),
            QCoreApplication::translate("CodeFrequency", "Word count"),
            QCoreApplication::translate("CodeFrequency", "Percentage of words")};
}

// Category percent is appended last, so the first four items keep the same indices as DisplayMode
// in both lists and an index casts straight back to the mode.
QStringList DisplayModeNames(CountMode count)
{
    QStringList names{QCoreApplication::translate("CodeFrequency", "Count"),
                      QCoreApplication::translate("CodeFrequency", "Row percent"),
                      QCoreApplication::translate("CodeFrequency", "Column percent"),
                      QCoreApplication::translate("CodeFrequency", "Total percent")};
    if (count == CountMode::Occurrence)
        names.append(QCoreApplication::translate("CodeFrequency", "Category percent"));
    return names;
}

// Header of the group whose raw grouping value is empty; the header function is not called for
// that group.
QString EmptyGroupHeader()
{
    return QCoreApplication::translate("CodeFrequency", "False");
}

// ---- tabulation

FrequencyTabulator::FrequencyTabulator(const FrequencyRequest &request, GroupHeaderFunction header)
    : m_request(request), m_header(std::move(header))
{
    // Codes match without regard to case. When two listed codes differ only in case, the first
    // index wins, so the later row never receives counts; it is dropped as empty unless tabulating
    // by case.
    for (int i = 0; i < request.codes.size(); ++i)
        if (!m_codeRow.contains(request.codes[i].toUpper()))
            m_codeRow.insert(request.codes[i].toUpper(), i);
    // The exact map holds only the first spelling of each upper-case key, so an exact hit and the
    // folded fallback give the same row for any code.
    for (auto it = m_codeRow.cbegin(); it != m_codeRow.cend(); ++it)
        m_exactRow.insert(request.codes[it.value()], it.value());
    m_table.codes = request.codes;
    m_table.count = request.count;
    m_table.byCase = request.groupField < 0;
    // One row per requested code; add appends a column to every row as each new group appears, so
    // every row has one entry per group.
    m_table.cells.assign(std::size_t(request.codes.size()), {});
    m_table.touched.assign(std::size_t(request.codes.size()), {});
}

// Adds the current case's values to its group's column and copies them into the case record. This
// must run before the next cases.push_back, because m_case points into that vector and would
// dangle after a reallocation.
void FrequencyTabulator::closeCase()
{
    if (!m_case)
        return;
    FrequencyCase &c = *m_case;
    std::vector<double> &col = m_caseValues;
    for (std::size_t r = 0; r < col.size(); ++r) {
        m_table.cells[r][std::size_t(c.group)] += col[r];
        if (m_caseTouched[r])
            m_table.touched[r][std::size_t(c.group)] = 1;
    }
    c.values = col;
    // Case values become percentages of the case's own words only after they were added to the
    // cells, which keep raw word counts until finish divides by group words. Example: 30 coded
    // words in a 120-word case gives 25.
    if (m_request.count == CountMode::WordPercent)
        for (double &v : c.values)
            v = c.words > 0 ? v / c.words * 100.0 : 0.0;
    m_case = nullptr;
}

void FrequencyTabulator::add(const AnalysisDocument &doc, const QString &groupRaw)
{
    // A new record number starts a new case, so documents of one case must arrive consecutively; a
    // case met again later would be counted as a second case.
    if (doc.recNo != m_currentRec) {
        closeCase();
        m_currentRec = doc.recNo;
        ++m_table.recordCount;
        // By case, each record number is its own group, keyed by the number's text. Otherwise the
        // grouping value is the key, so groups differ by raw value, not by header.
        const QString key = m_table.byCase ? QString::number(doc.recNo) : groupRaw;
        int g = m_groupIndex.value(key, -1);
        // First meeting of a key: the group's index is its position in groups, and a zero column
        // is appended to every row of cells and touched.
        if (g < 0) {
            g = int(m_table.groups.size());
            m_groupIndex.insert(key, g);
            FrequencyGroup group;
            group.raw = key;
            group.header = m_table.byCase ? key : (key.isEmpty() ? EmptyGroupHeader() : m_header(key));
            m_table.groups.push_back(group);
            for (auto &row : m_table.cells)
                row.push_back(0.0);
            for (auto &row : m_table.touched)
                row.push_back(0);
        }
        ++m_table.groups[std::size_t(g)].cases;
        // Words start at 0 and values stay empty until closeCase fills them.
        m_table.cases.push_back(FrequencyCase{doc.recNo, g, 0, {}});
        m_case = &m_table.cases.back();
        m_caseValues.assign(std::size_t(m_request.codes.size()), 0.0);
        m_caseTouched.assign(std::size_t(m_request.codes.size()), 0);
    }
    FrequencyCase &c = *m_case;
    FrequencyGroup &group = m_table.groups[std::size_t(c.group)];
    // Documents and words count toward the group for every document, whether or not it holds a
    // listed code.
    ++group.documents;
    group.words += doc.words;
    c.words += doc.words;
    for (const AnalysisSegment &s : doc.segments) {
        // Exact spelling first, then the upper-cased form; segments of codes that are not listed
        // are skipped.
        int r = m_exactRow.value(s.code, -1);
        if (r < 0)
            r = m_codeRow.value(s.code.toUpper(), -1);
        if (r < 0)
            continue;
        double &v = m_caseValues[std::size_t(r)];
        // Marked even when the segment has zero words, so the display can show 0 instead of a
        // blank.
        m_caseTouched[std::size_t(r)] = 1;
        switch (m_request.count) {
        case CountMode::Occurrence:
            v = 1; // once per case, however many documents and codings
            break;
        case CountMode::Frequency:
            v += 1;
            break;
        case CountMode::WordCount:
        case CountMode::WordPercent:
            v += s.words;
            break;
        }
    }
}

namespace
{

double rowSum(const std::vector<double> &row)
{
    return std::accumulate(row.begin(), row.end(), 0.0);
}

// The group values as numbers, when every one reads as a number.
bool numericValues(const std::vector<FrequencyGroup> &groups, std::vector<double> &values)
{
    values.clear();
    for (const FrequencyGroup &g : groups) {
        bool ok = false;
        // An empty or non-numeric raw value makes the whole set non-numeric, so a single empty
        // group keeps the first-meeting order.
        const double v = g.raw.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        values.push_back(v);
    }
    return true;
}

// Where a group value stands in its variable's own order: empty values last; values read as
// the field's kind (numbers, False/True, times) by number; anything else by its case-folded
// text, after them.
struct GroupKey {
    int tier = 0; // 0 read as a number, 1 text, 2 empty
    double number = 0;
    QString text;
};

// numbers matters only for fields of no listed kind; a value that fails to read as the field's
// kind falls into tier 1 and sorts as text.
GroupKey groupKey(const QString &raw, FieldType type, bool numbers)
{
    GroupKey key;
    const QString value = raw.trimmed();
    if (value.isEmpty()) {
        key.tier = 2;
        return key;
    }
    bool ok = false;
    switch (type) {
    case FieldType::Boolean:
        ok = value.compare(tabletext::boolText(false), Qt::CaseInsensitive) == 0 ||
             value.compare(tabletext::boolText(true), Qt::CaseInsensitive) == 0;
        // Any text other than the two boolean texts is not ok and ranks as text; False gets 0 and
        // so ranks before True.
        key.number = value.compare(tabletext::boolText(true), Qt::CaseInsensitive) == 0 ? 1 : 0;
        break;
    case FieldType::Date:
    case FieldType::DateTime: {
        // "MM/DD/YYYY" with " HH:mm:ss" for date-times: seconds from the start of the calendar.
        const QDate date = tabletext::parseDate(value.section(QLatin1Char(' '), 0, 0));
        const QString timeText = value.section(QLatin1Char(' '), 1);
        const QTime time =
            timeText.isEmpty() ? QTime(0, 0) : QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
        ok = date.isValid() && time.isValid();
        // Julian day times seconds per day plus the time of day gives one increasing number for
        // ordering. An invalid date or time sends the value to the text tier.
        key.number = double(date.toJulianDay()) * 86400.0 + time.msecsSinceStartOfDay() / 1000.0;
        break;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Float:
        key.number = value.toDouble(&ok);
        break;
    default:
        if (numbers)
            key.number = value.toDouble(&ok);
        break;
    }
    key.tier = ok ? 0 : 1;
    if (!ok)
        key.text = value.toCaseFolded();
    return key;
}

// Ranks from 1 in the variable's own order; ties keep the order of meeting.
void rankGroups(std::vector<FrequencyGroup> &groups, FieldType type, bool byCase)
{
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    if (!byCase) {
        // A variable of no known kind is numeric when every value that is not empty is a number.
        bool numbers = true;
        for (const FrequencyGroup &g : groups) {
            // Empty values count as numbers here, so a variable holding numbers and blanks is
            // still compared numerically, with the blanks in the last tier.
            bool ok = g.raw.trimmed().isEmpty();
            if (!ok)
                g.raw.trimmed().toDouble(&ok);
            numbers = numbers && ok;
        }
        std::vector<GroupKey> keys;
        keys.reserve(groups.size());
        for (const FrequencyGroup &g : groups)
            keys.push_back(groupKey(g.raw, type, numbers));
        // Example with an untyped variable met as "b", "", "A", "3": "b" makes numbers false, so
        // "3" is read as text too. The order is "3", "A", "b", then "", giving ranks 1, 2, 3 and 4
        // to indices 3, 2, 0 and 1.
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            const GroupKey &x = keys[std::size_t(a)];
            const GroupKey &y = keys[std::size_t(b)];
            if (x.tier != y.tier)
                return x.tier < y.tier;
            if (x.tier == 0)
                return x.number < y.number;
            // Two empties, or two equal texts, compare as not less, so stable_sort keeps their
            // meeting order.
            return x.tier == 1 && x.text < y.text;
        });
    }
    // By case nothing is sorted, so ranks follow the order of meeting.
    for (std::size_t i = 0; i < order.size(); ++i)
        groups[std::size_t(order[i])].rank = int(i) + 1;
}

} // namespace

FrequencyTable FrequencyTabulator::finish()
{
    // Closes the last case, which add closes only when a new record arrives.
    closeCase();
    FrequencyTable t = std::move(m_table);
    m_table = FrequencyTable();
    // Cells were summed as raw word counts; dividing by the group's words now gives each code's
    // share of the column's words, or 0 for a group without words.
    if (t.count == CountMode::WordPercent)
        for (auto &row : t.cells)
            for (std::size_t g = 0; g < row.size(); ++g)
                row[g] = t.groups[g].words > 0 ? row[g] / t.groups[g].words * 100.0 : 0.0;
    t.codeIndex.resize(std::size_t(t.codes.size()));
    std::iota(t.codeIndex.begin(), t.codeIndex.end(), 0);
    // By case, no columns or rows are removed.
    if (!t.byCase) {
        // Empty columns go, found by position, with their cases; then empty rows.
        std::vector<int> newIndex(t.groups.size(), -1);
        std::vector<FrequencyGroup> kept;
        for (std::size_t g = 0; g < t.groups.size(); ++g) {
            double sum = 0;
            for (const auto &row : t.cells)
                sum += row[g];
            // A column summing to 0 over every row is dropped. newIndex maps each kept old column
            // to its new position and each dropped one to -1.
            if (sum != 0) {
                newIndex[g] = int(kept.size());
                kept.push_back(t.groups[g]);
            }
        }
        // Generic, so one lambda filters both the double cells and the char touched flags with the
        // same newIndex.
        const auto keepColumns = [&newIndex](auto &rows) {
            for (auto &row : rows) {
                std::remove_reference_t<decltype(row)> kept;
                for (std::size_t g = 0; g < row.size(); ++g)
                    if (newIndex[g] >= 0)
                        kept.push_back(row[g]);
                row = std::move(kept);
            }
        };
        keepColumns(t.cells);
        keepColumns(t.touched);
        t.groups = std::move(kept);
        std::vector<FrequencyCase> cases;
        // Cases of dropped columns are discarded and the rest are re-pointed at the renumbered
        // groups, so every case's group stays a valid index.
        for (FrequencyCase &c : t.cases)
            if (newIndex[std::size_t(c.group)] >= 0) {
                c.group = newIndex[std::size_t(c.group)];
                cases.push_back(std::move(c));
            }
        t.cases = std::move(cases);
        // Runs backwards so that erasing a row does not shift rows not yet checked. codes and
        // codeIndex are erased in step, so codeIndex still names each remaining row's request
        // index.
        for (int r = int(t.cells.size()) - 1; r >= 0; --r)
            if (rowSum(t.cells[std::size_t(r)]) == 0) {
                t.cells.erase(t.cells.begin() + r);
                t.touched.erase(t.touched.begin() + r);
                t.codes.removeAt(r);
                t.codeIndex.erase(t.codeIndex.begin() + r);
            }
    }
    t.shownOrder.resize(t.groups.size());
    std::iota(t.shownOrder.begin(), t.shownOrder.end(), 0);
    std::vector<double> numbers;
    // Example: groups met as "10", "2", "7" give shownOrder 1, 2, 0, while groups, cells and ranks
    // keep their first-meeting positions.
    if (!t.byCase && numericValues(t.groups, numbers))
        std::stable_sort(t.shownOrder.begin(), t.shownOrder.end(), [&numbers](int a, int b) {
            return numbers[std::size_t(a)] < numbers[std::size_t(b)];
        });
    // Ranked after removal, so ranks run from 1 to the number of kept groups.
    rankGroups(t.groups, m_request.groupType, t.byCase);
    return t;
}

bool TabulateCodes(DbfTable &table, const FrequencyRequest &request, const CodingWalkOptions &walk,
                   const GroupHeaderFunction &header, FrequencyTable &result)
{
    // The grouping values of the filtered cases, read without moving the record pointer.
    QHash<int, QString> groupOf;
    // Maps record number to trimmed grouping value for every record the cursor visits. A record
    // absent from the map gets an empty value and falls into the empty group.
    if (request.groupField >= 0) {
        TableCursor cursor(table);
        for (cursor.first(); !cursor.eof(); cursor.next())
            groupOf.insert(cursor.recNo(), cursor.text(request.groupField).trimmed());
    }
    FrequencyRequest typed = request;
    // groupType stays Unknown when the field index is out of range, and ranking then falls back to
    // numbers-or-text.
    if (request.groupField >= 0 && request.groupField < table.fields().size())
        typed.groupType = table.fields().at(request.groupField).type;
    CodingWalkOptions options = walk;
    options.fields = request.fields;
    options.wantText = false;
    // Words are asked for only when the count mode needs them.
    options.wantWords = request.count == CountMode::WordCount || request.count == CountMode::WordPercent;
    FrequencyTabulator tab(typed, header);
    const bool complete =
        WalkCodings(table, options, [&](AnalysisDocument &&d) { tab.add(d, groupOf.value(d.recNo)); });
    // When the walk is stopped, finish is not called and result keeps its earlier contents.
    if (!complete)
        return false;
    result = tab.finish();
    return true;
}

// ---- display

FrequencyDisplay DisplayFrequency(const FrequencyTable &t, DisplayMode display, int precision)
{
    FrequencyDisplay d;
    // Blank header above the code-label column.
    d.headers.append(QString());
    for (int g : t.shownOrder)
        d.headers.append(t.groups[std::size_t(g)].header);
    d.codes = t.codes;
    double total = 0;
    // Column sums and the total are taken over the raw cells in first-meeting positions; each
    // shown cell reads them by its group index.
    std::vector<double> colSums(t.groups.size(), 0.0);
    for (const auto &row : t.cells)
        for (std::size_t g = 0; g < row.size(); ++g) {
            total += row[g];
            colSums[g] += row[g];
        }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (std::size_t r = 0; r < t.cells.size(); ++r) {
        const std::vector<double> &row = t.cells[r];
        const double rs = rowSum(row);
        QStringList texts;
        std::vector<double> values;
        for (int g : t.shownOrder) {
            const double v = row[std::size_t(g)];
            double base = 0;
            switch (display) {
            case DisplayMode::Count:
                break;
            case DisplayMode::RowPercent:
                base = rs;
                break;
            case DisplayMode::ColumnPercent:
                base = colSums[std::size_t(g)];
                break;
            case DisplayMode::TotalPercent:
                base = total;
                break;
            case DisplayMode::CategoryPercent:
                // Category percent divides by the group's case count. With occurrence each case
                // adds at most 1, so 3 coded cases out of 12 shows 25%.
                base = t.groups[std::size_t(g)].cases;
                break;
            }
            if (display == DisplayMode::Count) {
                values.push_back(v);
                // A cell no coding touched stays blank; one whose codings hold no words shows 0
                // ("Percentage of words" shows 0 either way).
                const bool touched = r < t.touched.size() && std::size_t(g) < t.touched[r].size()
                                         ? t.touched[r][std::size_t(g)] != 0
                                         : v != 0;
                if (t.count == CountMode::WordPercent)
                    texts.append(locale.toString(v, 'f', 1));
                else
                    texts.append(touched ? locale.toString(v, 'f', 0) : QString());
            } else {
                // A zero base gives 0% rather than a division by zero, and a negative precision is
                // clamped to 0 decimals.
                const double p = base != 0 ? v / base * 100.0 : 0.0;
                values.push_back(p);
                texts.append(locale.toString(p, 'f', std::max(0, precision)) + QLatin1Char('%'));
            }
        }
        d.texts.push_back(texts);
        d.values.push_back(values);
    }
    return d;
}

// ---- the shared table

void PublishFrequencyTable(const FrequencyTable &t)
{
    const int rows = int(t.cells.size());
    const int cols = int(t.groups.size());
    // Row and column indices passed to Put start at 1.
    CodeByGroupTable = std::make_unique<TDoubleRowMatrix>(std::max(rows, 0), std::max(cols, 0));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            CodeByGroupTable->Put(r + 1, c + 1, t.cells[std::size_t(r)][std::size_t(c)]);
    TableCodeNames = t.codes;
    TableGroupValues.clear();
    TableGroupKeys.clear();
    for (const FrequencyGroup &g : t.groups) {
        TableGroupValues.append(g.header);
        TableGroupKeys.append(g.raw);
    }
    // Equals the number of kept groups.
    GroupColumnCount = cols;
}

void ClearFrequencyTable()
{
    CodeByGroupTable.reset();
    TableCodeNames.clear();
    TableGroupValues.clear();
    TableGroupKeys.clear();
    GroupColumnCount = 0;
}

// ---- the per-case file

QString FrequencyCaseFileName()
{
    return GetTempFolder() + QStringLiteral("LXDATA.TAB");
}

bool WriteFrequencyCaseFile(const QString &path, const FrequencyTable &t, int requestedCodes)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QByteArray out;
    for (const FrequencyCase &c : t.cases) {
        if (t.count == CountMode::WordPercent && !(c.words > 0))
            continue; // no words: no percentages
        const FrequencyGroup &g = t.groups[std::size_t(c.group)];
        // Each line holds the group header, then the group's rank, then one value per requested
        // code in request order: c.values is indexed by request, not by kept table row. Values are
        // written with up to 15 significant digits in the current locale, without group
        // separators.
        QString line = g.header + QLatin1Char('\t') + QString::number(g.rank);
        for (int k = 0; k < requestedCodes && k < int(c.values.size()); ++k)
            line += QLatin1Char('\t') + locale.toString(c.values[std::size_t(k)], 'g', 15);
        out += line.toUtf8() + "\r\n";
    }
    return ReplaceFileAtomically(path, out);
}

} // namespace corvanel
