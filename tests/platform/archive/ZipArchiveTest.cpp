#include "platform/archive/ZipArchive.h"
#include "support/ForkedRun.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLocal8Bit(p.readAll());
}

// What unzip -p writes for one entry, as bytes.
QByteArray unzipped(const QString &archive, const QString &entry)
{
    QProcess p;
    p.start("unzip", {"-p", archive, entry});
    p.waitForFinished(120000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray("unzip failed");
}

// Every file under folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path),
                     it.fileInfo().isFile() ? testutil::readBytes(path) : "<dir>");
    }
    return files;
}

// Text of words that repeat within and across megabytes (so that matches reach back over any
// block boundary), with a stretch of random bytes that does not compress.
QByteArray wordsText(qsizetype size, quint32 seed)
{
    static const char *words[] = {"interview", "the",    "participant", "said",
                                  "school",    "family", "{\\rtf1",     "\\par"};
    QRandomGenerator rng(seed);
    QByteArray text;
    text.reserve(size + 32);
    while (text.size() < size) {
        if (rng.bounded(400) == 0) {
            for (int i = 0; i < 300; ++i)
                text += char(rng.bounded(256));
            continue;
        }
        text += words[rng.bounded(8)];
        text += rng.bounded(10) == 0 ? "\r\n" : " ";
    }
    text.truncate(size);
    return text;
}

// The size of the bytes deflated in one pass at level 9.
qsizetype onePassDeflated(const QByteArray &bytes)
{
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &length,
                  reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size()), 9) != Z_OK)
        return -1;
    return qsizetype(length) - 6; // without the zlib header and checksum
}

class ZipArchiveTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes)
    {
        ASSERT_TRUE(testutil::writeBytes(path(name), bytes));
    }
};

TEST_F(ZipArchiveTest, BackupArchiveHasBareNamesAtMaximumDeflateAndPassesUnzipTest)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("project"));
    QByteArray big;
    for (int i = 0; i < 5000; ++i)
        big += "line " + QByteArray::number(i) + " of a long document\r\n";
    write("project/P.dbf", big);
    write("project/P.lpj", "[OPTIONS]\r\n");
    write("project/P.FPT", QByteArray(300, '\0'));
    const QString archive = path("P.ZIP");
    WriteArchive(archive, {path("project/P.dbf"), path("project/P.lpj"), path("project/P.FPT")}, 9);

    int code = -1;
    const QString test = run("unzip", {"-t", archive}, &code);
    EXPECT_EQ(code, 0) << test.toStdString();
    EXPECT_TRUE(test.contains("No errors detected")) << test.toStdString();

    // zipinfo: one line per entry, in the order written, bare names, "defX" is deflate at the
    // maximum level.
    const QStringList lines = run("zipinfo", {archive}).split('\n', Qt::SkipEmptyParts);
    QStringList names;
    for (const QString &line : lines) {
        const QStringList cols = line.simplified().split(' ');
        if (cols.size() < 9 || !(line.startsWith('-') || line.startsWith('l') || line.startsWith('d')))
            continue;
        EXPECT_EQ(cols[5], "defX") << line.toStdString();
        EXPECT_TRUE(cols[0].startsWith("-rw")) << line.toStdString();
        names.append(cols.last());
    }
    EXPECT_EQ(names, QStringList({"P.dbf", "P.lpj", "P.FPT"}));

    // Read back by our reader: sizes and contents.
    const std::vector<ArchiveEntry> entries = ReadArchiveDirectory(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].size, big.size());
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    UnpackedArchive unpacked(archive, path("out"));
    EXPECT_TRUE(unpacked.existingTargets().isEmpty());
    unpacked.moveIntoPlace();
    EXPECT_EQ(testutil::readBytes(path("out/P.dbf")), big);
    EXPECT_EQ(testutil::readBytes(path("out/P.FPT")), QByteArray(300, '\0'));
    // Nothing left of the temporary folder once the object goes.
}

