#pragma once
// Correspondence analysis of a table of non-negative counts (codes as rows, groups as columns).
//
// The first pass analyses the table as it is: the eigen-decomposition of the columns' cross
// products S(j,k) = sum_i p(i,j) p(i,k) / (r_i sqrt(c_j c_k)) (Householder tridiagonalisation,
// then QL with implicit shifts) gives the eigenvalues (the trivial 1 last) and the columns'
// standard coordinates, and the rows are projected on the axes (principal coordinates). The
// second pass analyses the transposed table for the rows' standard coordinates; each axis is
// turned to agree with the projections of the first pass (by the sign of their dot product).
// When the rows outnumber the columns the second pass reaches the same coordinates through the
// transition formula (row standard = projection / sqrt(eigenvalue)) instead of solving the large
// side.
//
//   CorrespondenceResult r = RunCorrespondence(cells, codeNames, groupLabels);
//   r.eigenvalues[0] ... ; r.groupCoordinates[g][a]; r.codeCoordinates[c][a]; r.statistics

#include "platform/text/AppError.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

class CorrespondenceError : public AppError
{
  public:
    using AppError::AppError;
};

using Matrix = std::vector<std::vector<double>>;

// One pass over an n x m table. eigenvalues: the m eigenvalues ascending (the trivial one
// last); coordinates[j][k]: column j's standard coordinate on eigenvector k (axis a is
// k = m - 1 - a + 1, i.e. m - a counting from 1); projections[i][a]: row i's principal
// coordinate on axis a + 1, for the first axes axes.
struct CorrespondencePass {
    std::vector<double> eigenvalues;
    Matrix coordinates;
    Matrix projections;
};

// Householder reduction of the symmetric matrix a (n x n, overwritten by the accumulated
// transformation) to tridiagonal form: diagonal d, off-diagonal e (e[0] = 0).
void HouseholderTridiagonalize(Matrix &a, std::vector<double> &d, std::vector<double> &e);
// Eigenvalues (into d, ascending) and eigenvectors (columns of z, swapped with them) of the
// tridiagonal matrix; raises CorrespondenceError after 30 iterations on one eigenvalue.
void TridiagonalQL(std::vector<double> &d, std::vector<double> &e, Matrix &z);

// axes: the number of axes projected. Raises CorrespondenceError for a table whose total is 0.
CorrespondencePass CorrespondenceAnalysisPass(const Matrix &table, int axes);

// abs(b) with the sign of a (a >= 0 gives +abs(b)).
double SignTransfer(double a, double b);

struct CorrespondenceResult {
    int axisCount = 0; // min(R, C) - 1, at most 3
    // Axis 1, 2, ... (all non-trivial ones, largest first); within rounding of 0 they are 0.
    std::vector<double> eigenvalues;
    // Of the sum of the non-trivial eigenvalues; MissingDouble when that sum is 0 (a rank-1
    // table), shown as empty cells.
    std::vector<double> percentages;
    Matrix groupCoordinates; // [group][axis], axisCount columns
    Matrix codeCoordinates;  // [code][axis], axisCount columns
    QStringList statistics;  // the lines of the statistics page
};

// How the second pass reaches the codes' coordinates.
enum class SecondPass { Automatic, Transposed, Transition };

// The lines of the statistics page of a result, in the interface language.
QStringList CorrespondenceStatistics(const CorrespondenceResult &result, const QStringList &codeLabels,
                                     const QStringList &groupLabels);

// table: R rows (codes) x C columns (groups), R and C at least 2. A row or column whose total
// is 0 is refused, naming it, before any computation.
CorrespondenceResult RunCorrespondence(const Matrix &table, const QStringList &codeLabels,
                                       const QStringList &groupLabels,
                                       SecondPass second = SecondPass::Automatic);

// The printed tables (lines, without line ends). MissingDouble leaves its field blank (and the
// cumulative share after it); no field shows a negative zero.
QStringList EigenvalueTableLines(const std::vector<double> &eigenvalues,
                                 const std::vector<double> &percentages);
QStringList CoordinateTableLines(bool groups, const QStringList &labels, const Matrix &coordinates);

} // namespace corvanel
