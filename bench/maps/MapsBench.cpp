// Times of the scaling maps: metric SMACOF of n = 1,000 items in 2 dimensions, 500 iterations
// from the map generator's start, beside sklearn.manifold.smacof on the same dissimilarities and
// start (tools/refgen/mds_timing.py, Debian's python3 with python3-sklearn) in the same run; the
// ratio and the largest difference of the two final configurations are printed. Then a map of
// those 1,000 items, each labelled, is redrawn in 2D and in 3D.
// Checked: ours ran every iteration; scikit-learn ran and its configuration agrees with ours.
// Run: build/bench/maps/bench_maps

#include "analysis/maps/Scaling.h"
#include "bench/common/Check.h"
#include "platform/charts/MapChart.h"
#include "platform/charts/Palette.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace corvanel;

namespace
{

// Runs f the given number of times and returns the shortest wall time in seconds; with zero runs
// the result stays at 1e30.
template <class F> double bestOf(int runs, F f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// Dissimilarities 1 - (r + 1) / 2 of random profiles, as the co-occurrence window writes them.
void Dissimilarities(int n, int m, T2dMatrix &d)
{
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> cell(0, 5);
    std::vector<double> p(std::size_t(n) * m);
    for (double &v : p)
        v = cell(rng);
    // Each profile is centred on its mean and scaled to unit length, so the dot product of two
    // profiles below is their Pearson correlation r.
    for (int i = 0; i < n; ++i) {
        double s = 0, ss = 0;
        for (int c = 0; c < m; ++c)
            s += p[std::size_t(i) * m + c];
        const double mean = s / m;
        for (int c = 0; c < m; ++c) {
            double &v = p[std::size_t(i) * m + c];
            v -= mean;
            ss += v * v;
        }
        // A constant profile has ss of zero; dividing by 1 leaves it all zeros, so its r with
        // every other profile is 0 and its dissimilarity is 0.5.
        const double norm = ss > 0 ? std::sqrt(ss) : 1;
        for (int c = 0; c < m; ++c)
            p[std::size_t(i) * m + c] /= norm;
    }
    // Only pairs with i < j are computed and each value is mirrored; matrix indices are 1-based.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            double r = 0;
            for (int c = 0; c < m; ++c)
                r += p[std::size_t(i) * m + c] * p[std::size_t(j) * m + c];
            // Maps r from [-1, 1] onto [0, 1]: r = 1 gives 0, r = 0 gives 0.5, r = -1 gives 1.
            const double v = 1 - (r + 1) / 2;
            d.SetItem(i + 1, j + 1, v);
            d.SetItem(j + 1, i + 1, v);
        }
}

// Writes the rows as raw doubles in native byte order, with no header, for the Python script to
// read; if the file cannot be opened nothing is written and the script's run fails later.
void WriteMatrix(const QString &path, const T2dMatrix &m)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (int i = 1; i <= m.Rows(); ++i)
        f.write(reinterpret_cast<const char *>(m.RowPtr(i)), qint64(sizeof(double)) * m.Cols());
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int n = 1000, p = 2, iterations = 500;
    T2dMatrix d(n, n), start(n, p), x(n, p);
    Dissimilarities(n, 20, d);
    MapRandom rng(4711);
    RandomConfiguration(start, rng);

    MdsOutcome out;
    // Each timed run starts from the same configuration, because x ends holding the final
    // configuration that is later compared with scikit-learn's.
    const double ours = bestOf(3, [&] {
        x.Assign(start);
        out = RunMdsIterations(d, x, iterations, -1.0);
    });
    std::printf("Metric SMACOF, n = %d, %d dimensions, %d iterations from the same start\n", n, p,
                iterations);
    std::printf("  ours                       %8.1f ms   (stress-1 %.8f after %d iterations)\n", ours * 1e3,
                out.stress, out.iterations);
    bench::Require(out.iterations == iterations && !out.stopped && std::isfinite(out.stress) &&
                       out.stress > 0,
                   QStringLiteral("ours ran %1 iterations of %2 (stress %3)")
                       .arg(out.iterations)
                       .arg(iterations)
                       .arg(out.stress));

    QTemporaryDir dir;
    const QString dPath = dir.path() + "/d.f64", xPath = dir.path() + "/x0.f64";
    WriteMatrix(dPath, d);
    WriteMatrix(xPath, start);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(CORVANEL_SOURCE_DIR "/tools/refgen/mds_timing.py"), dPath, xPath,
              QString::number(n), QString::number(p), QString::number(iterations), QStringLiteral("2")});
    // Waits up to 1,800,000 ms, that is 30 minutes.
    const bool pyRan =
        py.waitForFinished(1800000) && py.exitStatus() == QProcess::NormalExit && py.exitCode() == 0;
    bench::Require(pyRan, QStringLiteral("sklearn.manifold.smacof did not run: %1")
                              .arg(QString::fromUtf8(py.readAllStandardError())));
    double theirs = 0, largestDiff = 0;
    int row = 0;
    // Only lines starting with "smacof " (its time in seconds) or "row " (one point's coordinates)
    // are read; rows are numbered in the order they arrive and compared with x row by row.
    for (const QString &line : QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("smacof ")))
            theirs = line.mid(7).toDouble();
        else if (line.startsWith(QLatin1String("row "))) {
            ++row;
            const QStringList cells = line.mid(4).split(QLatin1Char(' '));
            // The check of row against n comes before x is read, so surplus rows never index past
            // x.
            bench::Require(row <= n && cells.size() == p,
                           QStringLiteral("scikit-learn's row %1 is not a point").arg(row));
            for (int k = 0; k < p; ++k)
                largestDiff = std::max(largestDiff, std::fabs(cells[k].toDouble() - x.GetItem(row, k + 1)));
        }
    }
    std::printf("  sklearn.manifold.smacof    %8.1f ms   ratio sklearn/ours %.1f (goal >= 4)\n"
                "  largest difference of the %d rows %.3g\n",
                theirs * 1e3, theirs / ours, row, largestDiff);
    // All n rows must come back and every coordinate must agree with ours to within an absolute
    // 1e-9.
    bench::Require(
        theirs > 0 && row == n && largestDiff <= 1e-9,
        QStringLiteral("scikit-learn gave %1 rows of %2, the largest difference from ours %3 (more "
                       "than 1e-9)")
            .arg(row)
            .arg(n)
            .arg(largestDiff));

    MapChartInput map;
    for (int i = 1; i <= n; ++i)
        map.points.push_back({x.GetItem(i, 1), x.GetItem(i, 2), x.GetItem(i, 1) * x.GetItem(i, 2),
                              QStringLiteral("Code %1").arg(i), PaletteColor(i % 7 + 1)});
    // One image is reused for every redraw; each run's QPainter ends when its lambda returns,
    // before the next one begins.
    QImage picture(1000, 700, QImage::Format_RGB32);
    for (const bool deep : {false, true}) {
        map.threeD = deep;
        // Walls are turned on only for the 3D map, so the two timings differ in both depth and
        // walls.
        map.style.wallsVisible = deep;
        const double t = bestOf(10, [&] {
            QPainter painter(&picture);
            DrawMapChart(painter, map, picture.size());
        });
        std::printf("Redraw of a %s map of %d labelled points, 1000 x 700: %.1f ms (goal < 30 ms)\n",
                    deep ? "3D" : "2D", n, t * 1e3);
    }
    return 0;
}