// Files of many megabytes are deflated in blocks on several threads: each comes back whole
// through unzip and through the restore, at the maximum level, and its entry is hardly bigger
// than one pass of deflate over the file makes.
TEST_F(ZipArchiveTest, LargeFilesComeBackWholeFromOneDeflateStreamEach)
{
    const qsizetype mib = 1 << 20;
    const qsizetype sizes[] = {0, 1, mib - 1, mib, mib + 1, 3 * mib + 12345};
    QStringList files;
    QList<QByteArray> contents;
    for (qsizetype size : sizes) {
        const QString name = QStringLiteral("F%1.FPT").arg(size);
        contents << wordsText(size, quint32(size) + 7);
        write(name, contents.constLast());
        files << path(name);
    }
    const QString archive = path("L.ZIP");
    WriteArchive(archive, files, 9);

    int code = -1;
    const QString test = run("unzip", {"-t", archive}, &code);
    EXPECT_EQ(code, 0) << test.toStdString();
    EXPECT_TRUE(test.contains("No errors detected")) << test.toStdString();
    const QStringList info = run("zipinfo", {archive}).split('\n', Qt::SkipEmptyParts);
    int deflatedAtMaximum = 0;
    for (const QString &line : info)
        if (line.startsWith('-'))
            deflatedAtMaximum += line.simplified().split(' ').value(5) == "defX" ? 1 : 0;
    EXPECT_EQ(deflatedAtMaximum, int(std::size(sizes)));

    const std::vector<ArchiveEntry> entries = ReadArchiveDirectory(archive);
    ASSERT_EQ(entries.size(), std::size(sizes));
    ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
    UnpackedArchive unpacked(archive, path("out"));
    unpacked.moveIntoPlace();
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        EXPECT_EQ(entries[size_t(i)].size, contents[i].size()) << name.toStdString();
        EXPECT_EQ(entries[size_t(i)].crc,
                  quint32(crc32(0, reinterpret_cast<const Bytef *>(contents[i].constData()),
                                uInt(contents[i].size()))))
            << name.toStdString();
        EXPECT_EQ(unzipped(archive, name), contents[i]) << name.toStdString();
        EXPECT_EQ(testutil::readBytes(path("out/" + name)), contents[i]) << name.toStdString();
    }
    // The entry of the largest file against one pass over it.
    int zipCode = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &zipCode);
    ASSERT_TRUE(za);
    zip_stat_t st;
    zip_stat_init(&st);
    ASSERT_EQ(zip_stat_index(za, zip_uint64_t(files.size() - 1), 0, &st), 0);
    zip_discard(za);
    const qsizetype onePass = onePassDeflated(contents.constLast());
    ASSERT_GT(onePass, 0);
    EXPECT_LE(qsizetype(st.comp_size), onePass + onePass / 200 + 64) << onePass;
}

