/*
 * Serves a finished co-occurrence outcome to Qt views as a flat grid, building each cell's text
 * only when it is asked for from the shared outcome. setResult fixes the layout once: the grid
 * size and the header rows of the co-occurrence matrix, the similarity matrix and the clustering
 * steps. cell maps any row and column to heading text, a matrix entry or a step field. data
 * forwards display, font and alignment requests to cell and bold. clear drops the outcome, which
 * leaves every cell empty.
 */
#include "analysis/cooccurrence/CoocStatistics.h"

#include "analysis/cooccurrence/CoocFiles.h"
#include "platform/text/Rounding.h"

#include <QCoreApplication>
#include <QFont>

namespace corvanel
{

CoocStatistics::CoocStatistics(QObject *parent) : QAbstractTableModel(parent) {}

void CoocStatistics::clear()
{
    beginResetModel();
    m_outcome.reset();
    m_rows = m_columns = 0;
    endResetModel();
}

void CoocStatistics::setResult(std::shared_ptr<const CoocOutcome> outcome, MatrixChoice matrices,
                               const QString &occurrenceText, const QString &indexText, QChar decimalPoint)
{
    beginResetModel();
    m_outcome = std::move(outcome);
    m_point = decimalPoint;
    const SimilarityResult &r = m_outcome->result;
    const int n = r.n;
    // Case results have no co-occurrence matrix, so they show the similarity matrix alone,
    // whatever was chosen.
    m_matrices = r.cases ? MatrixChoice::Similarity : matrices;
    // Each matrix takes n + 3 rows (title, header, n item rows, a blank), and the steps take n
    // more after their title and header. For n = 3 with both matrices the grid has 23 rows, the
    // steps end at row 21, and one blank row follows.
    m_rows = m_matrices == MatrixChoice::Both ? 3 * n + 14 : 2 * n + 11;
    // Column 0 holds item names and columns 1..n hold the matrix. There are at least 4 columns so
    // that the four step columns fit when n is below 3.
    m_columns = std::max(n + 1, 4);
    if (r.cases) {
        m_row2.clear();
        m_row3.clear();
    } else {
        m_row2 = QStringLiteral("   ") + QCoreApplication::translate("CoocStatistics", "Cooccurrence : ") +
                 occurrenceText;
        // Only the text before the first parenthesis is kept, so "Jaccard's coefficient
        // (occurrence)" keeps "Jaccard's coefficient ".
        const int paren = indexText.indexOf(QLatin1Char('('));
        m_row3 = QStringLiteral("   ") + (paren >= 0 ? indexText.left(paren) : indexText);
    }
    // For case results m_row3 is empty, so the title ends after its colon.
    m_similarityTitle =
        QCoreApplication::translate("CoocStatistics", "Similarity matrix : ") + m_row3.trimmed();
    // L walks down the layout from row 6, and each *Top is a section's header row with its title
    // one row above. For n = 3 with both matrices the co-occurrence header is row 6, the
    // similarity header row 12 and the steps header row 19.
    int L = 6;
    m_coocTop = m_simTop = -1;
    if (!r.cases && m_matrices != MatrixChoice::Similarity) {
        m_coocTop = L;
        L += n + 3;
    }
    if (m_matrices != MatrixChoice::Cooccurrence) {
        m_simTop = L;
        L += n + 3;
    }
    L += 1;
    m_stepsTop = L;
    endResetModel();
}

QString CoocStatistics::nodeLabel(const QString &name, int step) const
{
    const ClusterTree &t = m_outcome->tree;
    const QStringList &items = m_outcome->result.items;
    // Looks back, starting from the step before this one, for the latest step whose merged pair
    // has this name, and labels the item by that node. Merge entries are read as 1-based item
    // numbers, and items.value gives an empty string for any number outside the list.
    for (int s = step - 1; s >= 1; --s) {
        if (items.value(t.mergeFirst[std::size_t(s - 1)] - 1) == name ||
            items.value(t.mergeSecond[std::size_t(s - 1)] - 1) == name)
            return QLatin1Char(' ') + QCoreApplication::translate("CoocStatistics", "Node %1").arg(s);
    }
    return QLatin1Char(' ') + name;
}

QString CoocStatistics::cell(int row, int column) const
{
    // Outside the grid, or with no outcome (as after clear), every cell is empty.
    if (!m_outcome || row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return {};
    const SimilarityResult &r = m_outcome->result;
    const int n = r.n;
    if (column == 0) {
        if (row == 1)
            return QCoreApplication::translate("CoocStatistics", "CLUSTER ANALYSIS");
        if (row == 2)
            return m_row2;
        if (row == 3)
            return m_row3;
    }
    // Lays out one matrix whose header row is top, with item names across that row and down column
    // 0. Below it only the lower triangle and the diagonal are filled: column s shows in row t
    // only when s <= t.
    auto matrixCell = [&](int top, bool similarity) -> QString {
        if (row == top)
            return column >= 1 && column <= n ? r.items[column - 1] : QString();
        const int t = row - top; // 1..n
        if (t < 1 || t > n)
            return {};
        if (column == 0)
            return r.items[t - 1];
        const int s = column;
        if (s > n || t < s)
            return {};
        const int i = s - 1, j = t - 1;
        if (similarity) {
            // Case similarities use the double-precision copy when there is one. For codes the
            // similarity diagonal holds counts, so 1 is shown there instead.
            const double v = r.cases ? (r.similarityExact.empty() ? double(r.sim(i, j))
                                                                  : r.similarityExact[std::size_t(i) * n + j])
                                     : (i == j ? 1.0 : double(r.sim(i, j)));
            return QString::number(v, 'f', 3).replace(QLatin1Char('.'), m_point);
        }
        // Diagonal counts are rounded to whole numbers, and other counts go through GeneralNumber.
        // Any result that holds the decimal point is redone with exactly three decimals.
        QString first = i == j ? QString::number(Round(r.cooc(i, i)))
                               : QString::fromLatin1(GeneralNumber(r.cooc(i, j), m_point.toLatin1()));
        if (first.contains(m_point))
            first = QString::number(r.cooc(i, j), 'f', 3).replace(QLatin1Char('.'), m_point);
        return first;
    };
    // The rows from one above the header to the last item row belong to this matrix, and the row
    // above the header carries the title in column 0.
    if (m_coocTop >= 0 && row >= m_coocTop - 1 && row <= m_coocTop + n) {
        if (row == m_coocTop - 1)
            return column == 0 ? QCoreApplication::translate("CoocStatistics", "Cooccurrence matrix")
                               : QString();
        return matrixCell(m_coocTop, false);
    }
    if (m_simTop >= 0 && row >= m_simTop - 1 && row <= m_simTop + n) {
        if (row == m_simTop - 1)
            return column == 0 ? m_similarityTitle : QString();
        return matrixCell(m_simTop, true);
    }
    // The steps title sits two rows above the steps header, with a blank row between them.
    if (row == m_stepsTop - 2)
        return column == 0 ? QCoreApplication::translate("CoocStatistics", "Clustering progress") : QString();
    if (row == m_stepsTop) {
        static const char *const heads[] = {QT_TRANSLATE_NOOP("CoocStatistics", "Node"),
                                            QT_TRANSLATE_NOOP("CoocStatistics", "Group 1"),
                                            QT_TRANSLATE_NOOP("CoocStatistics", "Group 2"),
                                            QT_TRANSLATE_NOOP("CoocStatistics", "Similarity")};
        return column < 4 ? QCoreApplication::translate("CoocStatistics", heads[column]) : QString();
    }
    // Step j (1..n-1) lies j rows below the header. Each stored step reads
    // "first\tsecond\tsimilarity", and a missing step or field gives empty text through value().
    const int j = row - m_stepsTop;
    if (j >= 1 && j <= n - 1 && column < 4) {
        const QStringList fields = m_outcome->steps.value(j - 1).split(QLatin1Char('\t'));
        switch (column) {
        case 0:
            return QString::number(j);
        case 1:
            return nodeLabel(fields.value(0), j);
        case 2:
            return nodeLabel(fields.value(1), j);
        default:
            return fields.value(2);
        }
    }
    return {};
}

bool CoocStatistics::bold(int row, int column) const
{
    // The first matrix title always sits in row 5, so rows 0 to 5 cover the heading and that
    // title. Only the later titles need the test below.
    if (row <= 5)
        return true;
    // The titles of the similarity matrix and of the clustering progress, in any language.
    return column == 0 && m_outcome && ((m_simTop >= 0 && row == m_simTop - 1) || row == m_stepsTop - 2);
}

int CoocStatistics::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CoocStatistics::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant CoocStatistics::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::FontRole:
        if (bold(index.row(), index.column())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        // Column 0 and the heading rows 0..3 are left-aligned, and matrix values and step fields
        // are centred.
        if (index.column() == 0 || index.row() <= 3)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

} // namespace corvanel
