// Times of the correspondence analysis of 1,000 codes by 50 groups (goal: under 0.1 s and no
// slower than R's ca::ca, run by tools/refgen/ca_timing.R on the same table in the same run;
// the ratio and the eigenvalues of both are printed), then the redraw of a bar and a line chart
// of 50 series by 100 points, in 2D and in 3D (goal: under 30 ms), and the 3D bars once more
// with every face painted. Checked: R ran, and its first three eigenvalues are ours.

#include "analysis/correspondence/Correspondence.h"
#include "bench/common/Check.h"
#include "platform/charts/BarChart.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace corvanel;

namespace
{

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the charts are drawn into images; no display is needed
    QGuiApplication app(argc, argv);
    const int rows = 1000, cols = 50;
    std::mt19937 rng(20261213);
    std::poisson_distribution<int> count(6);
    Matrix table(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols)));
    for (auto &row : table)
        for (double &v : row)
            v = count(rng) + 1;
    QStringList codes, groups;
    for (int i = 0; i < rows; ++i)
        codes.append(QStringLiteral("Code %1").arg(i + 1));
    for (int j = 0; j < cols; ++j)
        groups.append(QStringLiteral("Group %1").arg(j + 1));

    CorrespondenceResult result;
    const double ours = bestOf(5, [&] { result = RunCorrespondence(table, codes, groups); });
    std::printf("Correspondence analysis, %d codes x %d groups\n", rows, cols);
    std::printf("  ours (both passes, tables)  %8.2f ms   goal < 100 ms\n", ours * 1e3);
    std::printf("  eigenvalues ours  %.12g %.12g %.12g\n", result.eigenvalues[0], result.eigenvalues[1],
                result.eigenvalues[2]);

    QTemporaryDir dir;
    const QString csv = dir.path() + QStringLiteral("/table.csv");
    QFile f(csv);
    if (f.open(QIODevice::WriteOnly)) {
        for (const auto &row : table) {
            QByteArray line;
            for (std::size_t j = 0; j < row.size(); ++j)
                line += (j ? "," : "") + QByteArray::number(row[j]);
            f.write(line + "\n");
        }
        f.close();
    }
    QProcess r;
    r.start(QStringLiteral("Rscript"),
            {QStringLiteral(CORVANEL_SOURCE_DIR "/tools/refgen/ca_timing.R"), csv});
    const bool rRan =
        r.waitForFinished(600000) && r.exitStatus() == QProcess::NormalExit && r.exitCode() == 0;
    bench::Require(
        rRan, QStringLiteral("R's ca::ca did not run: %1").arg(QString::fromUtf8(r.readAllStandardError())));
    double theirs = 0;
    QString theirEig;
    for (const QString &line : QString::fromUtf8(r.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("ca ")))
            theirs = line.mid(3).trimmed().toDouble();
        else if (line.startsWith(QLatin1String("eig ")))
            theirEig = line.mid(4).trimmed();
    }
    std::printf("  R ca::ca                    %8.2f ms   ratio R/ours %.1f (goal >= 1)\n"
                "  eigenvalues R     %s\n",
                theirs * 1e3, theirs / ours, theirEig.toUtf8().constData());
    const QStringList rEigenvalues = theirEig.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bench::Require(theirs > 0 && rEigenvalues.size() == 3 && result.eigenvalues.size() >= 3,
                   QStringLiteral("R gave %1 eigenvalues, ours %2; not 3")
                       .arg(rEigenvalues.size())
                       .arg(result.eigenvalues.size()));
    for (int i = 0; i < 3; ++i)
        bench::Require(std::fabs(result.eigenvalues[std::size_t(i)] / rEigenvalues[i].toDouble() - 1) <= 1e-9,
                       QStringLiteral("eigenvalue %1 is %2, R's %3")
                           .arg(i + 1)
                           .arg(result.eigenvalues[std::size_t(i)], 0, 'g', 15)
                           .arg(rEigenvalues[i]));

    ChartData chart;
    chart.title = QStringList{QStringLiteral("Count of Code frequency by GROUP")};
    chart.leftAxis.title = QStringLiteral("Count");
    chart.bottomAxis.title = QStringLiteral("GROUP");
    std::uniform_real_distribution<double> value(0, 50);
    for (int s = 0; s < 50; ++s) {
        ChartSeries series;
        series.title = QStringLiteral("Code %1").arg(s + 1);
        for (int p = 0; p < 100; ++p)
            series.points.push_back({QStringLiteral("G%1").arg(p + 1), value(rng)});
        chart.series.push_back(series);
    }
    const QSize size(1200, 800);
    QImage image(size, QImage::Format_RGB32);
    std::printf("Chart redraw, 50 series x 100 points at %dx%d (goal < 30 ms)\n", size.width(),
                size.height());
    for (ChartKind kind : {ChartKind::Bar, ChartKind::Line})
        for (bool three : {false, true}) {
            chart.kind = kind;
            chart.view3D.enabled = three;
            const double t = bestOf(10, [&] {
                QPainter p(&image);
                DrawBarChart(p, chart, size);
            });
            std::printf("  %-5s %s  %8.2f ms\n", kind == ChartKind::Bar ? "bars" : "lines",
                        three ? "3D" : "2D", t * 1e3);
        }
    // The same 3D bars with every face painted, hidden or not: what leaving out the covered
    // faces saves (the two pictures are the same).
    chart.kind = ChartKind::Bar;
    chart.view3D.enabled = true;
    BarChartPaint everything;
    everything.cullHidden = false;
    const double all = bestOf(10, [&] {
        QPainter p(&image);
        DrawBarChart(p, chart, size, everything);
    });
    std::printf("  bars  3D, every face painted  %8.2f ms\n", all * 1e3);
    return 0;
}