// A backup onto a full disk fails with a message and leaves the archive there as it was.
TEST_F(ZipArchiveTest, ABackupOntoAFullDiskFailsAndKeepsTheOldArchive)
{
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    write("old.txt", "the archive's old entry\n");
    const QString archive = disk.filePath("P.ZIP");
    WriteArchive(archive, {path("old.txt")});
    const QByteArray before = testutil::readBytes(archive);
    write("P.FPT", wordsText(3 << 20, 11));
    disk.fill();
    try {
        WriteArchive(archive, {path("P.FPT")});
        ADD_FAILURE() << "the write did not fail";
    } catch (const ArchiveError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(testutil::readBytes(archive), before);
    disk.release();
    EXPECT_EQ(ReadArchiveDirectory(archive).size(), 1u);
}

// A backup killed while it writes (after each block of deflated data) leaves the old archive
// whole; one that finished leaves the new one whole.
TEST_F(ZipArchiveTest, ABackupKilledWhileWritingLeavesTheOldArchiveWhole)
{
    write("old.txt", "the archive's old entry\n");
    const QString archive = path("P.ZIP");
    WriteArchive(archive, {path("old.txt")});
    const QByteArray before = testutil::readBytes(archive);
    const QByteArray memo = wordsText((2 << 20) + 100, 5);
    write("P.FPT", memo);
    int kills = 0;
    bool completed = false;
    for (int k = 1; k < 10 && !completed; ++k) {
        const testutil::ChildEnd end = testutil::runInChild([&] {
            int steps = 0;
            SetArchiveWriteStepHook([&] {
                if (++steps == k)
                    testutil::killNow();
            });
            WriteArchive(archive, {path("P.FPT")});
        });
        ASSERT_NE(end, testutil::ChildEnd::Failed) << "step " << k;
        if (end == testutil::ChildEnd::Killed) {
            ++kills;
            EXPECT_EQ(testutil::readBytes(archive), before) << "step " << k;
            continue;
        }
        completed = true;
        const std::vector<ArchiveEntry> entries = ReadArchiveDirectory(archive);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(unzipped(archive, "P.FPT"), memo);
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(kills, 3); // three blocks
}

TEST_F(ZipArchiveTest, WritingIntoAnExistingArchiveReplacesSameNamesAndKeepsTheRest)
{
    write("keep.txt", "kept\n");
    write("a.txt", "old a\n");
    const QString archive = path("B.ZIP");
    WriteArchive(archive, {path("keep.txt"), path("a.txt")});
    write("a.txt", "new a, longer than before\n");
    WriteArchive(archive, {path("a.txt")});

    const std::vector<ArchiveEntry> entries = ReadArchiveDirectory(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "keep.txt");
    EXPECT_EQ(entries[1].name, "a.txt");
    EXPECT_EQ(run("unzip", {"-p", archive, "a.txt"}), "new a, longer than before\n");
    EXPECT_EQ(run("unzip", {"-p", archive, "keep.txt"}), "kept\n");
}

TEST_F(ZipArchiveTest, AFailedWriteLeavesTheOldFileAsItWas)
{
    write("a.txt", "a\n");
    write("NOTZIP.ZIP", "not an archive, but somebody's file\n");
    EXPECT_THROW(WriteArchive(path("NOTZIP.ZIP"), {path("a.txt")}), ArchiveError);
    EXPECT_EQ(testutil::readBytes(path("NOTZIP.ZIP")), "not an archive, but somebody's file\n");

    // A missing source file: no archive appears.
    EXPECT_THROW(WriteArchive(path("NEW.ZIP"), {path("a.txt"), path("missing.dbf")}), ArchiveError);
    EXPECT_FALSE(QFileInfo::exists(path("NEW.ZIP")));
}

// Hostile and damaged archives made by Python's zipfile: each is refused as a whole, the
// target folder keeps exactly what it held and nothing appears beside it.
TEST_F(ZipArchiveTest, HostileArchivesAreRefusedWithTheFolderUntouched)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("zips"));
    int code = -1;
    const QString out =
        run("/usr/bin/python3", {testutil::fixturePath("archive/make_hostile.py"), path("zips")}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();

    struct Case {
        const char *file;
        qint64 cap;
        const char *says; // a word of the message
    };
    const Case cases[] = {
        {"dotdot.zip", DefaultArchiveSizeCap, "../x"},
        {"absolute.zip", DefaultArchiveSizeCap, "/tmp/corvanel-restore-x"},
        {"backslash.zip", DefaultArchiveSizeCap, "..\\x"},
        {"nested.zip", DefaultArchiveSizeCap, "sub/x"},
        {"folder.zip", DefaultArchiveSizeCap, "folder"},
        {"symlink.zip", DefaultArchiveSizeCap, "link"},
        {"duplicate.zip", DefaultArchiveSizeCap, "twice"},
        {"duplicate_case.zip", DefaultArchiveSizeCap, "twice"},
        {"bomb.zip", 16 * 1024 * 1024, "more than"},
        {"lying.zip", DefaultArchiveSizeCap, "big.dbf"},
        {"badcrc.zip", DefaultArchiveSizeCap, "b.dbf"},
        {"truncated.zip", DefaultArchiveSizeCap, "truncated.zip"},
        {"notzip.zip", DefaultArchiveSizeCap, "notzip.zip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir parent;
        ASSERT_TRUE(QDir(parent.path()).mkpath("target"));
        const QString target = parent.filePath("target");
        ASSERT_TRUE(testutil::writeBytes(target + "/a.txt", "old a\n"));
        const auto before = snapshot(parent.path());
        try {
            UnpackedArchive unpacked(path(QString("zips/") + c.file), target, c.cap);
            ADD_FAILURE() << "accepted";
            continue;
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.message().contains(c.says)) << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(parent.path()), before);
        EXPECT_FALSE(QFileInfo::exists("/tmp/corvanel-restore-x"));
    }
}

TEST_F(ZipArchiveTest, MovingIntoPlaceReplacesFilesAndRefusesAFolderInTheWay)
{
    write("a.txt", "new a\n");
    write("b.txt", "new b\n");
    const QString archive = path("C.ZIP");
    WriteArchive(archive, {path("a.txt"), path("b.txt")});
    ASSERT_TRUE(QDir(dir.path()).mkpath("t"));
    write("t/a.txt", "old a\n");
    QFile::setPermissions(path("t/a.txt"), QFileDevice::ReadOwner); // read-only files are replaced too
    {
        UnpackedArchive unpacked(archive, path("t"));
        EXPECT_EQ(unpacked.existingTargets(), QStringList({QDir(path("t")).absoluteFilePath("a.txt")}));
        unpacked.moveIntoPlace();
    }
    EXPECT_EQ(testutil::readBytes(path("t/a.txt")), "new a\n");
    EXPECT_EQ(testutil::readBytes(path("t/b.txt")), "new b\n");
    EXPECT_EQ(QDir(path("t")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "b.txt"}));

    // A folder named like an entry: nothing is moved.
    ASSERT_TRUE(QDir(dir.path()).mkpath("u/b.txt"));
    write("u/a.txt", "old a\n");
    UnpackedArchive unpacked(archive, path("u"));
    EXPECT_THROW(unpacked.moveIntoPlace(), ArchiveError);
    EXPECT_EQ(testutil::readBytes(path("u/a.txt")), "old a\n");
}

