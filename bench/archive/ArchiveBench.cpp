// Backup and restore of a project of many megabytes (first argument, default 100): our archive
// layer against "zip -9 -j" and "unzip -o" on the same files, side by side, with the ratio.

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

void runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("p");
    QDir(dir.path()).mkpath("ours");
    QDir(dir.path()).mkpath("theirs");
    const QString base = dir.filePath("p/BIG");
    const qint64 mb = 1024 * 1024;
    writeText(base + ".FPT", megabytes * mb * 85 / 100, 1);
    writeText(base + ".dbf", megabytes * mb * 15 / 100, 2);
    writeText(base + ".lpj", 4096, 3);
    const QStringList files{base + ".dbf", base + ".lpj", base + ".FPT"};

    const QString ours = dir.filePath("ours.zip"), theirs = dir.filePath("theirs.zip");
    const double backup = seconds([&] { WriteArchive(ours, files, 9); });
    const double zip = seconds([&] { runTool("zip", QStringList{"-q", "-9", "-j", theirs} + files); });
    std::printf("project of %lld MB\n", megabytes);
    std::printf("backup  ours %.2f s (%lld bytes)   zip -9 %.2f s (%lld bytes)   ratio %.2f\n", backup,
                QFileInfo(ours).size(), zip, QFileInfo(theirs).size(), backup / zip);
    const double restore = seconds([&] {
        UnpackedArchive unpacked(ours, dir.filePath("ours"));
        unpacked.moveIntoPlace();
    });
    const double unzip = seconds([&] { runTool("unzip", {"-q", "-o", ours, "-d", dir.filePath("theirs")}); });
    std::printf("restore ours %.2f s   unzip %.2f s   ratio %.2f\n", restore, unzip, restore / unzip);
    return 0;
}
