/*
 * Runs a correspondence analysis on a table of counts. CorrespondenceAnalysisPass turns the table
 * into row and column masses and a symmetric cross-product matrix of the columns.
 * HouseholderTridiagonalize and then TridiagonalQL give that matrix's eigenvalues in ascending
 * order and its eigenvectors, which are rescaled into column coordinates, and the rows are
 * projected onto the leading axes. RunCorrespondence checks the table, runs a first pass, reads
 * the eigenvalues from the largest non-trivial one downward, and gets the codes' coordinates from
 * a pass on the transposed table or from the first pass's projections. The remaining functions
 * turn a result into fixed-width text lines.
 */
#include "analysis/correspondence/Correspondence.h"

#include "analysis/numeric/Missing.h"
#include "analysis/numeric/NumberText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace corvanel
{

namespace
{

double hypotenuse(double a, double b)
{
    // std::hypot avoids the overflow or underflow that squaring a and b directly could cause.
    return std::hypot(a, b);
}

// A fixed-notation field; MissingDouble (an undefined value) gives blanks, and a value that
// rounds to zero is written without a minus sign.
QString fixedField(double v, int width, int decimals)
{
    if (v == MissingDouble || !std::isfinite(v))
        return QString(width, QLatin1Char(' '));
    // Anything under half a unit in the last shown place would print as a negative zero; with 3
    // decimals, -0.0004 is below 0.0005, so it becomes 0 and prints as 0.000.
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
        v = 0.0;
    return QString::asprintf("%*.*f", width, decimals, v);
}

// Eigenvalues of the cross-product matrix within rounding of 0 (the trivial one is 1): a rank-1
// table's non-trivial ones come out as +-1e-17.
constexpr double EigenvalueRounding = 1e-12;

// A line of dashes under each heading; a single blank joins the words of one heading.
QString underline(const QString &headings)
{
    QString line = headings;
    // A character becomes a dash if it is not blank, or if it is a blank with non-blanks on both
    // sides; so "ab  cd" gives "--  --", while the blank inside "Cumul. Percent" is dashed too.
    for (int i = 0; i < line.size(); ++i) {
        const bool inside =
            i > 0 && i + 1 < line.size() && !headings[i - 1].isSpace() && !headings[i + 1].isSpace();
        if (!headings[i].isSpace() || inside)
            line[i] = QLatin1Char('-');
    }
    return line;
}

} // namespace

double SignTransfer(double a, double b)
{
    return a >= 0 ? std::fabs(b) : -std::fabs(b);
}

void HouseholderTridiagonalize(Matrix &a, std::vector<double> &d, std::vector<double> &e)
{
    const int n = int(a.size());
    d.assign(std::size_t(n), 0.0);
    e.assign(std::size_t(n), 0.0);
    // Works from the last row up, and each step reflects away row i's entries left of its
    // subdiagonal.
    for (int i = n - 1; i > 0; --i) {
        const int l = i - 1;
        double h = 0, scale = 0;
        // With l == 0 only one entry is left of the diagonal, so there is nothing to reflect and h
        // stays 0.
        if (l > 0) {
            for (int k = 0; k <= l; ++k)
                scale += std::fabs(a[i][k]);
            // A zero row needs no reflection; h stays 0, and that later tells the accumulation
            // loop to skip row i.
            if (scale == 0.0) {
                e[i] = a[i][l];
            } else {
                // Dividing by scale keeps the sum of squares in h from overflowing or
                // underflowing.
                for (int k = 0; k <= l; ++k) {
                    a[i][k] /= scale;
                    h += a[i][k] * a[i][k];
                }
                double f = a[i][l];
                // g takes the sign opposite to f, so f - g adds two magnitudes and never cancels.
                double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
                e[i] = scale * g;
                h -= f * g;
                a[i][l] = f - g;
                f = 0.0;
                for (int j = 0; j <= l; ++j) {
                    // Stores the reflection vector divided by h in column i, where the
                    // accumulation loop reads it.
                    a[j][i] = a[i][j] / h;
                    g = 0.0;
                    // Only the lower triangle holds current values, so entries above the diagonal
                    // are read through their mirrors a[k][j].
                    for (int k = 0; k <= j; ++k)
                        g += a[j][k] * a[i][k];
                    for (int k = j + 1; k <= l; ++k)
                        g += a[k][j] * a[i][k];
                    e[j] = g / h;
                    f += e[j] * a[i][j];
                }
                // Forms q = p - K u with K = u'p / 2h, then updates the lower triangle by A - q u'
                // - u q'.
                const double hh = f / (h + h);
                for (int j = 0; j <= l; ++j) {
                    f = a[i][j];
                    e[j] = g = e[j] - hh * f;
                    for (int k = 0; k <= j; ++k)
                        a[j][k] -= f * e[k] + g * a[i][k];
                }
            }
        } else {
            e[i] = a[i][l];
        }
        // d[i] holds h only until the second loop overwrites it with the diagonal.
        d[i] = h;
    }
    if (n == 0)
        return;
    d[0] = 0.0;
    e[0] = 0.0;
    // Multiplies the stored reflections together from the first row on, so a ends up holding the
    // orthogonal transformation and d the diagonal.
    for (int i = 0; i < n; ++i) {
        const int l = i - 1;
        if (d[i] != 0.0) {
            for (int j = 0; j <= l; ++j) {
                double g = 0.0;
                for (int k = 0; k <= l; ++k)
                    g += a[i][k] * a[k][j];
                for (int k = 0; k <= l; ++k)
                    a[k][j] -= g * a[k][i];
            }
        }
        d[i] = a[i][i];
        a[i][i] = 1.0;
        for (int j = 0; j <= l; ++j)
            a[j][i] = a[i][j] = 0.0;
    }
}

void TridiagonalQL(std::vector<double> &d, std::vector<double> &e, Matrix &z)
{
    const int n = int(d.size());
    // Shifts e so that e[i] couples d[i] and d[i+1]; the last entry has no partner and is set to
    // 0.
    for (int i = 1; i < n; ++i)
        e[i - 1] = e[i];
    if (n > 0)
        e[n - 1] = 0.0;
    for (int l = 0; l < n; ++l) {
        int iter = 0;
        int m = l;
        do {
            for (m = l; m < n - 1; ++m) {
                const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                // An off-diagonal entry counts as negligible when adding it to dd leaves dd
                // unchanged in floating point; m then ends the block that is not yet split.
                if (std::fabs(e[m]) + dd == dd)
                    break;
            }
            if (m != l) {
                // Counts sweeps for the current l only; entering the loop a 31st time throws.
                if (iter++ == 30)
                    throw CorrespondenceError(
                        QCoreApplication::translate("Correspondence", "too many iterations"));
                // Builds the shift from the leading 2 x 2 block. SignTransfer gives r the sign of
                // g, so g + r does not cancel.
                double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
                double r = hypotenuse(g, 1.0);
                g = d[m] - d[l] + e[l] / (g + SignTransfer(g, r));
                double s = 1.0, c = 1.0, p = 0.0;
                int i = m - 1;
                // Plane rotations run from m - 1 down to l and chase the bulge back up the
                // diagonal.
                for (; i >= l; --i) {
                    double f = s * e[i];
                    const double b = c * e[i];
                    e[i + 1] = (r = hypotenuse(f, g));
                    // A rotation radius of 0 means underflow; the sweep stops early, and the
                    // continue below goes back to the split search.
                    if (r == 0.0) {
                        d[i + 1] -= p;
                        e[m] = 0.0;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = d[i + 1] - p;
                    r = (d[i] - g) * s + 2.0 * c * b;
                    d[i + 1] = g + (p = s * r);
                    g = c * r - b;
                    // Applies each rotation to columns i and i + 1 of z. Because z starts as the
                    // Householder transformation, its columns become eigenvectors of the original
                    // matrix.
                    for (int k = 0; k < n; ++k) {
                        f = z[k][i + 1];
                        z[k][i + 1] = s * z[k][i] + c * f;
                        z[k][i] = c * z[k][i] - s * f;
                    }
                }
                // Inside a do-while, continue jumps to the condition m != l, which is true here,
                // so the split search runs again.
                if (r == 0.0 && i >= l)
                    continue;
                d[l] -= p;
                e[l] = g;
                e[m] = 0.0;
            }
        } while (m != l);
    }
    // Ascending by selection, the eigenvectors swapped with their eigenvalues.
    for (int i = 0; i < n - 1; ++i) {
        int k = i;
        for (int j = i + 1; j < n; ++j)
            if (d[j] < d[k])
                k = j;
        if (k != i) {
            std::swap(d[i], d[k]);
            for (int row = 0; row < n; ++row)
                std::swap(z[row][i], z[row][k]);
        }
    }
}

CorrespondencePass CorrespondenceAnalysisPass(const Matrix &table, int axes)
{
    const int n = int(table.size());
    // The column count comes from the first row, so every row must have that length.
    const int m = n > 0 ? int(table[0].size()) : 0;
    double total = 0;
    std::vector<double> rowMass(std::size_t(n), 0.0), colMass(std::size_t(m), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            rowMass[i] += table[i][j];
            colMass[j] += table[i][j];
        }
    for (double r : rowMass)
        total += r;
    // Written as !(total > 0) so that a NaN total is refused too.
    if (!(total > 0))
        throw CorrespondenceError(
            QCoreApplication::translate("Correspondence", "The table holds no counts."));
    for (double &c : colMass)
        c /= total;
    for (double &r : rowMass)
        r /= total;

    // Cross products of the columns, one row of the table at a time.
    Matrix s(std::size_t(m), std::vector<double>(std::size_t(m), 0.0));
    std::vector<double> scaled(static_cast<std::size_t>(m));
    for (int i = 0; i < n; ++i) {
        if (rowMass[i] <= 0)
            continue;
        for (int j = 0; j < m; ++j)
            scaled[j] = colMass[j] > 0 ? table[i][j] / total / std::sqrt(colMass[j]) : 0.0;
        for (int j = 0; j < m; ++j) {
            const double pj = scaled[j] / rowMass[i];
            if (pj == 0)
                continue;
            double *row = s[j].data();
            // Only the lower triangle is summed; the loop below mirrors it.
            for (int k = 0; k <= j; ++k)
                row[k] += pj * scaled[k];
        }
    }
    for (int j = 0; j < m; ++j)
        for (int k = 0; k < j; ++k)
            s[k][j] = s[j][k];

    CorrespondencePass pass;
    std::vector<double> offDiagonal;
    // s goes in as the matrix and then as z, so QL turns the Householder transformation into
    // eigenvectors of s.
    HouseholderTridiagonalize(s, pass.eigenvalues, offDiagonal);
    TridiagonalQL(pass.eigenvalues, offDiagonal, s);
    for (int j = 0; j < m; ++j) {
        // Dividing eigenvector row j by sqrt(c_j) gives standard coordinates; the trivial
        // eigenvector, proportional to sqrt(c_j), becomes constant.
        const double root = colMass[j] > 0 ? std::sqrt(colMass[j]) : 0.0;
        for (int k = 0; k < m; ++k)
            s[j][k] = root > 0 ? s[j][k] / root : 0.0;
    }
    pass.coordinates = std::move(s);

    // At most m - 1 axes are non-trivial; an empty table clamps to 0.
    axes = std::clamp(axes, 0, std::max(0, m - 1));
    pass.projections.assign(std::size_t(n), std::vector<double>(std::size_t(axes), 0.0));
    for (int i = 0; i < n; ++i) {
        if (rowMass[i] <= 0)
            continue;
        for (int a = 0; a < axes; ++a) {
            // Column m - 1 is the trivial eigenvalue, so axis a reads column m - 2 - a; with m =
            // 4, axes 0, 1 and 2 read columns 2, 1 and 0.
            const int col = m - 2 - a;
            double f = 0;
            for (int j = 0; j < m; ++j)
                f += table[i][j] / total * pass.coordinates[j][col];
            // The profile-weighted average of the columns' standard coordinates gives row i's
            // principal coordinate.
            pass.projections[i][a] = f / rowMass[i];
        }
    }
    return pass;
}

QStringList EigenvalueTableLines(const std::vector<double> &eigenvalues,
                                 const std::vector<double> &percentages)
{
    // The column headings keep the places of the columns below them in every language.
    const QString headings =
        QCoreApplication::translate("Correspondence", "   Eigenvalues     Percentages    Cumul. Percent");
    QStringList out{QString(), QCoreApplication::translate("Correspondence", "EIGENVALUES"), QString(),
                    headings, underline(headings)};
    double cumulative = 0;
    for (std::size_t a = 0; a < eigenvalues.size() && a < percentages.size(); ++a) {
        cumulative += percentages[a];
        // A missing share blanks the cumulative field on that line instead of adding an undefined
        // value.
        if (percentages[a] == MissingDouble)
            cumulative = MissingDouble;
        // Widths 12, 15 and 16 plus the single blanks place each value under its heading.
        out.append(fixedField(eigenvalues[a], 12, 3) + QLatin1Char(' ') + fixedField(percentages[a], 15, 3) +
                   QLatin1Char(' ') + fixedField(cumulative, 16, 3));
    }
    return out;
}

QStringList CoordinateTableLines(bool groups, const QStringList &labels, const Matrix &coordinates)
{
    const QString headings =
        QCoreApplication::translate("Correspondence", "          Item.        Axes 1  Axes 2  Axes 3");
    QStringList out{QString(),
                    groups ? QCoreApplication::translate("Correspondence", "VARIABLES COORDINATES")
                           : QCoreApplication::translate("Correspondence", "WORDS/CATEGORIES COORDINATES"),
                    QString(), headings, QStringLiteral("   ------------------  ------  ------  ------")};
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        // labels.value gives an empty string when there are fewer labels than rows.
        const QByteArray label = labels.value(int(i)).toUtf8();
        QString line = QStringLiteral("   ") +
                       QString::fromStdString(
                           PadRight(std::string_view(label.constData(), std::size_t(label.size())), 18));
        for (double v : coordinates[i])
            line += QLatin1Char(' ') + fixedField(v, 7, 3);
        out.append(line);
    }
    return out;
}

QStringList CorrespondenceStatistics(const CorrespondenceResult &result, const QStringList &codeLabels,
                                     const QStringList &groupLabels)
{
    // Lists only the axes that have coordinates; a 6 x 6 table has five eigenvalues but an
    // axisCount of 3, so three lines are shown.
    const auto axes = std::ptrdiff_t(std::min(
        {std::size_t(std::max(0, result.axisCount)), result.eigenvalues.size(), result.percentages.size()}));
    const std::vector<double> shownValues(result.eigenvalues.begin(), result.eigenvalues.begin() + axes);
    const std::vector<double> shownShares(result.percentages.begin(), result.percentages.begin() + axes);
    QStringList lines = EigenvalueTableLines(shownValues, shownShares);
    lines += CoordinateTableLines(true, groupLabels, result.groupCoordinates);
    lines += CoordinateTableLines(false, codeLabels, result.codeCoordinates);
    return lines;
}

CorrespondenceResult RunCorrespondence(const Matrix &table, const QStringList &codeLabels,
                                       const QStringList &groupLabels, SecondPass second)
{
    const int rows = int(table.size());
    const int cols = rows > 0 ? int(table[0].size()) : 0;
    // A table smaller than 2 x 2 has no non-trivial axis.
    if (rows < 2 || cols < 2)
        throw CorrespondenceError(QCoreApplication::translate(
            "Correspondence", "Correspondence analysis needs at least two codes and two groups."));
    for (int i = 0; i < rows; ++i) {
        double sum = 0;
        for (int j = 0; j < cols; ++j) {
            if (table[i][j] < 0 || !std::isfinite(table[i][j]))
                throw CorrespondenceError(
                    QCoreApplication::translate("Correspondence",
                                                "The code \"%1\" has a count that is not a positive number.")
                        .arg(codeLabels.value(i)));
            sum += table[i][j];
        }
        // Rows and columns with a zero total would be skipped by the pass, so they are refused
        // here by name.
        if (sum <= 0)
            throw CorrespondenceError(
                QCoreApplication::translate(
                    "Correspondence",
                    "The code \"%1\" has no count in any group; remove it to run the analysis.")
                    .arg(codeLabels.value(i)));
    }
    for (int j = 0; j < cols; ++j) {
        double sum = 0;
        for (int i = 0; i < rows; ++i)
            sum += table[i][j];
        if (sum <= 0)
            throw CorrespondenceError(
                QCoreApplication::translate(
                    "Correspondence",
                    "The group \"%1\" has no count for any code; remove it to run the analysis.")
                    .arg(groupLabels.value(j)));
    }

    CorrespondenceResult result;
    // Example: a 5 x 2 table gives min(3, 1) = 1 axis.
    result.axisCount = std::min(3, std::min(rows, cols) - 1);
    const int axes = result.axisCount;

    // First pass: codes as rows.
    const CorrespondencePass first = CorrespondenceAnalysisPass(table, axes);
    const int m = cols;
    const auto eigenvalue = [&first](int k) {
        const double v = first.eigenvalues[std::size_t(k)];
        // Rounding noise becomes an exact 0, so a rank-1 table sums to exactly 0 and its shares
        // become MissingDouble.
        return std::fabs(v) <= EigenvalueRounding ? 0.0 : v;
    };
    double nonTrivial = 0;
    for (int k = 0; k <= m - 2; ++k)
        nonTrivial += eigenvalue(k);
    // Without inertia (a rank-1 table) the shares are 0/0: undefined, shown as empty cells.
    for (int k = m - 2; k >= 0 && k >= m - 1 - (std::min(rows, cols) - 1); --k) {
        result.eigenvalues.push_back(eigenvalue(k));
        result.percentages.push_back(nonTrivial > 0 ? eigenvalue(k) / nonTrivial * 100.0 : MissingDouble);
    }
    result.groupCoordinates.assign(std::size_t(cols), std::vector<double>(std::size_t(axes), 0.0));
    for (int g = 0; g < cols; ++g)
        for (int a = 0; a < axes; ++a)
            result.groupCoordinates[g][a] = first.coordinates[g][m - 2 - a];

    // Second pass: groups as rows.
    result.codeCoordinates.assign(std::size_t(rows), std::vector<double>(std::size_t(axes), 0.0));
    const bool transposed =
        second == SecondPass::Transposed || (second == SecondPass::Automatic && rows <= cols);
    if (transposed) {
        Matrix t(static_cast<std::size_t>(cols), std::vector<double>(static_cast<std::size_t>(rows)));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                t[j][i] = table[i][j];
        // Asks for 0 axes, since only the transposed pass's coordinates are used.
        const CorrespondencePass pass = CorrespondenceAnalysisPass(t, 0);
        for (int a = 0; a < axes; ++a) {
            const int col = rows - 2 - a;
            double dot = 0;
            for (int c = 0; c < rows; ++c)
                dot += pass.coordinates[c][col] * first.projections[c][a];
            // Eigenvectors come with an arbitrary sign, so each axis is flipped to give a
            // non-negative dot product with the first pass's projections; a dot product of 0
            // leaves the sign as it is.
            const double sign = dot < 0 ? -1.0 : 1.0;
            for (int c = 0; c < rows; ++c)
                result.codeCoordinates[c][a] = sign * pass.coordinates[c][col];
        }
    } else {
        for (int a = 0; a < axes; ++a) {
            // Transition formula; an eigenvalue of 0 gives coordinates of 0 instead of a division
            // by zero.
            const double root = eigenvalue(m - 2 - a) > 0 ? std::sqrt(eigenvalue(m - 2 - a)) : 0.0;
            for (int c = 0; c < rows; ++c)
                result.codeCoordinates[c][a] = root > 0 ? first.projections[c][a] / root : 0.0;
        }
    }

    // The text is built last, from the finished eigenvalues and coordinates.
    result.statistics = CorrespondenceStatistics(result, codeLabels, groupLabels);
    return result;
}

} // namespace corvanel