// A restore killed after each of its steps (the journal, each old file set aside, each new file
// moved in): once the folder is settled it holds the old files or the archive's, whole, never
// the archive's table beside the old memo file, and no unpacking folder stays behind.
TEST_F(ZipArchiveTest, ARestoreKilledAtEveryStepLeavesTheOldFilesOrTheArchivesWhole)
{
    const QMap<QString, QByteArray> oldFiles = {
        {"P.DBF", "old table"}, {"P.FPT", "old memo file"}, {"P.lpj", "old settings"}, {"other.txt", "kept"}};
    const QMap<QString, QByteArray> archived = {
        {"P.DBF", "restored table"}, {"P.FPT", "restored memo file"}, {"P.lpj", "restored settings"}};
    ASSERT_TRUE(QDir(dir.path()).mkpath("src"));
    QStringList sources;
    for (auto it = archived.cbegin(); it != archived.cend(); ++it) {
        write("src/" + it.key(), it.value());
        sources << path("src/" + it.key());
    }
    const QString archive = path("P.ZIP");
    WriteArchive(archive, sources);
    QMap<QString, QByteArray> restored = oldFiles;
    for (auto it = archived.cbegin(); it != archived.cend(); ++it)
        restored[it.key()] = it.value();

    const QString work = path("work");
    int kills = 0;
    bool sawNew = false, completed = false;
    for (int k = 1; k < 30 && !completed; ++k) {
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
        for (auto it = oldFiles.cbegin(); it != oldFiles.cend(); ++it)
            write("work/" + it.key(), it.value());
        const testutil::ChildEnd end = testutil::runInChild([&] {
            int steps = 0;
            SetRestoreStepHook([&] {
                if (++steps == k)
                    testutil::killNow();
            });
            UnpackedArchive unpacked(archive, work);
            unpacked.moveIntoPlace();
        });
        ASSERT_NE(end, testutil::ChildEnd::Failed) << "step " << k;
        if (end == testutil::ChildEnd::Killed) {
            ++kills;
            RecoverArchiveRestores(work);
        } else {
            completed = true;
        }
        const QMap<QString, QByteArray> now = snapshot(work);
        if (now == restored)
            sawNew = true;
        else if (now != oldFiles)
            ADD_FAILURE() << "killed at step " << k << ": "
                          << QStringList(now.keys()).join(", ").toStdString();
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(kills, 7); // the journal, three files aside, three moved in
    EXPECT_TRUE(sawNew);
}

// The unpacking folder of a running restore is left alone; one a killed program left goes.
TEST_F(ZipArchiveTest, SettlingAFolderPassesByARestoreStillRunning)
{
    write("a.txt", "new a\n");
    const QString archive = path("A.ZIP");
    WriteArchive(archive, {path("a.txt")});
    ASSERT_TRUE(QDir(dir.path()).mkpath("t"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("t/.restore-left1/new"));
    write("t/.restore-left1/new/a.txt", "unpacked by a killed program");
    {
        UnpackedArchive running(archive, path("t"));
        EXPECT_EQ(RecoverArchiveRestores(path("t")), 0);
        const QStringList left =
            QDir(path("t")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
        EXPECT_NE(left.first(), ".restore-left1");
        running.moveIntoPlace();
    }
    EXPECT_EQ(QDir(path("t")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.txt"}));
    EXPECT_EQ(testutil::readBytes(path("t/a.txt")), "new a\n");
}

// A restore into a folder whose disk is full says that there is no room and where, never that
// the whole archive is damaged, and leaves the folder as it was.
TEST_F(ZipArchiveTest, ARestoreOntoAFullDiskSaysThereIsNoRoomAndWhere)
{
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    write("P.DBF", "the table");
    write("P.FPT", wordsText(300 << 10, 5));
    const QString archive = path("P.ZIP");
    WriteArchive(archive, {path("P.DBF"), path("P.FPT")});
    ASSERT_TRUE(QDir(disk.path()).mkpath("study"));
    const QString folder = disk.filePath("study");
    ASSERT_TRUE(testutil::writeBytes(folder + "/P.DBF", "old table"));
    disk.fill();
    const auto before = snapshot(folder);
    try {
        UnpackedArchive unpacked(archive, folder);
        ADD_FAILURE() << "the restore did not fail";
    } catch (const ArchiveError &e) {
        const std::string message = e.message().toStdString();
        EXPECT_NE(e.message().indexOf("no room"), -1) << message;
        EXPECT_NE(e.message().indexOf(QDir::toNativeSeparators(folder)), -1) << message;
        EXPECT_EQ(e.message().indexOf("is damaged"), -1) << message;
    }
    EXPECT_EQ(snapshot(folder), before);
    disk.release();
    // The same archive restores whole once there is room.
    UnpackedArchive unpacked(archive, folder);
    unpacked.moveIntoPlace();
    EXPECT_EQ(testutil::readBytes(folder + "/P.FPT"), testutil::readBytes(path("P.FPT")));
}

} // namespace
