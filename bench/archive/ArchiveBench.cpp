// Backup and restore of a project of many megabytes (first argument, default 500; a megabyte is
// 10^6 bytes here, in the sizes and in MB/s): our archive layer against "zip -9 -r" of the
// project's folder and "unzip -o" of our archive, side by side, with the ratio. Both archives
// must hold the project, and the restore must give back every file at its size.

#include "platform/archive/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

using namespace corvanel;

namespace
{

// Text of words, as documents and memo files hold, with a little randomness.
void writeText(const QString &path, qint64 bytes, quint32 seed)
{
    static const char *words[] = {"interview", "the",    "participant", "said", "that", "school",  "family",
                                  "work",      "health", "because",     "we",   "were", "{\\rtf1", "\\par"};
    QRandomGenerator rng(seed);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QByteArray chunk;
    while (f.size() < bytes) {
        chunk.clear();
        for (int i = 0; i < 20000; ++i) {
            chunk += words[rng.bounded(14)];
            chunk += (rng.bounded(12) == 0) ? "\r\n" : " ";
            if (rng.bounded(50) == 0)
                chunk += QByteArray::number(rng.generate());
        }
        f.write(chunk);
    }
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

bool runTool(const QString &program, const QStringList &args, const QString &folder = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    if (p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return false;
}

// Processor seconds used so far by this process (who = RUSAGE_SELF) or its waited-for children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto secs = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 500;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("p");
    QDir(dir.path()).mkpath("ours");
    QDir(dir.path()).mkpath("theirs");
    const QString base = dir.filePath("p/BIG");
    const qint64 mb = 1000 * 1000;
    writeText(base + ".FPT", megabytes * mb * 85 / 100, 1);
    writeText(base + ".dbf", megabytes * mb * 15 / 100, 2);
    writeText(base + ".lpj", 4096, 3);
    const QStringList files{base + ".dbf", base + ".lpj", base + ".FPT"};
    qint64 bytes = 0;
    for (const QString &f : files)
        bytes += sizeOf(f);
    const auto rate = [bytes](double s) { return double(bytes) / 1e6 / s; };

    const QString ours = dir.filePath("ours.zip"), theirs = dir.filePath("theirs.zip");
    const double ownCpuBefore = cpuSeconds(RUSAGE_SELF);
    const double backup = seconds([&] { WriteArchive(ours, files, 9); });
    const double backupCpu = cpuSeconds(RUSAGE_SELF) - ownCpuBefore;
    bool toolsRan = true;
    const double childCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double zip = seconds([&] {
        toolsRan &= runTool("zip", {"-q", "-9", "-r", theirs, "p"}, dir.path());
    });
    const double zipCpu = cpuSeconds(RUSAGE_CHILDREN) - childCpuBefore;
    std::printf("project of %.1f MB (10^6 bytes) in %lld files\n", double(bytes) / 1e6,
                static_cast<long long>(files.size()));
    std::printf("backup  ours %.2f s (%.1f MB/s, %lld bytes)   zip -9 -r %.2f s (%.1f MB/s, %lld bytes)   "
                "ratio %.2f\n",
                backup, rate(backup), sizeOf(ours), zip, rate(zip), sizeOf(theirs), backup / zip);
    // The processor time of each (ours on all the threads it started), and the sizes compared.
    std::printf("backup  processor time: ours %.2f s, zip %.2f s; size ours / zip %.4f\n", backupCpu, zipCpu,
                double(sizeOf(ours)) / double(qMax<qint64>(1, sizeOf(theirs))));
    const double restore = seconds([&] {
        UnpackedArchive unpacked(ours, dir.filePath("ours"));
        unpacked.moveIntoPlace();
    });
    const double unzip = seconds([&] {
        toolsRan &= runTool("unzip", {"-q", "-o", ours, "-d", dir.filePath("theirs")});
    });
    std::printf("restore ours %.2f s (%.1f MB/s)   unzip %.2f s (%.1f MB/s)   ratio %.2f\n", restore,
                rate(restore), unzip, rate(unzip), restore / unzip);
    // The work was done: both archives written, and every file back at its size from our archive.
    bool whole = toolsRan && sizeOf(ours) > 0 && sizeOf(theirs) > 0;
    for (const QString &f : files) {
        const QString name = QFileInfo(f).fileName();
        whole &= sizeOf(dir.filePath("ours/" + name)) == sizeOf(f) &&
                 sizeOf(dir.filePath("theirs/" + name)) == sizeOf(f);
    }
    if (!whole) {
        std::printf("the archives or the restored files are not whole\n");
        return 1;
    }
    return 0;
}
