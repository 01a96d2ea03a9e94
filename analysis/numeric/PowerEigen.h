#pragma once
// Eigenvalues of largest magnitude of a square matrix, with their eigenvectors, by the power
// method with Aitken's extrapolation and Wielandt deflation; the last 2 x 2 block is solved
// directly. Each power iteration starts from all ones; when the matrix maps that start to zero
// (as a double-centred matrix does) it starts once more from an uneven vector before taking
// the eigenvalue as 0. The extrapolation is applied only while the iterates clearly converge,
// so that it cannot cancel a dominant eigenvector that is still growing in.

#include "analysis/numeric/HugeArray.h"
#include "analysis/numeric/T2dMatrix.h"

#include <functional>
#include <string>

namespace corvanel
{

// Status of a solver run.
enum PowerEigenStatus : int {
    EigenOk = 0,
    EigenBadDimension = 1,     // n <= 0
    EigenBadTolerance = 2,     // tolerance <= 0
    EigenBadMaxIterations = 3, // maxIterations < 1
    EigenBadCount = 4,         // k < 1 or k > n (in the power method alone: iteration limit reached)
    EigenNotConverged = 5,     // an eigenvalue did not converge within the iteration limit
    EigenComplexPair = 6,      // the last two eigenvalues form a complex pair
};

// Called every 5th power iteration with the number of the eigenvalue being sought (1-based)
// and the iteration count (the caller shows the progress and lets window events run there);
// returning true stops the solver as the abort flag does.
using EigenProgress = std::function<bool(int dimension, int iteration)>;

// The progress text of the co-occurrence window's information panel.
std::string EigenProgressText(int dimension, int iteration);

// Finds k eigenpairs of the n x n matrix (read only). Eigenvector j goes to column j of vectors
// (n x k), eigenvalue j to values (k elements). The power method finds them in order of
// decreasing magnitude; the last two of a matrix (when k reaches n - 1 or n) come from the
// remaining 2 x 2 block, the smaller root first. Each eigenvector is scaled so that its
// component of largest magnitude is 1. Pairs not found (after an error or a stop) are 0;
// nothing is written beyond column k or element k. tolerance bounds the change of the scaled
// vector between iterations; maxIterations bounds the iterations per eigenvalue.
// abortRequested is the program's AbortRequested (store/base/Globals.h): it is read before every
// power iteration and every deflation step; once it is set the solver stops, the pairs found
// stay, and the pair being sought keeps the estimate of its last iteration.
PowerEigenStatus PowerEigen(const T2dMatrix &matrix, T2dMatrix &vectors, THugeDoubleArray &values,
                            double tolerance, int maxIterations, int k, const EigenProgress &progress = {},
                            const bool *abortRequested = nullptr);

} // namespace corvanel
